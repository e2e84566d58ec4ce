// RGB565 conversion, the run-length packet encoder and the joining of state pictures.
#include "pictures/rle_picture.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "common/byte_order.h"

namespace kv::compiler {

// Turns bitmap rows into RGB565, encodes pixels as run-length packets and joins the states of a
// part into one tall picture. RleEncoder::Encode checks the size, lets RleEncode565 fill the kept
// packet buffer, then writes the header and the used bytes into the file. RleEncode565 alternates
// between RunLength and LiteralLength until its input is used up. StackStates gives a plain
// picture that still has to go through Encode.
void Bgr24ToRgb565(const uint8_t* rows, int stride, int width, int height, uint16_t* out) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = rows + ptrdiff_t(y) * stride;
    for (int x = 0; x < width; ++x, p += 3) *out++ = ToRgb565(p[2], p[1], p[0]);
  }
}

namespace {

// Leading pixels equal to the first, at most kMaxPacketPixels.
size_t RunLength(const uint16_t* p, size_t remaining) {
  // The cap keeps a run within the 15 count bits of a control word; a longer run goes on in the
  // next packet.
  const size_t limit = std::min<size_t>(remaining, kMaxPacketPixels);
  // The first pixel is counted unseen, so `remaining` must be at least 1; the loop in RleEncode565
  // sees to that.
  size_t n = 1;
  while (n < limit && p[n] == p[0]) ++n;
  return n;
}

// The pixels of a literal packet starting at p. It ends with the first pixel of the next
// group of five equal pixels, takes all that remain when the scan gets within five pixels
// of the end, and is cut at kMaxPacketPixels.
size_t LiteralLength(const uint16_t* p, size_t remaining) {
  if (remaining < 5) return remaining;
  for (size_t i = 0; i < size_t(kMaxPacketPixels); ++i) {
    // Tested before the comparison below, so p[i + 4] stays inside the input. With 6 pixels left
    // only i = 0 is compared; i = 1 takes all 6.
    if (i == remaining - 5) return remaining;
    // The first of the five stays in the literal and the other four open the next packet as a run.
    // A B C C C C C D gives the literal A B C, a repeat of 4 C and the literal D. Four equal
    // pixels within a literal do not end it.
    if (p[i] == p[i + 1] && p[i] == p[i + 2] && p[i] == p[i + 3] && p[i] == p[i + 4]) return i + 1;
  }
  return kMaxPacketPixels;
}

}  // namespace

size_t RleEncode565(const uint16_t* pixels, size_t count, uint8_t* out) {
  uint8_t* at = out;
  size_t position = 0;
  while (position < count) {
    const uint16_t* p = pixels + position;
    const size_t remaining = count - position;
    const size_t run = RunLength(p, remaining);
    // A shorter run at this position goes into a literal together with what follows it.
    if (run >= 4) {
      // A run of 4 is stored as 0x8004, the bytes 04 80, followed by the pixel once.
      WriteLe16(at, uint16_t(run | 0x8000));
      WriteLe16(at + 2, p[0]);
      at += 4;
      position += run;
      continue;
    }
    const size_t literal = LiteralLength(p, remaining);
    WriteLe16(at, uint16_t(literal));
    at += 2;
    for (size_t i = 0; i < literal; ++i, at += 2) WriteLe16(at, p[i]);
    position += literal;
  }
  assert(size_t(at - out) <= RleBound(count));
  return size_t(at - out);
}

void WritePictureHeader(uint8_t* header, uint16_t width, uint16_t height, uint32_t packetLength) {
  WriteBe16(header, width);
  WriteBe16(header + 2, height);
  // 32-bit arithmetic: the product must fit, which CheckSize makes sure of for Encode. 320 x 240
  // gives 153600.
  WriteBe32(header + 4, uint32_t(width) * height * 2);
  WriteBe32(header + 8, packetLength);
}

const char* RleStatusText(RleStatus status) {
  switch (status) {
    case RleStatus::Ok: return "ok";
    case RleStatus::EmptyPicture: return "empty picture";
    case RleStatus::TooLarge: return "picture too large";
    case RleStatus::TooManyStates: return "state count outside 1..128";
    case RleStatus::NoMemory: return "out of memory";
  }
  return "";
}

namespace {

RleStatus CheckSize(int width, int height) {
  if (width <= 0 || height <= 0) return RleStatus::EmptyPicture;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return RleStatus::TooLarge;
  // Sides that pass one by one can still be too much together: 40000 x 60000 needs 4.8 billion
  // bytes, more than the header's 32-bit field holds.
  if (uint64_t(width) * uint64_t(height) * 2 > UINT32_MAX) return RleStatus::TooLarge;
  return RleStatus::Ok;
}

}  // namespace

RleStatus RleEncoder::Encode(const Picture565& picture, std::vector<uint8_t>& file) {
  if (RleStatus s = CheckSize(picture.width, picture.height); s != RleStatus::Ok) return s;
  const size_t count = size_t(picture.width) * size_t(picture.height);
  // Too few pixels for the stated size count as an empty picture; surplus pixels are ignored.
  if (picture.pixels.size() < count) return RleStatus::EmptyPicture;
  try {
    // The buffer grows but does not shrink, so its size says nothing about this picture; `length`
    // does.
    if (packets_.size() < RleBound(count)) packets_.resize(RleBound(count));
    const size_t length = RleEncode565(picture.pixels.data(), count, packets_.data());
    if (length > UINT32_MAX) return RleStatus::TooLarge;
    file.resize(kRleHeaderSize + length);
    WritePictureHeader(file.data(), uint16_t(picture.width), uint16_t(picture.height), uint32_t(length));
    std::copy_n(packets_.data(), length, file.data() + kRleHeaderSize);
  } catch (const std::bad_alloc&) {
    return RleStatus::NoMemory;
  }
  return RleStatus::Ok;
}

// All states are checked before `out` is touched. `out` must not be one of the states, because its
// pixels are cleared before they are copied.
RleStatus StackStates(const std::vector<const Picture565*>& states, Picture565& out) {
  if (states.empty() || states.size() > size_t(kMaxStates)) return RleStatus::TooManyStates;
  for (const Picture565* s : states)
    if (s == nullptr || s->IsEmpty() || s->pixels.size() < size_t(s->width) * size_t(s->height))
      return RleStatus::EmptyPicture;
  const int width = states[0]->width;
  const int band = states[0]->height;
  // Bands of 600 rows allow 109 states (65400 rows); 110 would need 66000.
  if (uint64_t(band) * states.size() > uint64_t(kMaxPictureSide)) return RleStatus::TooLarge;
  const int height = band * int(states.size());
  if (RleStatus s = CheckSize(width, height); s != RleStatus::Ok) return s;
  try {
    // Zero is black, which is what stays visible where a state is smaller than its band.
    out.pixels.assign(size_t(width) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return RleStatus::NoMemory;
  }
  out.width = width;
  out.height = height;
  for (size_t k = 0; k < states.size(); ++k) {
    const Picture565& s = *states[k];
    const int columns = std::min(width, s.width);
    const int rows = std::min(band, s.height);
    // The state's bottom rows at the bottom of band k.
    const int targetTop = int(k) * band + (band - rows);
    // With a band of 40, a state 50 high loses its top 10 rows, and one 30 high starts 10 rows
    // down in its band with sourceTop 0.
    const int sourceTop = s.height - rows;
    for (int r = 0; r < rows; ++r)
      std::copy_n(s.pixels.data() + size_t(sourceTop + r) * size_t(s.width), columns,
                  out.pixels.data() + size_t(targetTop + r) * size_t(width));
  }
  return RleStatus::Ok;
}

}  // namespace kv::compiler
