// RGB565 conversion, the packet encoder, the picture header, decoding through the
// simulator's decoder and the joining of state pictures.
#include "pictures/rle_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "simulator/firmware/rle.h"

namespace kv::compiler {
namespace {

// The packets of a stream: each control word with the pixels it stands for.
struct Packet {
  // The top bit marks a repeat and the low 15 bits give the pixel count, so 0x8004 is a repeat of
  // four and 0x0003 a literal of three.
  uint16_t control;
  std::vector<uint16_t> pixels;
};

// Walks the stream packet by packet and expands each one, so a test can look at the control words
// and at the decoded pixels separately.
std::vector<Packet> ReadPackets(const uint8_t* p, size_t length) {
  std::vector<Packet> out;
  size_t at = 0;
  while (at + 2 <= length) {
    Packet packet{ReadLe16(p + at), {}};
    at += 2;
    const size_t n = packet.control & 0x7FFF;
    if (packet.control & 0x8000) {
      // A repeat stores its pixel once, so the stream moves on by two bytes however many pixels it
      // covers.
      packet.pixels.assign(n, ReadLe16(p + at));
      at += 2;
    } else {
      for (size_t i = 0; i < n; ++i, at += 2) packet.pixels.push_back(ReadLe16(p + at));
    }
    out.push_back(std::move(packet));
  }
  // A last packet that claims more pixels than the stream holds pushes the position past the
  // length, and a single stray byte leaves it short; both show here.
  EXPECT_EQ(at, length) << "the stream ends inside a packet";
  return out;
}

// The encoder writes into a caller's buffer, so that buffer is sized by RleBound for the worst
// case first. The returned byte count, not the buffer's size, marks the end of the stream.
std::vector<Packet> Encode(const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> out(RleBound(pixels.size()));
  const size_t n = RleEncode565(pixels.data(), pixels.size(), out.data());
  EXPECT_LE(n, out.size());
  return ReadPackets(out.data(), n);
}

std::vector<uint16_t> Controls(const std::vector<Packet>& packets) {
  std::vector<uint16_t> c;
  for (const auto& p : packets) c.push_back(p.control);
  return c;
}

// Maps equal letters to equal pixels, so the runs can be read off the string: 'A' (0x41) becomes
// 0x1041.
std::vector<uint16_t> Pixels(const std::string& letters) {
  std::vector<uint16_t> p;
  for (char c : letters) p.push_back(uint16_t(0x1000 + c));
  return p;
}

std::vector<uint16_t> Repeat(uint16_t value, size_t n) { return std::vector<uint16_t>(n, value); }

// The first vector is taken by value, so appending to it leaves the caller's own unchanged.
std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// No two neighbours equal, so no run ever forms.
std::vector<uint16_t> Distinct(size_t n) {
  std::vector<uint16_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = uint16_t(i % 2 ? 0x1234 : 0x4321);
  return p;
}

// Red keeps five bits, green six and blue five. The step 8, 4, 8 is the smallest that survives in
// each channel: 0x0800 + 0x0020 + 0x0001 = 0x0821.
TEST(Rgb565, TakesTheTopBitsOfEachChannel) {
  struct Case {
    const char* name;
    uint8_t r, g, b;
    uint16_t expected;
  } cases[] = {
      {"pure red", 255, 0, 0, 0xF800},   {"pure green", 0, 255, 0, 0x07E0},
      {"pure blue", 0, 0, 255, 0x001F},  {"white", 255, 255, 255, 0xFFFF},
      {"low bits dropped", 7, 3, 7, 0},  {"one step of each", 8, 4, 8, 0x0821},
  };
  for (const auto& c : cases) EXPECT_EQ(ToRgb565(c.r, c.g, c.b), c.expected) << c.name;
  // Bitmap rows hold blue, green, red; rows may be padded.
  const uint8_t rows[] = {0, 0, 255, 255, 0, 0, 0xEE, 0xEE,  // red, blue, padding
                          0, 255, 0, 255, 255, 255, 0xEE, 0xEE};
  uint16_t out[4];
  // The stride is 8 bytes although two pixels take 6; a conversion that ignored it would read the
  // 0xEE padding as the start of the second row.
  Bgr24ToRgb565(rows, 8, 2, 2, out);
  EXPECT_EQ(out[0], 0xF800);
  EXPECT_EQ(out[1], 0x001F);
  EXPECT_EQ(out[2], 0x07E0);
  EXPECT_EQ(out[3], 0xFFFF);
  // A red pixel is stored low byte first.
  RleEncoder encoder;
  std::vector<uint8_t> file;
  ASSERT_EQ(encoder.Encode({1, 1, {0xF800}}, file), RleStatus::Ok);
  // One pixel costs a control word and a pixel word. The control word fills bytes 12 and 13, so
  // the pixel is found at 14 and 15.
  ASSERT_EQ(file.size(), kRleHeaderSize + 4);
  EXPECT_EQ(file[14], 0x00);
  EXPECT_EQ(file[15], 0xF8);
}

// The control words pin down where the encoder cuts. In ABCCCCCDE the first C ends the literal of
// three, the other four form the repeat, and DE is the last literal. The 70000 pixels split into
// 32767 + 32767 + 4466.
TEST(RleEncode565, PacketsOfTheNamedCases) {
  struct Case {
    const char* name;
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> controls;
  } cases[] = {
      {"literal, run, literal", Pixels("ABCCCCCDE"), {0x0003, 0x8004, 0x0002}},
      {"one colour of 70000 pixels", Repeat(7, 70000), {0xFFFF, 0xFFFF, 0x8000 | 4466}},
      {"four equal repeat", Repeat(9, 4), {0x8004}},
      {"three equal then another are a literal", Pixels("CCCD"), {0x0004}},
      {"the last four distinct are one literal", Join(Repeat(5, 10), Pixels("ABCD")), {0x800A, 0x0004}},
      {"one pixel", Pixels("A"), {0x0001}},
      {"five equal at the very end stay in the literal", Pixels("ABCCCCC"), {0x0007}},
      {"a run of 32768 leaves one pixel", Repeat(3, 32768), {0xFFFF, 0x0001}},
      {"a literal is cut at 32767", Distinct(40000), {0x7FFF, 40000 - 32767}},
  };
  for (const auto& c : cases) {
    const auto packets = Encode(c.pixels);
    EXPECT_EQ(Controls(packets), c.controls) << c.name;
    // Joining the packets' pixels must give the input back, which the control words alone would
    // not show.
    std::vector<uint16_t> decoded;
    for (const auto& p : packets) decoded.insert(decoded.end(), p.pixels.begin(), p.pixels.end());
    EXPECT_EQ(decoded, c.pixels) << c.name;
  }
}

// Short runs of just three values often meet an equal neighbour and merge, which gives many run
// lengths near the point where a repeat pays off. The fixed seed makes each failure repeatable.
TEST(RleEncode565, NoPacketCoversMorePixelsThanRemain) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint16_t> pixels;
    const size_t total = random() % 300 + 1;
    while (pixels.size() < total) pixels.resize(std::min(total, pixels.size() + random() % 7 + 1), uint16_t(random() % 3));
    size_t remaining = pixels.size();
    for (const auto& p : Encode(pixels)) {
      // A packet of no pixels would take space without moving the picture on.
      ASSERT_GE(p.control & 0x7FFF, 1);
      // Checked before the subtraction, because the unsigned remainder would wrap around instead
      // of going negative.
      ASSERT_LE(p.pixels.size(), remaining) << "trial " << trial;
      remaining -= p.pixels.size();
    }
    EXPECT_EQ(remaining, 0u);
  }
}

// 800 x 480 is 384000 pixels, or 768000 bytes decoded. One colour needs 11 x 32767 = 360437 pixels
// in full repeats plus 23563 in the last, and each of the twelve packets takes 4 bytes.
TEST(RlePicture, HeaderIsBigEndianWithTheDecodedSize) {
  // An 800 x 480 background: the screen stored as 801 x 481, captured at its pixel size.
  RleEncoder encoder;
  std::vector<uint8_t> file;
  ASSERT_EQ(encoder.Encode({800, 480, Repeat(0x1234, 800 * 480)}, file), RleStatus::Ok);
  EXPECT_EQ(ReadBe16(file.data()), 800);
  EXPECT_EQ(ReadBe16(file.data() + 2), 480);
  EXPECT_EQ(ReadBe32(file.data() + 4), 768000u);
  EXPECT_EQ(ReadBe32(file.data() + 8), file.size() - kRleHeaderSize);
  // 384000 pixels: eleven full repeats and one of 23563.
  EXPECT_EQ(file.size(), kRleHeaderSize + 12 * 4);

  struct Bad {
    const char* name;
    Picture565 picture;
    RleStatus expected;
  } bad[] = {
      {"no width", {0, 10, {}}, RleStatus::EmptyPicture},
      {"negative height", {10, -1, {}}, RleStatus::EmptyPicture},
      {"pixels missing", {10, 10, Repeat(0, 99)}, RleStatus::EmptyPicture},
      {"wider than 65535", {65536, 1, Repeat(0, 65536)}, RleStatus::TooLarge},
  };
  // Width and height are 16-bit fields in the header, so 65536 cannot be stored. A pixel vector
  // shorter than width times height counts as an empty picture.
  for (auto& b : bad) EXPECT_EQ(encoder.Encode(b.picture, file), b.expected) << b.name;
}

// Decoded by the simulator's decoder, pixel for pixel.
std::vector<uint16_t> Decode(const std::vector<uint8_t>& file, int width, int height) {
  // Filled with a marker value, so pixels the decoder leaves unwritten stand out in the
  // comparison.
  std::vector<uint16_t> out(size_t(width) * size_t(height), 0xDEAD);
  // The decoder returns the number of bytes it wrote, two for each pixel.
  const uint32_t n = rle_decode(file.data(), out.data(), uint32_t(file.size()));
  EXPECT_EQ(n, uint32_t(width) * uint32_t(height) * 2);
  return out;
}

TEST(RlePicture, DecodesThroughTheSimulatorsDecoder) {
  std::mt19937 random(11);
  RleEncoder encoder;
  std::vector<uint8_t> file;
  // Random pictures of runs and noise, up to the decoder's widest.
  for (int trial = 0; trial < 40; ++trial) {
    const int width = int(random() % rle_max_width) + 1, height = int(random() % 60) + 1;
    Picture565 p{width, height, {}};
    while (p.pixels.size() < size_t(width) * size_t(height)) {
      // Two draws in three give a single pixel, the rest a run of 1 to 40, so literals and repeats
      // alternate within a picture.
      const size_t run = random() % 3 == 0 ? random() % 40 + 1 : 1;
      const uint16_t value = uint16_t(random() % 4 == 0 ? random() : random() % 3);
      // The new places take the drawn value, and the minimum cuts the last run at the picture's
      // end.
      p.pixels.resize(std::min(size_t(width) * size_t(height), p.pixels.size() + run), value);
    }
    ASSERT_EQ(encoder.Encode(p, file), RleStatus::Ok);
    EXPECT_EQ(Decode(file, width, height), p.pixels) << "trial " << trial;
  }
  // Runs at the packet limit, inside a picture of the widest width.
  for (size_t run : {32766u, 32767u, 32768u, 32771u, 65534u, 65535u}) {
    Picture565 p{rle_max_width, 150, {}};
    // AB in front makes the run start inside a literal, and the alternating pixels fill the rest
    // of the picture. The picture must hold at least run + 2 pixels, or the unsigned count would
    // wrap.
    p.pixels = Join(Join(Pixels("AB"), Repeat(0x0F0F, run)), Distinct(size_t(rle_max_width) * 150 - run - 2));
    ASSERT_EQ(encoder.Encode(p, file), RleStatus::Ok);
    EXPECT_EQ(Decode(file, p.width, p.height), p.pixels) << "run " << run;
  }
}

Picture565 Filled(int width, int height, uint16_t value) {
  return {width, height, Repeat(value, size_t(width) * size_t(height))};
}

// The bands follow one another by rows: state 1 starts at y = 40 and state 2 at y = 80. The first
// and last pixels of a band are looked at, so a shift by one row would show.
TEST(StackStates, StateZeroOnTopOneBandEach) {
  const Picture565 s0 = Filled(100, 40, 0x1111), s1 = Filled(100, 40, 0x2222), s2 = Filled(100, 40, 0x3333);
  Picture565 joined;
  ASSERT_EQ(StackStates({&s0, &s1, &s2}, joined), RleStatus::Ok);
  EXPECT_EQ(joined.width, 100);
  EXPECT_EQ(joined.height, 120);
  auto at = [&](int x, int y) { return joined.pixels[size_t(y) * 100 + size_t(x)]; };
  EXPECT_EQ(at(0, 0), 0x1111);
  EXPECT_EQ(at(99, 39), 0x1111);
  EXPECT_EQ(at(0, 40), 0x2222);
  EXPECT_EQ(at(50, 79), 0x2222);
  EXPECT_EQ(at(0, 80), 0x3333);
  EXPECT_EQ(at(99, 119), 0x3333);
  EXPECT_EQ(joined.DecodedBytes(), 3u * 100 * 40 * 2);
}

// State 0 sets the band size, here 4 x 4. The 2 x 2 state lands in the lower two rows and left two
// columns of its band with zeros around it, and the 6 x 6 state is cut to 16 pixels.
TEST(StackStates, OddSizedStatesSitBottomLeftInTheirBand) {
  const Picture565 s0 = Filled(4, 4, 1), small = Filled(2, 2, 2), big = Filled(6, 6, 3);
  Picture565 joined;
  ASSERT_EQ(StackStates({&s0, &small, &big}, joined), RleStatus::Ok);
  ASSERT_EQ(joined.width, 4);
  ASSERT_EQ(joined.height, 12);
  const std::vector<uint16_t> expected = {
      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // band 0
      0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0,  // band 1: the small state bottom left
      3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // band 2: the big one cut to the band
  };
  EXPECT_EQ(joined.pixels, expected);
}

// Both limits are tried: 128 states pass and 129 do not, while 110 states of 600 rows make 66000,
// more than the 16-bit height can hold. The same picture may be passed many times.
TEST(StackStates, RefusesWhatNoPictureCanHold) {
  const Picture565 one = Filled(2, 2, 1), tall = Filled(2, 600, 1);
  Picture565 joined;
  EXPECT_EQ(StackStates({}, joined), RleStatus::TooManyStates);
  EXPECT_EQ(StackStates(std::vector<const Picture565*>(129, &one), joined), RleStatus::TooManyStates);
  EXPECT_EQ(StackStates(std::vector<const Picture565*>(128, &one), joined), RleStatus::Ok);
  EXPECT_EQ(joined.height, 256);
  EXPECT_EQ(StackStates(std::vector<const Picture565*>(110, &tall), joined), RleStatus::TooLarge);
  const Picture565 empty{};
  EXPECT_EQ(StackStates({&one, &empty}, joined), RleStatus::EmptyPicture);
  EXPECT_EQ(StackStates({&one, nullptr}, joined), RleStatus::EmptyPicture);
}

}  // namespace
}  // namespace kv::compiler
