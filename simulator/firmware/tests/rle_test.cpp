// Run-length pictures: the decoder against streams the compiler's encoding produces, and
// against short, wide and overfull streams.
#include "simulator/firmware/rle.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/byte_order.h"
#include "simulator/firmware/tests/fixture/rle_pictures.h"

namespace {

// Checks the run-length decoder on streams from rle_encode and on streams put together word by
// word. The helper here builds the second sort: a 12-byte header with width, height, pixel byte
// count and a zero, big-endian, then the packet words little-endian. The round trip and the
// truncation test call rle_decode on encoder output, while the edge cases go through
// rle_picture_decode. Both calls get the stream's length and return the number of pixel bytes
// written, two for each cell.
std::vector<uint8_t> stream(uint32_t width, uint32_t height, uint32_t pixel_bytes, std::vector<uint16_t> words) {
  std::vector<uint8_t> out;
  kv::AppendBe16(out, uint16_t(width));
  kv::AppendBe16(out, uint16_t(height));
  kv::AppendBe32(out, pixel_bytes);
  kv::AppendBe32(out, 0);
  for (auto w : words) kv::AppendLe16(out, uint16_t(w));
  return out;
}

TEST(RleDecode, RoundTripOfCompilerEncoding) {
  struct {
    const char* name;
    uint32_t width, height;
  } cases[] = {{"full screen", 480, 320}, {"one pixel", 1, 1}, {"odd width", 37, 5}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> px(size_t(c.width) * c.height);
    // Runs, literals and runs of exactly four and five pixels.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t((i / 7) % 3 == 0 ? 0xF800 : (i * 2654435761u) >> 16);
    // The stamps of nine pixels repeat every 97, and i + 9 stays below the size so that k up to 8
    // is in range: the 37 x 5 picture of 185 pixels gets them at 0 and 97, the single pixel none.
    for (size_t i = 0; i + 9 < px.size(); i += 97) {
      for (int k = 0; k < 4; ++k) px[i + k] = 0x07E0;
      for (int k = 4; k < 9; ++k) px[i + k] = 0x001F;
    }
    auto s = rle_encode(px, c.width, c.height);
    std::vector<uint16_t> out(px.size() + 8, 0xDEAD);
    EXPECT_EQ(rle_decode(s.data(), out.data(), uint32_t(s.size())), px.size() * 2);
    EXPECT_TRUE(std::equal(px.begin(), px.end(), out.begin()));
    EXPECT_EQ(out[px.size()], 0xDEAD);
  }
}

// The top bit of a packet word marks a run and the low bits hold the count, so 0x8003 repeats one
// pixel three times and 0x0002 takes two literal pixels. Output ends at the smaller of the
// header's pixel bytes and the picture's own size: 4 x 1 with 4 bytes fills two cells.
TEST(RleDecode, EdgeCases) {
  struct {
    const char* name;
    std::vector<uint8_t> s;
    uint32_t result;
    std::vector<uint16_t> cells;
  } cases[] = {
      {"run packet", stream(3, 1, 6, {0x8003, 0xF800}), 6, {0xF800, 0xF800, 0xF800}},
      {"literal packet", stream(2, 1, 4, {0x0002, 0x1111, 0x2222}), 4, {0x1111, 0x2222}},
      {"count 0 consumes its word and pixel", stream(2, 1, 4, {0x8000, 0x5555, 0x0000, 0x8002, 0x1234}), 4,
       {0x1234, 0x1234}},
      {"overfull run cut at the last cell", stream(2, 2, 8, {0x8009, 0x00FF}), 8, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"overfull literal cut", stream(1, 1, 2, {0x0003, 0x0A0A, 0x0B0B, 0x0C0C}), 2, {0x0A0A}},
      {"pixel bytes smaller than the picture", stream(4, 1, 4, {0x8004, 0x7777}), 4, {0x7777, 0x7777, 0, 0}},
      {"pixel bytes larger than the picture", stream(2, 1, 100, {0x8009, 0x7777}), 4, {0x7777, 0x7777}},
      {"480 wide decodes", stream(480, 1, 960, {0x8000 | 480, 0x0001}), 960, {}},
      {"481 wide refused", stream(481, 1, 962, {0x8000 | 481, 0x0001}), 0, {0}},
      {"header only", stream(2, 1, 4, {}), 0, {0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> out(500, 0);
    EXPECT_EQ(rle_picture_decode(c.s.data(), out.data(), uint32_t(c.s.size())), c.result);
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(out[i], c.cells[i]) << "cell " << i;
  }
}

TEST(RleDecode, TruncatedStreamsStayInsideTheirLength) {
  // Every prefix of a valid stream decodes without reading past its end (ASan checks the
  // reads: each prefix is copied into a buffer of exactly its size).
  std::vector<uint16_t> px(60);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t(i < 30 ? 0x4444 : i);
  auto s = rle_encode(px, 10, 6);
  uint32_t last = 0;
  for (size_t len = 0; len <= s.size(); ++len) {
    std::vector<uint8_t> prefix(s.begin(), s.begin() + long(len));
    std::vector<uint16_t> out(px.size());
    // A longer prefix must not decode to less than a shorter one, and the empty prefix passes a
    // null pointer with length 0.
    uint32_t got = rle_decode(prefix.empty() ? nullptr : prefix.data(), out.data(), uint32_t(len));
    EXPECT_GE(got, last) << len;
    EXPECT_LE(got, px.size() * 2);
    last = got;
  }
  EXPECT_EQ(last, px.size() * 2);
}

}  // namespace
