# What the Linux cross builds share, with Debian's cross compilers: the
# toolchain file for a target sets ECCFIT_TARGET_TRIPLE, the processor and
# the qemu-user binary that runs it (none where the host runs it itself).
# The programs and tests then run under that emulator with the target's
# libraries, or, without one, through the target's own dynamic loader.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ECCFIT_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ECCFIT_TARGET_TRIPLE}-g++)

set(ECCFIT_TARGET_ROOT /usr/${ECCFIT_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${ECCFIT_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(ECCFIT_TARGET_QEMU)
  find_program(ECCFIT_QEMU ${ECCFIT_TARGET_QEMU} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ECCFIT_QEMU} -L ${ECCFIT_TARGET_ROOT})
else()
  file(GLOB ECCFIT_TARGET_LOADER ${ECCFIT_TARGET_ROOT}/lib/ld-linux*.so.*)
  if(NOT ECCFIT_TARGET_LOADER)
    message(FATAL_ERROR "no dynamic loader in ${ECCFIT_TARGET_ROOT}/lib for ${ECCFIT_TARGET_TRIPLE}")
  endif()
  list(GET ECCFIT_TARGET_LOADER 0 ECCFIT_TARGET_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ECCFIT_TARGET_LOADER} --library-path ${ECCFIT_TARGET_ROOT}/lib)
endif()
