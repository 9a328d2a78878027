# Cross build for big-endian 64-bit IBM Z Linux with Debian's cross compiler; it runs under qemu-user.
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ECCFIT_TARGET_TRIPLE s390x-linux-gnu)
set(ECCFIT_TARGET_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
