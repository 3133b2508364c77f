# The system opener against stand-in handlers, in a private XDG tree made for
# the run (GIO reads the tree once per process, so these run on their own).
add_test(NAME desktop_opener_content_type
  COMMAND ${CMAKE_SOURCE_DIR}/tests/desktop/gio_sandbox.sh $<TARGET_FILE:quelvar_tests> --gtest_filter=GioOpener.*)
