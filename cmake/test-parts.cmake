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

# Adds the ctest entries of one node test file:
#
#   quelvar_add_file_entries(<entry> <parts> <shares> <seconds> <size divisor>
#     COMMAND <command… with @PATTERN@ where --test-name-pattern goes>
#     [ENVIRONMENT <var=value>…] PROPERTIES <property value>…)
#
# <parts> is a list of "<suffix>|<name pattern>" (an empty suffix and
# pattern, "|", for the whole file in one entry); each part runs as <shares>
# entries, each told QUELVAR_SHARE=k/n, which deal the file's items out
# among themselves (tests/page/support/shares.mjs). Every entry is given its
# part of the file's cost: <seconds> where a file's size tells it badly
# (empty for none), else the file's size over <size divisor>, so that ctest
# starts the long files first until it has timed them once.
function(quelvar_add_file_entries entry file parts shares seconds divisor)
  cmake_parse_arguments(PARSE_ARGV 6 _arg "" "" "COMMAND;ENVIRONMENT;PROPERTIES")
  if(seconds STREQUAL "")
    file(SIZE ${file} _size)
    math(EXPR seconds "${_size} / ${divisor}")
  endif()
  list(LENGTH parts _count)
  math(EXPR _cost "${seconds} / (${_count} * ${shares})")
  foreach(_part ${parts})
    string(FIND "${_part}" "|" _bar)
    string(SUBSTRING "${_part}" 0 ${_bar} _suffix)
    math(EXPR _bar "${_bar} + 1")
    string(SUBSTRING "${_part}" ${_bar} -1 _pattern)
    set(_entry ${entry})
    if(NOT _suffix STREQUAL "")
      set(_entry ${_entry}.${_suffix})
    endif()
    set(_command)
    foreach(_word ${_arg_COMMAND})
      if(NOT _word STREQUAL "@PATTERN@")
        list(APPEND _command "${_word}")
      elseif(NOT _pattern STREQUAL "")
        list(APPEND _command "--test-name-pattern=${_pattern}")
      endif()
    endforeach()
    foreach(_share RANGE 1 ${shares})
      set(_share_entry ${_entry})
      set(_environment ${_arg_ENVIRONMENT})
      if(shares GREATER 1)
        set(_share_entry ${_entry}.${_share})
        list(APPEND _environment "QUELVAR_SHARE=${_share}/${shares}")
      endif()
      add_test(NAME ${_share_entry} COMMAND ${_command})
      set_tests_properties(${_share_entry} PROPERTIES COST ${_cost} ${_arg_PROPERTIES})
      if(_environment)
        set_tests_properties(${_share_entry} PROPERTIES ENVIRONMENT "${_environment}")
      endif()
    endforeach()
  endforeach()
endfunction()
