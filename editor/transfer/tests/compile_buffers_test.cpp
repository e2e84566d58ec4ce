// The compiler's work buffers: sizes, zero fill, failures and repeated release.
#include "transfer/compile_buffers.h"

#include <gtest/gtest.h>

namespace kv::transfer {
namespace {

// Fixed figures for one set of inputs, so a change to any part of the size rule shows here.
TEST(CompileBuffers, SizesOfACompile) {
  const CompileBufferSizes s = CompileBufferSizesFor(1500, 1500, 100);
  EXPECT_EQ(s.pictureA, 4530000u);
  EXPECT_EQ(s.pictureB, 144003000u);
  EXPECT_EQ(s.pageImage, 3075000u);
}

// The number in the text tells which buffer failed. The limits are tested by size alone, with one
// case beyond each of two buffers.
TEST(CompileBuffers, AllocationFailuresNameTheBuffer) {
  struct Case {
    const char* name;
    int records, width, height;
    bool ok;
    std::string text;
  } cases[] = {
      {"small compile", 2, 10, 10, true, ""},
      {"picture B beyond the limit", 100, 5000, 5000, false, "[3] buff null."},
      {"page image beyond the limit", 1 << 20, 10, 10, false, "[4] buff null."},
      {"negative sizes give the fixed parts only", -5, -1, 10, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompileBuffers buffers;
    std::string text;
    EXPECT_EQ(buffers.Alloc(c.records, &text, c.width, c.height), c.ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(buffers.Ready(), c.ok);
    if (c.ok) {
      const uint64_t n = buffers.Sizes().pageImage;
      // Looks at every 997th byte, enough to sample the zero fill without reading the whole image.
      for (uint64_t i = 0; i < n; i += 997) ASSERT_EQ(buffers.pageImage()[i], 0);
    } else {
      EXPECT_NE(buffers.pictureA(), nullptr) << "buffers made before the failure stay";
    }
    // Also run after a failed Alloc, where the buffers made before the failure are still held and
    // have to be freed.
    EXPECT_TRUE(buffers.Release());
    EXPECT_TRUE(buffers.Release()) << "a second release frees nothing";
    EXPECT_EQ(buffers.pictureA(), nullptr);
    EXPECT_FALSE(buffers.Ready());
  }
}

}  // namespace
}  // namespace kv::transfer
