# The command line as the three programs share it, the texts that go with
# it, and what documents it: the manual pages and the bash completion.

target_compile_definitions(cli_test PRIVATE ECCFIT_VERSION="${PROJECT_VERSION}")
eccfit_test(quote_test frame/quote_test.cpp)
target_link_libraries(quote_test PRIVATE eccfit_frame)
# The usage and help of every program are checked for their width.
target_link_libraries(symbol_command_line_test PRIVATE eccfit_codes)

# The command line as a user meets it: options after the operands, -h, a
# mistyped option, a number not read in full.
function(eccfit_process_message_test name program status error_line)
  string(REPLACE ";" "|" args "${ARGN}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DARGS=${args}"
    -DSTATUS=${status} "-DERROR_LINE=${error_line}" "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check_output.cmake)
endfunction()
eccfit_process_test(process_bitwise_option_last eccfit_bitwise 0 bitwise_1.txt 1 --digits 6)
eccfit_process_test(process_bitwise_short_help eccfit_bitwise 0 "" -h)
eccfit_process_test(process_bitwise_version eccfit_bitwise 0 "" --vers)
eccfit_process_message_test(process_bitwise_unknown_short eccfit_bitwise 2 "eccfit_bitwise: unknown option '-x'" -x 1)
eccfit_process_message_test(process_bitwise_unknown_after eccfit_bitwise 2 "eccfit_bitwise: unknown option '-V'" 1 -V)
eccfit_process_message_test(process_bitwise_decimal_comma eccfit_bitwise 0 "eccfit_bitwise: warning: '1,5' read as 1" 1,5)
eccfit_process_message_test(process_bitwise_strict eccfit_bitwise 2 "eccfit_bitwise: invalid number '1,5' (read as 1)"
  1,5 --strict)
eccfit_process_message_test(process_symbol_one_option_among_rates eccfit_symbol_one 2
  "eccfit_symbol_one: unknown option '-q'" 1 x4 1 1 1 1 -q 1 1 1 1 1 1 1 1)

# The manual pages format without a warning and describe every option.
find_program(ECCFIT_GROFF groff)
if(ECCFIT_GROFF)
  string(REPLACE ";" "|" pages "${ECCFIT_MAN_PAGES}")
  add_test(NAME man_pages COMMAND ${CMAKE_COMMAND} -DGROFF=${ECCFIT_GROFF} "-DPAGES=${pages}"
    "-DOPTIONS=--batch|--input-format=|--output-format=|--csv|--log10|--digits|--jobs|--strict|--unnormalised|-h|--help|--version"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/man/check_man.cmake)
  # The overview page, formatted the same way; it names every program.
  add_test(NAME man_overview COMMAND ${CMAKE_COMMAND} -DGROFF=${ECCFIT_GROFF}
    -DPAGES=${PROJECT_BINARY_DIR}/man/eccfit.7 "-DOPTIONS=eccfit_bitwise|eccfit_symbol_one|eccfit_symbol_two|eccfit.h"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/man/check_man.cmake)
endif()

# The bash completion script, sourced, offers what each command line calls for.
find_program(ECCFIT_BASH bash)
if(ECCFIT_BASH)
  add_test(NAME bash_completion COMMAND ${ECCFIT_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/completion/completion_test.sh
    ${ECCFIT_COMPLETION})
endif()
