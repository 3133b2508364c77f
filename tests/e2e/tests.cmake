# End-to-end tests: the real program under Xvfb in a network namespace of its
# own, against the fake backend, driven by WebKitWebDriver (see run.sh).
if(TARGET quelvar AND TARGET fake_backend)
  add_test(NAME e2e_desktop
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_desktop PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 600
    RUN_SERIAL TRUE
    LABELS e2e)
endif()
