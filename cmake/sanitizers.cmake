# Whether this build runs under a sanitizer, as its own flags say, whatever
# the environment of a later run holds. Such a build links the programs
# dynamically, builds no Python module, and its memory figures are the
# sanitizers' shadow memory rather than the program's.

# Sets `out` ON when any of the flag strings after it asks for a sanitizer
# (-fsanitize=..., not -fno-sanitize... or -fsanitize-coverage...).
function(eccfit_sanitized out)
  set(found OFF)
  foreach(flags IN LISTS ARGN)
    if(" ${flags}" MATCHES "[ \t]-fsanitize=")
      set(found ON)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

string(TOUPPER "${CMAKE_BUILD_TYPE}" eccfit_config)
eccfit_sanitized(ECCFIT_SANITIZED "${CMAKE_CXX_FLAGS}" "${CMAKE_CXX_FLAGS_${eccfit_config}}"
  "${CMAKE_EXE_LINKER_FLAGS}" "${CMAKE_EXE_LINKER_FLAGS_${eccfit_config}}"
  "${CMAKE_SHARED_LINKER_FLAGS}" "${CMAKE_MODULE_LINKER_FLAGS}")
unset(eccfit_config)
