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
set(_quelvar_page_parts_sight 800×600 1280×900)
# Files of many tests that together run long, in this many entries of
# neighbouring tests each (see test-parts.cmake): a part as long as the
# longer single files, without the start of a browser and the page's build
# outweighing its tests.
set(_quelvar_page_split_long-list-state 9)
set(_quelvar_page_split_focus-cases 3)
set(_quelvar_page_split_long-lists 9)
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
# Files whose tests together run for many minutes (the seeded properties),
# in this many entries for each of the entries above, so that no entry runs
# past a few minutes: each is told QUELVAR_SHARE=k/n and deals its seeds or
# lists out over the shares itself (support/shares.mjs), so that a seed kept
# later runs in one of them without a change here; a share dealt more than
# one entry may take fails at once, saying that the file needs more shares.
set(_quelvar_page_shares_long-list-property 10)
set(_quelvar_page_shares_focus-property 5)
set(_quelvar_page_shares_focus-look 3)
# What a file takes on an idle machine, in seconds, where its size tells it
# badly: ctest starts the costliest entries first until it has timed them
# once (build/Testing/Temporary/CTestCostData.txt), and a long entry started
# last ends the whole run late.
set(_quelvar_page_seconds_long-list-property 1400)
set(_quelvar_page_seconds_focus-property 400)
set(_quelvar_page_seconds_long-lists 400)
foreach(_file ${_quelvar_page_tests})
  get_filename_component(_name ${_file} NAME)
  string(REGEX REPLACE "\\.test\\.mjs$" "" _name ${_name})
  # The entries of the file, each "<suffix>|<name pattern>": no suffix and
  # no pattern for the whole file in one.
  set(_parts)
  if(DEFINED _quelvar_page_parts_${_name})
    foreach(_part ${_quelvar_page_parts_${_name}})
      list(APPEND _parts "${_part}|^${_part}:")
    endforeach()
  elseif(DEFINED _quelvar_page_split_${_name})
    quelvar_test_parts(${_file} ${_quelvar_page_split_${_name}} _parts)
  else()
    set(_parts "|")
  endif()
  set(_shares 1)
  if(DEFINED _quelvar_page_shares_${_name})
    set(_shares ${_quelvar_page_shares_${_name}})
  endif()
  # One core of `ctest -j` each. A page file alone keeps several cores busy
  # (Chromium's processes), but side by side the machine's CPU bounds the
  # run however many share it: 2, 4, 8 or 12 at once finished as many files
  # a minute. Two cores each left cores idle while entries waited.
  quelvar_add_file_entries(page.${_name} ${_file} "${_parts}" ${_shares} "${_quelvar_page_seconds_${_name}}" 1000
    COMMAND ${QUELVAR_NODE} --test @PATTERN@ ${_file}
    ENVIRONMENT "QUELVAR_BUILD_DIR=${CMAKE_BINARY_DIR}"
    PROPERTIES WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} TIMEOUT 1800 PROCESSORS 1 LABELS page)
endforeach()
