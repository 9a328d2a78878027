# Formats each manual page with groff and fails on any warning (-ww: all of
# them, "cannot adjust line" included), and checks that each page names
# every option of the programs.
#   cmake -DGROFF=groff -DPAGES=a.1|b.1 -DOPTIONS=batch|csv|... -P check_man.cmake
string(REPLACE "|" ";" pages "${PAGES}")
string(REPLACE "|" ";" options "${OPTIONS}")
foreach(page ${pages})
  execute_process(COMMAND ${GROFF} -man -ww -z ${page} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "groff -man -ww -z ${page} (status ${status}):\n${err}")
  endif()
  file(READ ${page} text)
  foreach(option ${options})
    string(REPLACE "-" "\\-" escaped "${option}")
    string(FIND "${text}" "${escaped}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${page} does not describe ${option}")
    endif()
  endforeach()
  if(text MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "${page} keeps a placeholder: ${CMAKE_MATCH_0}")
  endif()
endforeach()
