# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, the
# -posix ones (std::thread needs their threads); it runs under wine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
# Naming the compilers does the same:
#   cmake -S . -B build-windows -DCMAKE_SYSTEM_NAME=Windows
#     -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ECCFIT_TARGET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ECCFIT_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ECCFIT_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ECCFIT_TARGET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ECCFIT_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
