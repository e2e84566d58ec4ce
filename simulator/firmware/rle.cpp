// Run-length picture decoder.
#include "simulator/firmware/rle.h"

static inline uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
static inline uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
static inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t rle_decoded_size(const uint8_t* stream, uint32_t length) {
  if (stream == nullptr || length < rle_header_size) return 0;
  uint32_t width = be16(stream);
  uint32_t height = be16(stream + 2);
  uint32_t pixel_bytes = be32(stream + 4);
  if (width > rle_max_width) return 0;
  uint32_t limit = width * height * 2;
  return pixel_bytes < limit ? pixel_bytes : limit;
}

uint32_t rle_decode(const uint8_t* stream, uint16_t* output, uint32_t length) {
  const uint32_t limit = rle_decoded_size(stream, length);
  if (limit == 0) return 0;

  uint32_t at = rle_header_size;  // input position
  uint32_t written = 0;           // output bytes
  while (at < length && written < limit) {
    if (length - at < 2) break;  // a packet word cut by the end of the stream
    uint16_t word = le16(stream + at);
    uint32_t n = word & 0x7FFF;
    if (written + 2 * n > limit) n = (limit - written) / 2;
    if (word & 0x8000) {
      if (length - at < 4) break;  // the repeated pixel lies beyond the end
      uint16_t value = le16(stream + at + 2);
      for (uint32_t i = 0; i < n; ++i) output[written / 2 + i] = value;
      at += 4;
    } else {
      uint32_t held = (length - at - 2) / 2;  // pixel values the stream still holds
      if (n > held) n = held;
      for (uint32_t i = 0; i < n; ++i) output[written / 2 + i] = le16(stream + at + 2 + 2 * i);
      at += 2 + 2 * n;
      if (n == held && (word & 0x7FFF) > held && written + 2 * n < limit) {
        written += 2 * n;
        break;  // the literal ran into the end of the stream
      }
    }
    written += 2 * n;
  }
  return written;
}

uint32_t rle_picture_decode(const uint8_t* stream, uint16_t* output, uint32_t length) {
  return rle_decode(stream, output, length);
}
