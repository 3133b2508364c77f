# Page tests: the built page in headless Chromium with a fake bridge, run by
# node's own test runner. They read the command table from quelvar_cli in
# this build directory.
#
# One entry per test file, so that `ctest -j` spreads the files over the
# cores; each file builds and serves its own copy of the page on a port of
# its own, so files share nothing and run in any order.
find_program(QUELVAR_NODE node REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/test-parts.cmake)
file(GLOB _quelvar_page_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
list(SORT _quelvar_page_tests)
# Files whose tests run long, one entry for each of their tests (by the
# first word of its name) rather than one for the file.
set(_quelvar_page_parts_long-list-property contribuyentes pendientes)
set(_quelvar_page_parts_focus-walk principal contribuyentes cliente informativas iva-favor pendientes datos correo diseno usuarios sistema)
# Files of many tests that together run long, in this many entries of
# neighbouring tests each (see test-parts.cmake): a part as long as the
# longer single files, without the start of a browser and the page's build
# outweighing its tests.
set(_quelvar_page_split_long-list-state 9)
set(_quelvar_page_split_focus-property 8)
set(_quelvar_page_split_focus-cases 3)
set(_quelvar_page_split_long-lists 6)
set(_quelvar_page_split_long-list-core 4)
set(_quelvar_page_split_contribuyentes-list 4)
set(_quelvar_page_split_long-list-moves 3)
set(_quelvar_page_split_shell 3)
set(_quelvar_page_split_config-datos 3)
set(_quelvar_page_split_document 3)
set(_quelvar_page_split_connection 3)
set(_quelvar_page_split_look 3)
set(_quelvar_page_split_iva-favor-layout 3)
set(_quelvar_page_split_contribuyentes-form 3)
set(_quelvar_page_split_principal 2)
set(_quelvar_page_split_config-correo 2)
set(_quelvar_page_split_informativas 2)
foreach(_file ${_quelvar_page_tests})
  get_filename_component(_name ${_file} NAME)
  string(REGEX REPLACE "\\.test\\.mjs$" "" _name ${_name})
  # A file's size stands in for its run time until ctest has timed it once:
  # the long files start first instead of last.
  file(SIZE ${_file} _size)
  math(EXPR _cost "${_size} / 1000")
  set(_entries)
  if(DEFINED _quelvar_page_parts_${_name})
    foreach(_part ${_quelvar_page_parts_${_name}})
      add_test(NAME page.${_name}.${_part}
        COMMAND ${QUELVAR_NODE} --test --test-name-pattern=^${_part}: ${_file}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
      list(APPEND _entries page.${_name}.${_part})
    endforeach()
  elseif(DEFINED _quelvar_page_split_${_name})
    quelvar_test_parts(${_file} ${_quelvar_page_split_${_name}} _parts)
    list(LENGTH _parts _count)
    math(EXPR _cost "${_cost} / ${_count}")
    foreach(_part ${_parts})
      string(FIND "${_part}" "|" _bar)
      string(SUBSTRING "${_part}" 0 ${_bar} _part_name)
      math(EXPR _bar "${_bar} + 1")
      string(SUBSTRING "${_part}" ${_bar} -1 _pattern)
      add_test(NAME page.${_name}.${_part_name}
        COMMAND ${QUELVAR_NODE} --test "--test-name-pattern=${_pattern}" ${_file}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
      list(APPEND _entries page.${_name}.${_part_name})
    endforeach()
  else()
    add_test(NAME page.${_name}
      COMMAND ${QUELVAR_NODE} --test ${_file}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set(_entries page.${_name})
  endif()
  # A file keeps a browser, its page and node busy at once: two cores of
  # `ctest -j`, so that the files side by side do not starve each other.
  set_tests_properties(${_entries} PROPERTIES
    ENVIRONMENT "QUELVAR_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 1800
    PROCESSORS 2
    COST ${_cost}
    LABELS page)
endforeach()
