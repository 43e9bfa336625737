# Runs the real program with a session piped through standard input, in a fresh folder, and
# compares its standard output and exit status with the expected ones. The message file is
# found beside the executable, as for a user who starts the program from any folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${KORVELIN}
                WORKING_DIRECTORY ${WORK}
                INPUT_FILE ${CASE_DIR}/session.in
                OUTPUT_FILE ${WORK}/session.out
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "korvelin exited with ${status}")
endif()
file(READ ${WORK}/session.out actual)
file(READ ${CASE_DIR}/session.expected expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "screen text differs from ${CASE_DIR}/session.expected:\n${actual}")
endif()
