# Cross build for 32-bit ARM Linux (hard float) with Debian's cross compiler; it runs under qemu-user.
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(ECCFIT_TARGET_TRIPLE arm-linux-gnueabihf)
set(ECCFIT_TARGET_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
