# Runs a program once with --batch over INPUT and once per configuration
# line of INPUT, and checks that the batch prints what the single runs print,
# with each failing line's message in its place on the merged output, and
# exits with 1 when a line failed.
#   cmake -DPROGRAM=... -DINPUT=file [-DOPTIONS=a|b] [-DEMULATOR=...] -P check_batch.cmake
string(REPLACE "|" ";" options "${OPTIONS}")
file(READ ${INPUT} text)
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(expected "")
set(expected_status 0)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^[ \t\r]*(#|$)")
    continue()
  endif()
  string(REGEX MATCHALL "[^ \t\r]+" args "${line}")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${options} ${args}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(status EQUAL 0)
    # Warnings name their line too, and stand before its output.
    get_filename_component(name ${PROGRAM} NAME_WE)
    string(REPLACE "${name}: " "${name}: line ${number}: " err "${err}")
    string(APPEND expected "${err}${out}")
  else()
    # "name: what was wrong" becomes "name: line N: what was wrong".
    string(REGEX REPLACE "\n.*" "" err "${err}")
    string(REGEX REPLACE "^([^:]*): " "\\1: line ${number}: " err "${err}")
    string(APPEND expected "${err}\n")
    set(expected_status 1)
  endif()
endforeach()
# One variable for both pipes: they merge in the order the program wrote.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --batch ${options} INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE merged ERROR_VARIABLE merged RESULT_VARIABLE status)
if(NOT status EQUAL expected_status)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}\n${merged}")
endif()
if(NOT merged STREQUAL expected)
  message(FATAL_ERROR "batch output differs\ngot:\n${merged}\nexpected:\n${expected}")
endif()
