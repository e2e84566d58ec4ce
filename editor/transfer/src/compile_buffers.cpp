// The compiler's work buffers.
#include "transfer/compile_buffers.h"

#include <cstdlib>

namespace kv::transfer {

// Negative or zero dimensions count as 0, which leaves just the fixed reserve of each buffer. The
// arithmetic is 64-bit from the first product on, so large int inputs are not multiplied as int.
// For 800 by 480 the area is 384000, giving 798000 bytes for the first picture and 24579000 for
// the second.
CompileBufferSizes CompileBufferSizesFor(int width, int height, int recordsPerScreen) {
  auto positive = [](int v) { return v > 0 ? uint64_t(v) : 0; };
  const uint64_t area = positive(width) * positive(height);
  return {2 * area + 30000, 64 * area + 3000, positive(recordsPerScreen) * 120 * 256 + 3000};
}

namespace {
uint8_t* Zeroed(uint64_t size) {
  if (size > CompileBuffers::kLimit) return nullptr;
  return static_cast<uint8_t*>(std::calloc(size_t(size), 1));
}
}  // namespace

bool CompileBuffers::Alloc(int recordsPerScreen, std::string* debugText, int width, int height) {
  Release();
  sizes_ = CompileBufferSizesFor(width, height, recordsPerScreen);
  const char* failed = nullptr;
  if (!(a_ = Zeroed(sizes_.pictureA))) failed = "[2] buff null.";
  else if (!(b_ = Zeroed(sizes_.pictureB))) failed = "[3] buff null.";
  else if (!(page_ = Zeroed(sizes_.pageImage))) failed = "[4] buff null.";
  // Buffers obtained before the failing one stay allocated until the next Release; ready_ stays
  // false meanwhile.
  if (failed) {
    if (debugText) *debugText = failed;
    return false;
  }
  ready_ = true;
  return true;
}

bool CompileBuffers::Release() {
  std::free(a_);
  std::free(b_);
  std::free(page_);
  a_ = b_ = page_ = nullptr;
  ready_ = false;
  return true;
}

}  // namespace kv::transfer
