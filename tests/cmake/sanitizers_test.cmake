# A sanitizer build is known from its flags: cmake -P sanitizers_test.cmake.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/sanitizers.cmake)

# flags | expected
set(cases
  "-O2 -g|OFF"
  "-fsanitize=address,undefined -fno-omit-frame-pointer|ON"
  "-O1 -fsanitize=thread|ON"
  "-fno-sanitize-recover=all|OFF"
  "-fsanitize-coverage=trace-pc|OFF"
  "-Wall\t-fsanitize=memory|ON"
  "-DNAME=-fsanitize=x|OFF"
  "|OFF")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 flags)
  list(GET parts 1 expected)
  eccfit_sanitized(found "${flags}")
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "'${flags}': ${found}, expected ${expected}")
  endif()
endforeach()

# The flags of one configuration count as much as the common ones.
eccfit_sanitized(found "-O2" "" "-O1 -g -fsanitize=address")
if(NOT found)
  message(SEND_ERROR "a sanitizer in a later flag string is not seen")
endif()
