// Run-length pictures of the panel: RGB565 pixels, the packet encoder, the 12-byte picture
// header and the joining of a part's state pictures into one picture, state 0 on top.
//
// Picture file: width and height as big-endian 16-bit values, then width x height x 2
// and the packet length L as big-endian 32-bit values, then L bytes of little-endian
// 16-bit packets. A control word with bit 15 set repeats the next word (bits 0..14) times;
// one with bit 15 clear is followed by that many literal pixels. Pixels are RGB565, rows
// top first. The panel and the simulator decode it (simulator/firmware/rle.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::compiler {

inline constexpr size_t kRleHeaderSize = 12;
// A packet covers at most this many pixels.
inline constexpr int kMaxPacketPixels = 32767;
// The header holds each side in 16 bits.
inline constexpr int kMaxPictureSide = 65535;
// A part has at most this many state pictures.
inline constexpr int kMaxStates = 128;

// A picture of RGB565 pixels, rows top first, no padding.
struct Picture565 {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Bytes the panel holds for it decoded: two per pixel.
  uint64_t DecodedBytes() const { return uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 2; }
};

// The top 5, 6 and 5 bits of red, green and blue.
constexpr uint16_t ToRgb565(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

// Converts rows of 24-bit pixels (blue, green, red, as the drawing layer's bitmaps hold
// them; `stride` bytes from one row to the next) into width x height RGB565 pixels.
void Bgr24ToRgb565(const uint8_t* rows, int stride, int width, int height, uint16_t* out);

// The largest packet stream `count` pixels can give, in bytes.
constexpr size_t RleBound(size_t count) { return 2 * count + 2 * (count / 2 + 1); }

// Encodes `count` pixels into `out`, which holds at least RleBound(count) bytes; returns
// the bytes written. Runs of 4 or more equal pixels become repeat packets; a literal ends
// with the first pixel of the next five equal ones, or takes every pixel when fewer than
// five remain after it.
size_t RleEncode565(const uint16_t* pixels, size_t count, uint8_t* out);

// The 12-byte header of a picture of width x height pixels and `packetLength` packet bytes.
void WritePictureHeader(uint8_t* header, uint16_t width, uint16_t height, uint32_t packetLength);

enum class RleStatus {
  Ok = 0,
  EmptyPicture,   // a side of 0 or less
  TooLarge,       // a side above 65535, or more pixel bytes than 32 bits hold
  TooManyStates,  // no state, or more than kMaxStates
  NoMemory,       // the work buffer could not grow
};
const char* RleStatusText(RleStatus status);

// Header and packets of the picture, ready for the picture file. The packet buffer is kept
// between calls so that a compile does not allocate per picture; only the bytes a picture
// needs are written.
class RleEncoder {
 public:
  RleStatus Encode(const Picture565& picture, std::vector<uint8_t>& file);

 private:
  std::vector<uint8_t> packets_;
};

// The states joined top to bottom, state 0 in the top band: the picture has the width of
// state 0 and `states.size()` bands of its height. A state of another size is placed at
// the left edge and the bottom of its band and cut at the band's edges; what it leaves of
// the band is black.
RleStatus StackStates(const std::vector<const Picture565*>& states, Picture565& out);

}  // namespace kv::compiler
