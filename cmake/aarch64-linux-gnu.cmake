# Cross-compiles polyxy for 64-bit ARM Linux (a Raspberry Pi with a 64-bit
# system, say) with Debian's g++-aarch64-linux-gnu; tests run it under
# qemu-aarch64.
#
#     cmake -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
