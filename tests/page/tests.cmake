# Page tests: the built page in headless Chromium with a fake bridge, run by
# node's own test runner. They read the command table from quelvar_cli in
# this build directory.
find_program(QUELVAR_NODE node REQUIRED)
file(GLOB _quelvar_page_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
if(_quelvar_page_tests)
  list(SORT _quelvar_page_tests)
  add_test(NAME page
    COMMAND ${QUELVAR_NODE} --test --test-concurrency=2 ${_quelvar_page_tests}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(page PROPERTIES
    ENVIRONMENT "QUELVAR_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 1800
    LABELS page)
endif()
