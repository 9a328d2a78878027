# Cross build for 64-bit ARM Linux with Debian's cross compiler; it runs under qemu-user.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ECCFIT_TARGET_TRIPLE aarch64-linux-gnu)
set(ECCFIT_TARGET_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
