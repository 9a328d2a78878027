# Runs a program as a process on CSV input. With STATUS 0 (the default) its
# output, fed back as input, must give the same output again; otherwise the
# exit status must be STATUS, standard output empty and the first line of
# standard error match ERROR.
#   cmake -DPROGRAM=... -DINPUT=file -DWORK=dir [-DOPTIONS=a|b] [-DSTATUS=2 -DERROR=regex]
#         [-DEMULATOR=...] -P check_csv_input.cmake
string(REPLACE "|" ";" options "${OPTIONS}")
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --input-format=csv ${options} INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT STATUS EQUAL 0)
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "a usage error printed on standard output:\n${out}")
  endif()
  string(REGEX REPLACE "\n.*" "" first "${err}")
  if(NOT first MATCHES "${ERROR}")
    message(FATAL_ERROR "standard error starts\n${first}\nexpected to match\n${ERROR}")
  endif()
  return()
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/first.csv "${out}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --input-format=csv ${options} INPUT_FILE ${WORK}/first.csv
  OUTPUT_VARIABLE again ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT again STREQUAL out)
  message(FATAL_ERROR "output fed back differs (status ${status})\nfirst:\n${out}\nagain:\n${again}\n${err}")
endif()
