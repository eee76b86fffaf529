# What the Linux cross builds share, for the processor that the toolchain file
# including this one sets: Debian's cross compiler g++-PROCESSOR-linux-gnu and
# its sysroot, and qemu-user (Debian package qemu-user) to run the programs and
# the tests on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(polyxy_target_triplet ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_CXX_COMPILER ${polyxy_target_triplet}-g++)
# GoogleTest's project, built for the unit tests, enables C as well.
set(CMAKE_C_COMPILER ${polyxy_target_triplet}-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/${polyxy_target_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# qemu takes the target's dynamic loader and C library from the sysroot (-L).
# Linking statically instead would test another program than the one a
# machine of that kind runs, which loads its own C library.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${polyxy_target_triplet})
