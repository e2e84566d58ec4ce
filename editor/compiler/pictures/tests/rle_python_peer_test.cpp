// Pictures wider than the simulator decodes, decoded by an independent python3 decoder.
#include <gtest/gtest.h>

#include <random>

#include "common/byte_order.h"
#include "pictures/rle_picture.h"
#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

// Encodes seeded random pictures, passes them through files in a temporary folder to a python3
// script, and compares the raw pixels it writes with the originals. The script's status and the
// output size are checked before any pixel is read.
TEST(RlePythonDecoder, WidePicturesGiveTheirPixelsBack) {
  kv::test::TempDir dir("kv_rle_peer");
  std::mt19937 random(5);
  RleEncoder encoder;
  const struct {
    int width, height;
  } sizes[] = {{800, 480}, {1024, 3}, {481, 200}, {65535, 1}};
  for (const auto& size : sizes) {
    Picture565 p{size.width, size.height, {}};
    const size_t total = size_t(size.width) * size_t(size.height);
    while (p.pixels.size() < total) {
      // About one run in four may reach 40000 pixels, past the 32767 that one packet can hold, so
      // long runs have to be split.
      const size_t run = random() % 4 == 0 ? random() % 40000 + 1 : random() % 6 + 1;
      p.pixels.resize(std::min(total, p.pixels.size() + run), uint16_t(random() % 5 == 0 ? random() : random() % 2));
    }
    std::vector<uint8_t> file;
    ASSERT_EQ(encoder.Encode(p, file), RleStatus::Ok);
    kv::test::WriteFile(dir / "picture.jpg", file.data(), file.size());
    // A status that is never set fails the check below.
    int status = -1;
    kv::test::RunCommand("python3 " + kv::test::Quote(std::string(KV_TEST_DATA_DIR) + "/tests/rle_decode.py") + " " +
                             kv::test::Quote(dir / "picture.jpg") + " " + kv::test::Quote(dir / "pixels.raw"),
                         &status);
    ASSERT_EQ(status, 0) << size.width << " x " << size.height;
    const std::string raw = kv::test::ReadFile(dir / "pixels.raw");
    // Two bytes for each pixel; this keeps the loop's reads inside the string.
    ASSERT_EQ(raw.size(), total * 2);
    for (size_t i = 0; i < total; ++i)
      ASSERT_EQ(ReadLe16(reinterpret_cast<const uint8_t*>(raw.data()) + 2 * i), p.pixels[i]) << "pixel " << i;
  }
}

}  // namespace
}  // namespace kv::compiler
