// The project compiler's three large work buffers, reserved once per compile by the USB
// object and freed after it: picture buffer A (2 x W x H + 30000 bytes), picture buffer B
// (64 x W x H + 3000 bytes) and the page image (R x 120 x 256 + 3000 bytes, the part
// records of up to 120 screens). W and H are 1500 when the buffers are made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::transfer {

constexpr int kCompilePictureSide = 1500;

struct CompileBufferSizes {
  uint64_t pictureA = 0, pictureB = 0, pageImage = 0;
};
CompileBufferSizes CompileBufferSizesFor(int width, int height, int recordsPerScreen);

class CompileBuffers {
 public:
  // No single buffer is larger than this; a larger request fails like a failed allocation.
  static constexpr uint64_t kLimit = uint64_t(1) << 30;

  CompileBuffers() = default;
  ~CompileBuffers() { Release(); }
  CompileBuffers(const CompileBuffers&) = delete;
  CompileBuffers& operator=(const CompileBuffers&) = delete;

  // Allocates the three buffers zero-filled. False when one cannot be had, with
  // `debugText` "[2] buff null.", "[3] buff null." or "[4] buff null."; buffers allocated
  // before it stay until Release.
  bool Alloc(int recordsPerScreen, std::string* debugText = nullptr, int width = kCompilePictureSide,
             int height = kCompilePictureSide);
  // Frees what is allocated; always true, and may be called any number of times.
  bool Release();
  bool Ready() const { return ready_; }

  uint8_t* pictureA() const { return a_; }
  uint8_t* pictureB() const { return b_; }
  uint8_t* pageImage() const { return page_; }
  const CompileBufferSizes& Sizes() const { return sizes_; }

 private:
  uint8_t* a_ = nullptr;
  uint8_t* b_ = nullptr;
  uint8_t* page_ = nullptr;
  CompileBufferSizes sizes_;
  bool ready_ = false;
};

}  // namespace kv::transfer
