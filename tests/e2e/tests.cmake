# End-to-end tests: the real program under Xvfb in a network namespace of its
# own, against the fake backend, driven by WebKitWebDriver (see run.sh).
#
# One entry per test file. Each run.sh makes a sandbox of its own (network and
# mount namespaces, a display number Xvfb picks free, a temporary HOME), so
# the files run side by side.
if(TARGET quelvar AND TARGET fake_backend)
  file(GLOB _quelvar_e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
  list(SORT _quelvar_e2e_tests)
  foreach(_file ${_quelvar_e2e_tests})
    get_filename_component(_name ${_file} NAME)
    string(REGEX REPLACE "\\.test\\.mjs$" "" _name ${_name})
    add_test(NAME e2e.${_name}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh ${CMAKE_BINARY_DIR} ${_file})
    # The real window costs more than a page test of the same length.
    file(SIZE ${_file} _size)
    math(EXPR _cost "${_size} / 500")
    # The window, its web process, the driver, Xvfb and node: two cores.
    set_tests_properties(e2e.${_name} PROPERTIES
      SKIP_RETURN_CODE 77
      PROCESSORS 2
      TIMEOUT 3600
      COST ${_cost}
      LABELS e2e)
  endforeach()
endif()
