# Lists a gtest program's test suites for ctest, one test per suite: the
# suite's cases run in one start of the program, which costs a sanitized
# program more than most cases do. A value-parameterised suite gives a test
# per value instead: its cases repeat whole for each, and together they are
# the longest suites. Run after the program links:
#   cmake -D EXE=<program> -D OUT=<file> -D LABEL=<label> -D TIMEOUT=<seconds> -D WORKDIR=<dir> -P SuiteTests.cmake
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE _listing
                ERROR_VARIABLE _errors
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_result}):\n${_errors}")
endif()

# One ctest entry running the cases the filter picks.
function(_suite_test name filter)
  string(APPEND _text
    "add_test([=[${name}]=] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
    "LABELS ${LABEL} TIMEOUT ${TIMEOUT})\n")
  set(_text "${_text}" PARENT_SCOPE)
endfunction()

# Suite lines start at the left edge and end with a dot (a typed or
# parameterised suite adds a comment); the cases under them are indented,
# a value-parameterised one's name ending in /<value>.
set(_text "")
set(_suite "")
set(_values "")
string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines ITEMS "")
  if(_line MATCHES "^[A-Za-z_][A-Za-z0-9_/]*\\." OR _line STREQUAL "")
    # The suite read so far ends.
    if(_values)
      foreach(_value IN LISTS _values)
        _suite_test("${_suite}/${_value}" "${_suite}.*/${_value}")
      endforeach()
    elseif(NOT _suite STREQUAL "")
      _suite_test("${_suite}" "${_suite}.*")
    endif()
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_/]*" _suite "${_line}")
    set(_values "")
  elseif(_line MATCHES "^  [A-Za-z0-9_]+/([A-Za-z0-9_]+)")
    list(APPEND _values "${CMAKE_MATCH_1}")
    list(REMOVE_DUPLICATES _values)
  endif()
endforeach()
file(WRITE "${OUT}" "${_text}")
