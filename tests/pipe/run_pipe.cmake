# Runs the real program in a fresh folder as a batch user does: optional files copied in, an
# optional command-file argument, standard input from a file, standard output compared with the
# expected screen text and the exit status with 0. The message file is found beside the
# executable, as for a user who starts the program from any folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(DEFINED JOB)
  file(COPY ${CASE_DIR}/${JOB} DESTINATION ${WORK})
endif()
execute_process(COMMAND ${KORVELIN} ${JOB}
                WORKING_DIRECTORY ${WORK}
                INPUT_FILE ${CASE_DIR}/${INPUT}
                OUTPUT_FILE ${WORK}/session.out
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "korvelin exited with ${status}")
endif()
file(READ ${WORK}/session.out actual)
file(READ ${CASE_DIR}/${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "screen text differs from ${CASE_DIR}/${EXPECTED}")
endif()
