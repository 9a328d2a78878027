# Runs one program as a process and compares its standard output, standard
# error and exit status with what is expected.
# With ERROR_LINE, standard error must begin with that line (a warning, when
# the status is 0).
#   cmake -DPROGRAM=... -DARGS=a|b -DEXPECTED=file -DSTATUS=0 [-DERROR_LINE=...] [-DEMULATOR=...]
#         -P check_output.cmake
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${args}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "standard output differs\ngot:\n${out}\nexpected:\n${expected}")
  endif()
endif()
if(DEFINED ERROR_LINE)
  string(FIND "${err}" "\n" end)
  string(SUBSTRING "${err}" 0 ${end} first)
  if(NOT first STREQUAL ERROR_LINE)
    message(FATAL_ERROR "standard error begins\n${first}\nexpected\n${ERROR_LINE}\nstderr:\n${err}")
  endif()
elseif(STATUS EQUAL 0 AND NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()
if(NOT STATUS EQUAL 0 AND NOT out STREQUAL "")
  message(FATAL_ERROR "a failed run printed on standard output:\n${out}")
endif()
