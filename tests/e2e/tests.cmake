# End-to-end tests: the real program under Xvfb in a network namespace of its
# own, against the fake backend, driven by WebKitWebDriver (see run.sh).
#
# One entry per test file, or per part of a long file. Each run.sh makes a
# sandbox of its own (network and mount namespaces, a display number Xvfb
# picks free, a temporary HOME), so the entries run side by side.
#
# A long file whose tests each open a program and backend of their own runs
# in parts: "<part>|<name pattern>" pairs, and last a part's name alone, for
# every test that no pattern matches. The tests are named in loops, so the
# patterns match the start of a name. The last part must not match the run's
# root nor the file's describe block either, or it would run them all.
set(_quelvar_e2e_parts_focus-walk
  "principal|^(?:principal|pendientes): "
  "contribuyentes|^contribuyentes: "
  "cliente|^cliente: "
  "informativas|^(?:informativas|iva-favor): "
  "datos|^(?:datos|correo): "
  "sistema")
set(_quelvar_e2e_parts_long-list-property
  "pendientes|^seed [0-9]+, pendientes: "
  "contribuyentes")
set(_quelvar_e2e_parts_long-lists
  "800x600|^800×600: "
  "1280x900")
set(_quelvar_e2e_parts_focus-look
  "clients|^1280×900: a clicked client row "
  "iva")
# Files whose tests together run for many minutes (the seeded properties),
# in this many entries for each of the entries above, so that no entry runs
# past a few minutes: each is told QUELVAR_SHARE=k/n and deals its seeds or
# lists out over the shares itself (../page/support/shares.mjs), so that a
# seed kept later runs in one of them without a change here; a share dealt
# more than one entry may take fails at once, saying that the file needs
# more shares.
set(_quelvar_e2e_shares_long-list-property 4)
set(_quelvar_e2e_shares_focus-property 4)
# What a file takes on an idle machine, in seconds, where its size tells it
# badly: ctest starts the costliest entries first until it has timed them
# once, and a long entry started last ends the whole run late.
set(_quelvar_e2e_seconds_long-list-property 800)
set(_quelvar_e2e_seconds_focus-property 400)
set(_quelvar_e2e_parts_sight
  "800x600|^800×600: "
  "1280x900")
include(${CMAKE_SOURCE_DIR}/cmake/test-parts.cmake)
if(TARGET quelvar AND TARGET fake_backend)
  file(GLOB _quelvar_e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
  list(SORT _quelvar_e2e_tests)
  foreach(_file ${_quelvar_e2e_tests})
    get_filename_component(_name ${_file} NAME)
    string(REGEX REPLACE "\\.test\\.mjs$" "" _name ${_name})
    # The entries of the file, each "<suffix>|<name pattern>": no suffix and
    # no pattern for the whole file in one.
    set(_parts)
    if(DEFINED _quelvar_e2e_parts_${_name})
      set(_prefixes)
      foreach(_part ${_quelvar_e2e_parts_${_name}})
        string(FIND "${_part}" "|" _bar)
        if(_bar EQUAL -1)
          # The last part: whatever the patterns before leave.
          file(STRINGS ${_file} _suites REGEX "^describe\\(\"[^\"]*\"")
          list(TRANSFORM _suites REPLACE "^describe\\(\"([^\"]*)\".*$" "\\1")
          list(TRANSFORM _suites REPLACE "([.^$|?*+(){}\\\\])" "\\\\\\1")
          list(JOIN _prefixes "|" _prefixes)
          list(JOIN _suites "|" _suites)
          list(APPEND _parts "${_part}|^(?!(?:${_prefixes})|(?:<root>|${_suites})$)")
        else()
          string(SUBSTRING "${_part}" ${_bar} -1 _pattern)
          string(REGEX REPLACE "^\\|\\^" "" _prefix "${_pattern}")
          list(APPEND _prefixes "${_prefix}")
          list(APPEND _parts "${_part}")
        endif()
      endforeach()
    else()
      set(_parts "|")
    endif()
    set(_shares 1)
    if(DEFINED _quelvar_e2e_shares_${_name})
      set(_shares ${_quelvar_e2e_shares_${_name}})
    endif()
    # The real window costs more than a page test of the same length; it,
    # its web process, the driver, Xvfb and node wait on frames, the display
    # and timers far more than they compute: an entry of the list property
    # took 89 s of CPU in 645 s. One core of `ctest -j` each, not two, which
    # left cores idle.
    quelvar_add_file_entries(e2e.${_name} ${_file} "${_parts}" ${_shares} "${_quelvar_e2e_seconds_${_name}}" 500
      COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh ${CMAKE_BINARY_DIR} ${_file} @PATTERN@
      PROPERTIES SKIP_RETURN_CODE 77 PROCESSORS 1 TIMEOUT 3600 LABELS e2e)
  endforeach()
endif()
