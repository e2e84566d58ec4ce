// The screen picture file, read back field by field by a reader of its own.
#include "pictures/screen_picture_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/byte_order.h"

namespace kv::compiler {
namespace {

// Tests the builder of the screen picture file and the function that names it. The layout tests
// build a file from byte patterns, pass it to ReadDirectory, which checks the header and the
// bounds of each entry, and then compare offsets, lengths and picture bytes with numbers worked
// out by hand. The last test looks only at whether the builder accepts or refuses its input.
struct Entry {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Reads the file as the panel does; fails the test on anything out of shape.
std::vector<Entry> ReadDirectory(const std::vector<uint8_t>& file) {
  std::vector<Entry> entries;
  if (file.size() < 8) {
    ADD_FAILURE() << "shorter than its header";
    return entries;
  }
  // A wrong mark is recorded but does not stop the reading, so the directory is still checked.
  EXPECT_EQ(ReadBe32(file.data()), 0xAABBCCDDu);
  const uint32_t count = ReadBe32(file.data() + 4);
  // The count is widened first, so that a huge one cannot wrap in 32 bits and pass as a short
  // directory.
  if (file.size() < 8 + 8 * size_t(count)) {
    ADD_FAILURE() << "directory cut short";
    return entries;
  }
  for (uint32_t i = 0; i < count; ++i) {
    Entry e{ReadBe32(file.data() + 8 + 8 * i), ReadBe32(file.data() + 12 + 8 * i)};
    EXPECT_EQ(e.offset % 4, 0u) << "picture " << i;
    // The sum is taken in 64 bits, since a wrapped 32-bit sum could look as if it lay inside the
    // file.
    EXPECT_LE(uint64_t(e.offset) + e.length, file.size()) << "picture " << i;
    entries.push_back(e);
  }
  return entries;
}

// Bytes count up from `first`, modulo 256, so a shifted or swapped picture shows in the
// comparison.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
  return b;
}

TEST(ScreenPictureFile, NameOfEachScreen) {
  EXPECT_EQ(ScreenPictureFileName(0), "0_Page.ypg");
  EXPECT_EQ(ScreenPictureFileName(64), "64_Page.ypg");
}

TEST(ScreenPictureFile, BackgroundAloneStartsAt16) {
  const auto background = Bytes(20, 1);
  std::vector<uint8_t> file;
  ASSERT_TRUE(BuildScreenPictureFile({&background}, file));
  const auto entries = ReadDirectory(file);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].offset, 16u);
  EXPECT_EQ(entries[0].length, 20u);
  // 8 header bytes, one 8-byte entry and 20 picture bytes; 20 is a multiple of 4, so no padding
  // follows.
  EXPECT_EQ(file.size(), 36u);
  EXPECT_TRUE(std::equal(background.begin(), background.end(), file.begin() + 16));
}

TEST(ScreenPictureFile, PicturesPaddedToFourAndEmptyEntriesKeepTheOffset) {
  // Lengths 4k .. 4k + 3 are followed by 0, 3, 2, 1 zero bytes; an empty picture takes
  // no room, so the entry after it repeats its offset.
  const auto p0 = Bytes(8, 0x10), p1 = Bytes(9, 0x20), p2 = Bytes(10, 0x30), empty = std::vector<uint8_t>{},
             p3 = Bytes(11, 0x40), p4 = Bytes(3, 0x50);
  std::vector<uint8_t> file;
  ASSERT_TRUE(BuildScreenPictureFile({&p0, &p1, &p2, &empty, &p3, &p4}, file));
  const auto entries = ReadDirectory(file);
  ASSERT_EQ(entries.size(), 6u);
  const uint32_t start = 8 + 8 * 6;
  // Offsets add length and padding: p1 at 64 ends at 73, and 3 zeros bring p2 to 76, which is
  // start + 20.
  const struct {
    uint32_t offset, length, padding;
  } expected[] = {{start, 8, 0}, {start + 8, 9, 3}, {start + 20, 10, 2}, {start + 32, 0, 0}, {start + 32, 11, 1},
                  {start + 44, 3, 1}};
  const std::vector<uint8_t>* pictures[] = {&p0, &p1, &p2, &empty, &p3, &p4};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].offset, expected[i].offset) << "picture " << i;
    EXPECT_EQ(entries[i].length, expected[i].length) << "picture " << i;
    EXPECT_TRUE(std::equal(pictures[i]->begin(), pictures[i]->end(), file.begin() + entries[i].offset)) << i;
    for (uint32_t k = 0; k < expected[i].padding; ++k)
      EXPECT_EQ(file[entries[i].offset + entries[i].length + k], 0) << "padding of picture " << i;
  }
  // The last picture is padded too: p4 ends at 103 and the file at 104.
  EXPECT_EQ(file.size(), start + 48u);
}

TEST(ScreenPictureFile, RefusesNoPicturesAndMoreThanTheDirectoryHolds) {
  const std::vector<uint8_t> one(4, 1);
  std::vector<uint8_t> file;
  EXPECT_FALSE(BuildScreenPictureFile({}, file));
  // One null pointer refuses the whole file, even beside a good picture.
  EXPECT_FALSE(BuildScreenPictureFile({&one, nullptr}, file));
  EXPECT_TRUE(BuildScreenPictureFile(std::vector<const std::vector<uint8_t>*>(kMaxScreenPictures, &one), file));
  // Holds the limit to at most 1279 pictures, as 8 + 8 * 1279 is 10240.
  EXPECT_LE(8 + 8 * size_t(kMaxScreenPictures), 10240u);
  EXPECT_FALSE(BuildScreenPictureFile(std::vector<const std::vector<uint8_t>*>(kMaxScreenPictures + 1, &one), file));
}

}  // namespace
}  // namespace kv::compiler
