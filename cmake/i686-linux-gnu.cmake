# Cross build for 32-bit x86 Linux with Debian's cross compiler: an x86-64 kernel
# runs it itself.
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ECCFIT_TARGET_TRIPLE i686-linux-gnu)
set(ECCFIT_TARGET_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
