# Runs the cross-platform command lines at one number of digits and
# compares their standard output with the checked-in file, byte for byte.
# scripts/regenerate_expected.sh rewrites the files on purpose.
#   cmake -DSCRIPT=case_stdout.sh -DBIN=dir -DCASES=cases.txt -DDIGITS=n
#         -DEXPECTED=file -DACTUAL=file [-DEMULATOR=...] -P check_expected.cmake
execute_process(COMMAND bash ${SCRIPT} ${BIN} ${CASES} ${DIGITS} ${EMULATOR}
  OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE differ)
if(differ)
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE diff)
  string(SUBSTRING "${diff}" 0 6000 diff)
  message(FATAL_ERROR "the output at --digits ${DIGITS} differs from ${EXPECTED} "
    "(scripts/regenerate_expected.sh rewrites it on purpose):\n${diff}")
endif()
