# Splits a node test file into several ctest entries, so that `ctest -j`
# runs the parts of a long file side by side instead of one after another.
#
# quelvar_test_parts(<file> <count> <out>) reads the names of the file's
# tests (test("...") and it("..."), named by a plain string) and deals them
# in order into <count> groups. <out> receives, for each group, a pair
# "<part name>|<name pattern>" with the pattern that selects exactly that
# group's tests (--test-name-pattern, anchored at both ends).
#
# A test whose name is not a plain string (a template, a variable) cannot be
# listed here; if the file has one, a last part "rest" runs every test whose
# name is none of those listed, so that no test is left out of every part.
# node matches a pattern against each test and its parents, the run's root
# ("<root>") and describe blocks included: those are kept out of "rest" too,
# or it would run the whole file again.
function(quelvar_test_parts file count out)
  file(READ ${file} _text)
  # ';' separates list items in CMake, '[' and ']' change how lists split:
  # stand-ins that turn into '.' (any character) once the names are escaped.
  string(REPLACE ";" "@QUELVAR_ANY@" _text "${_text}")
  string(REPLACE "[" "@QUELVAR_ANY@" _text "${_text}")
  string(REPLACE "]" "@QUELVAR_ANY@" _text "${_text}")
  string(REGEX MATCHALL "\n[ ]*(test|it)\\(\"[^\"\\\\\n]*\"" _plain "${_text}")
  string(REGEX MATCHALL "\n[ ]*(test|it)\\(" _all "${_text}")
  string(REGEX MATCHALL "\n[ ]*describe\\(\"[^\"\\\\\n]*\"" _suites "${_text}")
  list(LENGTH _plain _named)
  list(LENGTH _all _total)
  set(_names)
  foreach(_match ${_plain})
    string(REGEX REPLACE "^\n[ ]*(test|it)\\(\"(.*)\"$" "\\2" _name "${_match}")
    string(REGEX REPLACE "([.^$|?*+(){}\\\\])" "\\\\\\1" _name "${_name}")
    string(REPLACE "@QUELVAR_ANY@" "." _name "${_name}")
    list(APPEND _names "${_name}")
  endforeach()
  if(_named LESS count)
    set(count ${_named})
  endif()
  set(_parts)
  if(count GREATER 0)
    math(EXPR _last "${count} - 1")
    foreach(_group RANGE ${_last})
      set(_alternatives)
      set(_index 0)
      foreach(_name ${_names})
        # In order: each group a run of neighbouring tests.
        math(EXPR _owner "${_index} * ${count} / ${_named}")
        if(_owner EQUAL _group)
          list(APPEND _alternatives "${_name}")
        endif()
        math(EXPR _index "${_index} + 1")
      endforeach()
      list(JOIN _alternatives "|" _pattern)
      math(EXPR _number "${_group} + 1")
      list(APPEND _parts "${_number}|^(?:${_pattern})$")
    endforeach()
  endif()
  if(_total GREATER _named)
    set(_excluded ${_names} "<root>")
    foreach(_match ${_suites})
      string(REGEX REPLACE "^\n[ ]*describe\\(\"(.*)\"$" "\\1" _name "${_match}")
      string(REGEX REPLACE "([.^$|?*+(){}\\\\])" "\\\\\\1" _name "${_name}")
      string(REPLACE "@QUELVAR_ANY@" "." _name "${_name}")
      list(APPEND _excluded "${_name}")
    endforeach()
    list(JOIN _excluded "|" _pattern)
    list(APPEND _parts "rest|^(?!(?:${_pattern})$)")
  endif()
  set(${out} ${_parts} PARENT_SCOPE)
endfunction()
