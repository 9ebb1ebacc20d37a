# Lists a gtest program's test suites for ctest, one test per suite: the
# suite's cases run in one start of the program, which costs a sanitized
# program more than most cases do. Run after the program links:
#   cmake -D EXE=<program> -D OUT=<file> -D LABEL=<label> -D TIMEOUT=<seconds> -D WORKDIR=<dir> -P SuiteTests.cmake
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE _listing
                ERROR_VARIABLE _errors
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_result}):\n${_errors}")
endif()

# Suite lines start at the left edge and end with a dot (a typed or
# parameterised suite adds a comment); the cases under them are indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." _heads "${_listing}")
set(_text "")
foreach(_head IN LISTS _heads)
  string(STRIP "${_head}" _suite)
  string(REGEX REPLACE "\\.$" "" _suite "${_suite}")
  string(APPEND _text
    "add_test([=[${_suite}]=] [==[${EXE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([=[${_suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
    "LABELS ${LABEL} TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${OUT}" "${_text}")
