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
set(_quelvar_e2e_parts_focus-property
  "lists-1|^(?:the client list|Pendientes|the calendar): "
  "lists-2|^(?:Decl\\. informativas|Saldos a favor de IVA, the contributors|Configuración's users): "
  "lists-3")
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
if(TARGET quelvar AND TARGET fake_backend)
  file(GLOB _quelvar_e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
  list(SORT _quelvar_e2e_tests)
  foreach(_file ${_quelvar_e2e_tests})
    get_filename_component(_name ${_file} NAME)
    string(REGEX REPLACE "\\.test\\.mjs$" "" _name ${_name})
    # The real window costs more than a page test of the same length.
    file(SIZE ${_file} _size)
    math(EXPR _cost "${_size} / 500")
    set(_entries)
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
          set(_part_name ${_part})
          set(_pattern "^(?!(?:${_prefixes})|(?:<root>|${_suites})$)")
        else()
          string(SUBSTRING "${_part}" 0 ${_bar} _part_name)
          math(EXPR _bar "${_bar} + 1")
          string(SUBSTRING "${_part}" ${_bar} -1 _pattern)
          string(REGEX REPLACE "^\\^" "" _prefix "${_pattern}")
          list(APPEND _prefixes "${_prefix}")
        endif()
        add_test(NAME e2e.${_name}.${_part_name}
          COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh ${CMAKE_BINARY_DIR} ${_file} "--test-name-pattern=${_pattern}")
        list(APPEND _entries e2e.${_name}.${_part_name})
      endforeach()
      list(LENGTH _entries _count)
      math(EXPR _cost "${_cost} / ${_count}")
    else()
      add_test(NAME e2e.${_name}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run.sh ${CMAKE_BINARY_DIR} ${_file})
      set(_entries e2e.${_name})
    endif()
    # The window, its web process, the driver, Xvfb and node: two cores.
    set_tests_properties(${_entries} PROPERTIES
      SKIP_RETURN_CODE 77
      PROCESSORS 2
      TIMEOUT 3600
      COST ${_cost}
      LABELS e2e)
  endforeach()
endif()
