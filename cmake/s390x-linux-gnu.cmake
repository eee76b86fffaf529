# Cross-compiles polyxy for IBM Z Linux with Debian's g++-s390x-linux-gnu;
# tests run it under qemu-s390x. The processor is big-endian: what the reader
# takes from a whole word or vector there is in the other byte order.
#
#     cmake -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
