// What a build chooses for the converter core. Each is a compile definition
// that CMake sets for the whole project, so that every file including the
// core's headers sees the same streams.
#pragma once

#include <cstddef>

namespace polyxy {

// POLYXY_BLOCK_SIZE: bytes read from the input, and handed to the output, at
// a time. Whole 128 KiB blocks are what file systems take fastest; a small
// block makes every test and fuzz input cross many block ends.
#if defined(POLYXY_BLOCK_SIZE)
inline constexpr std::size_t stream_block_size = POLYXY_BLOCK_SIZE;
#else
inline constexpr std::size_t stream_block_size = std::size_t{128} * 1024;
#endif

}  // namespace polyxy

// POLYXY_SIMD is 1 where the vector forms of the byte classifier are built:
// where the processor has SSE2 and the build does not define POLYXY_NO_SIMD.
// Otherwise only the plain form, a table lookup a byte, is built.
#if defined(__SSE2__) && !defined(POLYXY_NO_SIMD)
#define POLYXY_SIMD 1
#else
#define POLYXY_SIMD 0
#endif
