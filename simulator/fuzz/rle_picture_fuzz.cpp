// Fuzz target of the run-length picture decoder: any bytes as a picture stream, decoded
// into a buffer of exactly the size its header promises.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulator/firmware/rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < rle_header_size) {
    rle_decode(data, nullptr, uint32_t(size));
    return 0;
  }
  size_t cells = size_t(data[0] << 8 | data[1]) * size_t(data[2] << 8 | data[3]);
  if (cells > (size_t(1) << 20)) return 0;  // keep each run small; larger is the same loop
  std::vector<uint16_t> out(cells);
  std::vector<uint8_t> stream(data, data + size);  // exactly `size` bytes, so ASan sees overreads
  uint32_t written = rle_decode(stream.data(), out.data(), uint32_t(stream.size()));
  if (written > cells * 2) __builtin_trap();
  return 0;
}
