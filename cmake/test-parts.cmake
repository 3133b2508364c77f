# Splits a node test file into several ctest entries, so that `ctest -j`
# runs the parts of a long file side by side instead of one after another.
#
# quelvar_test_parts(<file> <count> <out>) reads the names of the file's
# tests (test("...") and it("..."), named by a plain string) and deals them
# in order into <count> groups. <out> receives, for each group, a pair
# "<part name>|<name pattern>" with the pattern (--test-name-pattern) that
# selects that group's tests.
#
# A test whose name is not a plain string (a template, a variable) cannot be
# listed here; if the file has one, the last group's pattern instead selects
# every test whose name is in none of the other groups, so that no test is
# left out of every part. node matches a pattern against each test and its
# parents, the run's root ("<root>") and describe blocks included: those are
# kept out of that pattern too, or it would run the whole file again.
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
  # No more groups than tests, the unlisted ones counting as one.
  set(_most ${_named})
  if(_total GREATER _named)
    math(EXPR _most "${_named} + 1")
  endif()
  if(_most LESS count)
    set(count ${_most})
  endif()
  if(count LESS 1)
    set(count 1)
  endif()
  set(_excluded "<root>")
  foreach(_match ${_suites})
    string(REGEX REPLACE "^\n[ ]*describe\\(\"(.*)\"$" "\\1" _name "${_match}")
    string(REGEX REPLACE "([.^$|?*+(){}\\\\])" "\\\\\\1" _name "${_name}")
    string(REPLACE "@QUELVAR_ANY@" "." _name "${_name}")
    list(APPEND _excluded "${_name}")
  endforeach()
  set(_parts)
  math(EXPR _last "${count} - 1")
  foreach(_group RANGE ${_last})
    set(_alternatives)
    set(_index 0)
    foreach(_name ${_names})
      # In order: each group a run of neighbouring tests.
      math(EXPR _owner "${_index} * ${count} / ${_named}")
      if(_owner EQUAL _group)
        list(APPEND _alternatives "${_name}")
      elseif(_group EQUAL _last)
        list(APPEND _excluded "${_name}")
      endif()
      math(EXPR _index "${_index} + 1")
    endforeach()
    math(EXPR _number "${_group} + 1")
    if(_group EQUAL _last AND _total GREATER _named)
      list(JOIN _excluded "|" _pattern)
      list(APPEND _parts "${_number}|^(?!(?:${_pattern})$)")
    else()
      list(JOIN _alternatives "|" _pattern)
      list(APPEND _parts "${_number}|^(?:${_pattern})$")
    endif()
  endforeach()
  set(${out} ${_parts} PARENT_SCOPE)
endfunction()
