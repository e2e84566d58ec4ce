// Random bytes from the operating system's generator.
#include "common/random_bytes.h"

#include <random>

namespace kv {

void FillRandomBytes(uint8_t* out, size_t count, unsigned max) {
  std::random_device device;
  std::uniform_int_distribution<unsigned> dist(0, max);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(dist(device));
}

}  // namespace kv
