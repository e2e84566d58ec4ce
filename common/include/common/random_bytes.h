// Random bytes from the operating system's generator, for salts and the random fields of
// packages.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv {

// Fills `out` with `count` bytes, each uniformly distributed over 0..max.
void FillRandomBytes(uint8_t* out, size_t count, unsigned max = 255);

}  // namespace kv
