/*
 * Checks the decoders and encoders through the public functions, using small sample files and
 * inputs built in memory. Most decoding tests measure the result against one 5 x 3 reference
 * picture, allowing a per-channel error for lossy formats. Refusals are tested by status as well
 * as by failure, with prefixes, damaged copies, and headers patched to declare huge sizes or too
 * many tiles. The GIF animation tests write frames with EncodeGif, then read them back through
 * both the animation decoder and the first-frame decoder.
 */
#include "platform/imaging/image_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing file gives an empty vector, not an error, so a test has to notice that itself.
Bytes ReadData(const std::string& name) {
  std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/tests/data/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The 5 x 3 picture every sample file holds, row by row, as 0x00BBGGRR.
const std::uint32_t kExpected[15] = {
    0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x000000, 0xFFFFFF,
    0x808080, 0x102040, 0x3264C8, 0x1E140A, 0x2DB45A, 0x7D05FA, 0x634221};

// Largest difference over the three colour bytes, not their sum: 0x102040 against 0x102850 differs
// by 16, 8 and 0, which gives 16.
int ChannelError(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int s = 0; s < 24; s += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
  return worst;
}

// Reads fixed 5 x 3 coordinates, so the picture must have that size; index 7, for example, is
// column 2 of row 1.
int WorstError(const RgbImage& img) {
  int worst = 0;
  for (int i = 0; i < 15; ++i) worst = std::max(worst, ChannelError(img.Pixel(i % 5, i / 5), kExpected[i]));
  return worst;
}

struct SampleCase {
  const char* file;
  ImageFormat format;
  int tolerance;  // lossy formats come back near, not equal
};

const SampleCase kSamples[] = {
    {"picture.bmp", ImageFormat::Bmp, 0},        {"picture8.bmp", ImageFormat::Bmp, 0},
    {"picture.png", ImageFormat::Png, 0},        {"picture.gif", ImageFormat::Gif, 0},
    {"picture.ico", ImageFormat::Ico, 0},
    {"picture.tif", ImageFormat::Tiff, 0},       {"picture_lzw.tif", ImageFormat::Tiff, 0},
    {"picture.j2k", ImageFormat::Jpeg2000, 0},   {"picture.jp2", ImageFormat::Jpeg2000, 40},
    {"picture.jpg", ImageFormat::Jpeg, 40},
};

TEST(ImageCodec, DecodesEverySampleFormat) {
  for (const SampleCase& c : kSamples) {
    SCOPED_TRACE(c.file);
    Bytes data = ReadData(c.file);
    ASSERT_FALSE(data.empty());
    RgbImage img;
    DecodeResult r = DecodeImage(data.data(), data.size(), img);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.format, c.format);
    // Fatal checks, because WorstError below would read outside a smaller picture.
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 3);
    EXPECT_EQ(img.frameCount, 1);
    EXPECT_LE(WorstError(img), c.tolerance);
  }
}

TEST(ImageCodec, AnimatedGifGivesFirstFrameCountAndDelays) {
  Bytes data = ReadData("animated.gif");
  RgbImage img;
  ASSERT_TRUE(DecodeImage(data.data(), data.size(), img).ok());
  EXPECT_EQ(img.frameCount, 2);
  // GIF stores delays in hundredths of a second, so these stand in the file as 20 and 50.
  EXPECT_EQ(img.delaysMs, (std::vector<int>{200, 500}));
  EXPECT_EQ(WorstError(img), 0);
}

TEST(ImageCodec, InterlacedGifRowsComeBackInOrder) {
  Bytes plain = ReadData("gradient.gif"), interlaced = ReadData("gradient_interlaced.gif");
  // Guards the test itself: two identical files would make the final comparison prove nothing.
  ASSERT_NE(plain, interlaced);
  RgbImage a, b;
  ASSERT_TRUE(DecodeImage(plain.data(), plain.size(), a).ok());
  ASSERT_TRUE(DecodeImage(interlaced.data(), interlaced.size(), b).ok());
  // Eleven rows reach all four interlace passes; the file stores them in the order 0, 8, 4, 2, 6,
  // 10, 1, 3, 5, 7, 9. The top and bottom pixels must differ, or misplaced rows could go
  // unnoticed.
  EXPECT_EQ(a.height, 11);
  EXPECT_NE(a.Pixel(0, 0), a.Pixel(0, 10));
  EXPECT_EQ(a.rgb, b.rgb);
}

TEST(ImageCodec, EncodersRoundTrip) {
  RgbImage src;
  // Both temporary vectors live until the whole expression ends, so the pointer stays valid during
  // the decoding.
  ASSERT_TRUE(DecodeImage(ReadData("picture.png").data(), ReadData("picture.png").size(), src).ok());
  Bytes png;
  ASSERT_TRUE(EncodePng(src, png));
  RgbImage back;
  ASSERT_TRUE(DecodeImage(png.data(), png.size(), back).ok());
  EXPECT_EQ(back.rgb, src.rgb);

  // A higher quality keeps the picture closer and costs more bytes.
  Bytes low, high;
  ASSERT_TRUE(EncodeJpeg(src, 5, low));
  ASSERT_TRUE(EncodeJpeg(src, 100, high));
  EXPECT_LT(low.size(), high.size());
  RgbImage lowImg, highImg;
  ASSERT_TRUE(DecodeImage(low.data(), low.size(), lowImg).ok());
  ASSERT_TRUE(DecodeImage(high.data(), high.size(), highImg).ok());
  EXPECT_LT(WorstError(highImg), WorstError(lowImg));

  // png still holds the file written above, so finding it empty shows that a refused call also
  // clears old output.
  EXPECT_FALSE(EncodePng(RgbImage{}, png));
  EXPECT_TRUE(png.empty());
  RgbImage inconsistent = src;
  // The size still says 5 x 3, which needs 45 bytes, so the encoder has to notice the mismatch.
  inconsistent.rgb.resize(5);
  EXPECT_FALSE(EncodeJpeg(inconsistent, 80, low));
}

// Every prefix of every sample and a damaged copy are refused or decoded, never crash;
// the status says why.
TEST(ImageCodec, TruncatedAndDamagedInputIsRefused) {
  for (const SampleCase& c : kSamples) {
    SCOPED_TRACE(c.file);
    Bytes data = ReadData(c.file);
    // Takes lengths 1, 4, 7 and so on, stopping at least two bytes short of the whole file. A
    // prefix may still decode, as the tail of a file isn't needed by every format; a refusal must
    // leave no picture and give a message.
    for (std::size_t n = 1; n + 1 < data.size(); n += 3) {
      RgbImage img;
      DecodeResult r = DecodeImage(data.data(), n, img);
      if (!r.ok()) {
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_FALSE(r.message.empty());
      }
    }
    RgbImage img;
    EXPECT_FALSE(DecodeImage(data.data(), data.size() / 2, img).ok());
    Bytes damaged = data;
    // The first 8 bytes stay intact, so a PNG, for example, keeps its signature and reaches the
    // real decoder. The result is ignored, since some damage can go undetected; the call merely
    // has to return.
    for (std::size_t i = 8; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    DecodeImage(damaged.data(), damaged.size(), img);
  }
}

Bytes Metafile(bool enhanced) {
  Bytes b(64, 0);
  if (enhanced) {
    b[0] = 1;
    b[40] = ' '; b[41] = 'E'; b[42] = 'M'; b[43] = 'F';
  } else {
    b = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  return b;
}

// Metafiles must come back as Unsupported, not UnknownFormat: they are recognised and then
// refused, which gives the user a better reason.
TEST(ImageCodec, RefusesWhatItCannotDecodeWithAReason) {
  struct Case {
    const char* name;
    Bytes data;
    DecodeStatus status;
  };
  const Case cases[] = {
      {"empty", {}, DecodeStatus::Empty},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o'}, DecodeStatus::UnknownFormat},
      {"wmf", Metafile(false), DecodeStatus::Unsupported},
      {"emf", Metafile(true), DecodeStatus::Unsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage img;
    DecodeResult r = DecodeImage(c.data.data(), c.data.size(), img);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(img.IsEmpty());
  }
}

// Bitwise CRC-32 as PNG uses it. 0 - (c & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
  }
  return ~c;
}
// Overwrites four existing bytes, so at + 4 must not pass the end. 30000 becomes 00 00 75 30;
// PutLe32 stores the same value as 30 75 00 00.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Headers declaring 30000 x 30000 pixels: refused from the header, before the 2.7 GB
// the pixels would need are allocated (the sanitizer build would abort otherwise); and a
// JPEG 2000 header declaring more tiles than a picture needs.
TEST(ImageCodec, HugeDeclaredSizeIsRefusedBeforeAllocating) {
  constexpr std::uint32_t kHuge = 30000;
  Bytes bmp = ReadData("picture.bmp");
  // Width and height follow the 14-byte file header and the 4-byte size of the info header.
  PutLe32(bmp, 18, kHuge);
  PutLe32(bmp, 22, kHuge);
  Bytes png = ReadData("picture.png");
  PutBe32(png, 16, kHuge);
  PutBe32(png, 20, kHuge);
  // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12. Without a
  // fresh one libpng would call the header corrupt, and the size limit would not be what is
  // tested.
  PutBe32(png, 29, Crc32(png.data() + 12, 17));
  Bytes gif = ReadData("picture.gif");
  gif[6] = gif[8] = kHuge & 0xFF;
  gif[7] = gif[9] = kHuge >> 8;
  Bytes jpg = ReadData("picture.jpg");
  // Finds the baseline frame header, marker FFC0. After the marker come two length bytes and one
  // precision byte, then height and width, high byte first. A progressive sample uses another
  // marker and would stay unpatched.
  for (std::size_t i = 2; i + 9 < jpg.size(); ++i) {
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      jpg[i + 5] = jpg[i + 7] = kHuge >> 8;
      jpg[i + 6] = jpg[i + 8] = kHuge & 0xFF;
      break;
    }
  }
  Bytes j2k = ReadData("picture.j2k");
  // The size fields start at 8, after two markers, length and capabilities; the tile size follows
  // 16 bytes later. Enlarging the tiles too keeps their number small, so the picture size is the
  // reason for the refusal.
  for (std::size_t at : {8u, 12u, 24u, 28u}) PutBe32(j2k, at, kHuge);  // image and tile size
  // A picture within the limits cut into 250 x 250 tiles, which the decoder would set up one
  // by one before reading any of them.
  Bytes tiles = ReadData("picture.j2k");
  for (std::size_t at : {8u, 12u}) PutBe32(tiles, at, 4000);
  for (std::size_t at : {24u, 28u}) PutBe32(tiles, at, 16);
  // A minimal uncompressed grey TIFF declaring the size.
  Bytes tif = {'I', 'I', 42, 0, 8, 0, 0, 0, 6, 0};
  // Appends one 12-byte directory entry: tag, type, a count of 1 and the value. In little-endian
  // order a 16-bit value sits in the low bytes of the value field, so PutLe32 serves both types.
  // The number of calls must match the 6 in the header, and tags must ascend.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    Bytes e(12, 0);
    e[0] = tag & 0xFF; e[1] = tag >> 8; e[2] = static_cast<std::uint8_t>(type); e[4] = 1;
    PutLe32(e, 8, value);
    tif.insert(tif.end(), e.begin(), e.end());
  };
  entry(256, 4, kHuge);
  entry(257, 4, kHuge);
  entry(258, 3, 8);
  entry(262, 3, 1);
  entry(273, 4, 8);
  // 30000 * 30000 is 900000000, which still fits 32 bits. The strip data it promises isn't in the
  // file.
  entry(279, 4, kHuge * kHuge);
  // A next-directory offset of zero ends the list.
  tif.insert(tif.end(), 4, 0);

  struct Case {
    const char* name;
    const Bytes& data;
  };
  const Case cases[] = {{"bmp", bmp}, {"png", png}, {"gif", gif}, {"jpeg", jpg},
                        {"jpeg2000", j2k}, {"jpeg2000 of too many tiles", tiles}, {"tiff", tif}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage img;
    DecodeResult r = DecodeImage(c.data.data(), c.data.size(), img);
    EXPECT_EQ(r.status, DecodeStatus::TooLarge) << r.message;
    EXPECT_TRUE(img.IsEmpty());
  }
}

}  // namespace
}  // namespace kv::imaging

namespace kv::imaging {
namespace {

// A w x h frame of one colour (0x00BBGGRR).
RgbImage Plain(int w, int h, std::uint32_t colour) {
  RgbImage image;
  image.width = w, image.height = h;
  // Appends the low byte first, as red, so 0x0000FF gives the bytes FF 00 00.
  for (int i = 0; i < w * h; ++i)
    image.rgb.insert(image.rgb.end(), {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)});
  return image;
}

TEST(GifAnimationCodec, WrittenFramesComeBackWithTheirColoursAndDelays) {
  const std::vector<RgbImage> frames = {Plain(6, 4, 0x0000FF), Plain(6, 4, 0x00FF00), Plain(6, 4, 0xFF0000)};
  // Multiples of 10 ms, the unit GIF stores, so they can come back exactly.
  const std::vector<int> delays = {100, 250, 40};
  Bytes gif;
  ASSERT_TRUE(EncodeGif(frames, delays, gif));
  GifAnimation played;
  ASSERT_TRUE(DecodeGifFrames(gif.data(), gif.size(), 32, played).ok());
  EXPECT_FALSE(played.moreFrames);
  EXPECT_EQ(played.delaysMs, delays);
  ASSERT_EQ(played.frames.size(), 3u);
  for (size_t f = 0; f < 3; ++f) EXPECT_EQ(played.frames[f].Pixel(5, 3), frames[f].Pixel(0, 0)) << f;
  // The first-frame decoder reads the same file.
  RgbImage first;
  ASSERT_TRUE(DecodeImage(gif.data(), gif.size(), first).ok());
  EXPECT_EQ(first.frameCount, 3);
  EXPECT_EQ(first.Pixel(0, 0), 0x0000FFu);
  // More than 256 colours fall into the colour cube, near their own.
  RgbImage rich = Plain(32, 32, 0);
  // Red repeats every 256 pixels while green rises every 4, so all 1024 pixels have different
  // colours, far more than one GIF palette holds.
  for (int i = 0; i < 32 * 32; ++i) rich.rgb[size_t(i) * 3] = std::uint8_t(i % 256), rich.rgb[size_t(i) * 3 + 1] = std::uint8_t(i / 4);
  ASSERT_TRUE(EncodeGif(std::span(&rich, 1), {}, gif));
  ASSERT_TRUE(DecodeGifFrames(gif.data(), gif.size(), 1, played).ok());
  EXPECT_LE(ChannelError(played.frames[0].Pixel(31, 31), rich.Pixel(31, 31)), 26);
}

// A GIF whose header declares the canvas, with no frame at all.
Bytes EmptyGif(int w, int h) {
  // Sizes are little-endian. The three zeros declare no colour table, and the semicolon is the
  // trailer that ends a GIF.
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8),
               0, 0, 0, ';'};
  return gif;
}

TEST(GifAnimationCodec, FramesPastTheReadOnesAreLeftAndBadFilesRefused) {
  struct Case {
    const char* what;
    int frames;
    int kept;
    int counted;  // by the first-frame decoder
  };
  // The limit of 32 passed to DecodeGifFrames bounds the frames kept, while the first-frame
  // decoder counts further, up to kMaxCountedGifFrames.
  for (const Case& c : {Case{"forty frames", 40, 32, 40}, Case{"ten thousand frames", 10000, 32, kMaxCountedGifFrames},
                      Case{"one frame", 1, 1, 1}}) {
    SCOPED_TRACE(c.what);
    std::vector<RgbImage> frames;
    for (int f = 0; f < c.frames; ++f) frames.push_back(Plain(1, 1, std::uint32_t(f % 200)));
    Bytes gif;
    ASSERT_TRUE(EncodeGif(frames, {}, gif));
    GifAnimation played;
    ASSERT_TRUE(DecodeGifFrames(gif.data(), gif.size(), 32, played).ok());
    EXPECT_EQ(played.moreFrames, c.frames > 32);
    ASSERT_EQ(int(played.frames.size()), c.kept);
    RgbImage first;
    ASSERT_TRUE(DecodeImage(gif.data(), gif.size(), first).ok());
    EXPECT_EQ(first.frameCount, c.counted);
    // Each frame's colour is its index modulo 200, so the last one kept shows that the first
    // frames were kept in order: with 32 kept it must be 31.
    EXPECT_EQ(played.frames.back().Pixel(0, 0), std::uint32_t((c.kept - 1) % 200));
  }
  struct Bad {
    const char* what;
    Bytes data;
    DecodeStatus status;
  };
  std::vector<RgbImage> some(3, Plain(20, 10, 0x123456));
  Bytes many;
  ASSERT_TRUE(EncodeGif(some, {}, many));
  // The huge canvas has no frame either, so its TooLarge status shows that the size is judged
  // before the missing frame. The PNG is a valid picture, yet this decoder accepts GIF alone.
  const Bad bad[] = {
      {"no frame", EmptyGif(10, 10), DecodeStatus::Corrupt},
      {"a 65535 x 65535 canvas", EmptyGif(65535, 65535), DecodeStatus::TooLarge},
      {"not a GIF", ReadData("picture.png"), DecodeStatus::UnknownFormat},
      {"cut short", Bytes(many.begin(), many.begin() + 40), DecodeStatus::Corrupt},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    GifAnimation played;
    EXPECT_EQ(DecodeGifFrames(b.data.data(), b.data.size(), 32, played).status, b.status);
    EXPECT_TRUE(played.frames.empty());
  }
}

}  // namespace
}  // namespace kv::imaging
