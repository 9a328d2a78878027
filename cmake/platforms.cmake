# What each target platform needs from the build, so that a plain
# configure for it (a toolchain file, emcmake, or the compilers named)
# gives programs that behave as they do on Linux.

# Windows built elsewhere runs under wine. Its executables link the C++
# run-time statically: mingw's DLLs are on no Windows machine's path. (As a
# linker flag, so that a project built against the package, as the install
# test builds one, is handed it too.)
if(WIN32 AND MINGW)
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -static")
endif()
# Named by its compilers alone, a mingw cross build looks for libraries
# (GoogleTest) in the target's tree, as its toolchain file would.
if(MINGW AND CMAKE_CROSSCOMPILING AND NOT CMAKE_FIND_ROOT_PATH)
  get_filename_component(compiler ${CMAKE_CXX_COMPILER} NAME)
  if(compiler MATCHES "^(.+)-g\\+\\+")
    set(CMAKE_FIND_ROOT_PATH /usr/${CMAKE_MATCH_1})
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  endif()
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ECCFIT_WINE NAMES wine wine64)
  if(ECCFIT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ECCFIT_WINE})
  endif()
endif()

# WebAssembly: C++ exceptions (the programs report a failed allocation and
# bad input by them), a heap that grows for a long line or a large batch,
# and under node the host's files and descriptors themselves, so that
# standard input, output and error are bytes, not lines of UTF-8 text, and
# their errors reach the program. The exit status is the program's own.
# Each program is one file, its module inside, compiled as it loads: older
# emscripten would fetch() a module file, which node takes for a URL. As linker flags, not link options, these
# reach the configure-time probe too; the web page takes its own.
if(EMSCRIPTEN)
  # Older emcmake runs node with an option that today's node refuses.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} -e "" RESULT_VARIABLE node_refuses OUTPUT_QUIET ERROR_QUIET)
    if(node_refuses)
      list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 node)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${node})
    endif()
  endif()
  add_compile_options(-fexceptions)
  set(ECCFIT_WASM_LINK_FLAGS "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ECCFIT_WASM_LINK_FLAGS} -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sSINGLE_FILE=1")
endif()
