// The field coding shared by every project record: numbers with the sign inside their
// width, padded texts, refusals that name table, entry and field, and the readers by
// position and width.
#include "project/record_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kv::project {
namespace {

TEST(RecordCodec, Numbers) {
  struct Case {
    int64_t value;
    int width;
    const char* text;  // null: refused
  } cases[] = {
      {-5, 4, "-005"},         {-12, 10, "-000000012"}, {16777215, 8, "16777215"}, {0, 1, "0"},
      {9, 1, "9"},             {10, 1, nullptr},        {-1, 1, nullptr},          {100000000, 8, nullptr},
      {-9999999, 8, "-9999999"}, {-10000000, 8, nullptr},
      {std::numeric_limits<int32_t>::min(), 8, nullptr},
  };
  for (const Case& c : cases) {
    RecordWriter w("SystemSettings");
    w.Number("blinkTenths", c.value, c.width);
    ASSERT_EQ(w.text().size(), size_t(c.width)) << c.value;  // a refused field keeps its width
    if (c.text) {
      EXPECT_FALSE(w.error()) << c.value;
      EXPECT_EQ(w.text(), c.text);
      EXPECT_EQ(RecordReader(w.text()).Number(0, size_t(c.width)), c.value);
    } else {
      ASSERT_TRUE(w.error()) << c.value;
      EXPECT_EQ(w.error()->field, "blinkTenths");
    }
  }
}

TEST(RecordCodec, Texts) {
  RecordWriter w("ScreenTable");
  w.Entry(3);
  w.Text("title", "abc", 5);
  w.Text("title", "\xD6\xD0\xCE\xC4", 4);  // two characters, four bytes: exactly the width
  w.Text("title", "", 2);
  w.Blanks(3);
  EXPECT_FALSE(w.error());
  EXPECT_EQ(w.text(), "abc  \xD6\xD0\xCE\xC4     ");

  RecordWriter tooLong("ScreenTable");
  tooLong.Entry(3);
  tooLong.Text("pictureName", std::string(51, 'p'), 50);
  tooLong.Text("title", std::string(41, 't'), 40);  // only the first refusal is kept
  ASSERT_TRUE(tooLong.error());
  EXPECT_EQ(tooLong.error()->Text(), "ScreenTable entry 3, pictureName: 51 bytes, the field holds 50");
  EXPECT_EQ(tooLong.text().size(), 90u);

  // Width counts GBK bytes: three Chinese characters do not fit five.
  RecordWriter chinese("LinkSettings");
  chinese.Text("linkName", "\xD6\xD0\xCE\xC4\xD6\xD0", 5);
  ASSERT_TRUE(chinese.error());
  EXPECT_EQ(chinese.error()->Text(), "LinkSettings, linkName: 6 bytes, the field holds 5");

  for (const char* bad : {"a\xFF", "\xD6", "\xA2\xA0"}) {
    RecordWriter w2("AccessSettings");
    w2.Text("uploadPassword", bad, 10);
    ASSERT_TRUE(w2.error()) << bad;
    EXPECT_EQ(w2.error()->problem, "the text is no GBK text");
  }
}

TEST(RecordCodec, Readers) {
  const RecordReader r("0042  -7 0-12ab cd    \xD6\xD0xy");
  EXPECT_EQ(r.Number(0, 4), 42);
  EXPECT_EQ(r.Number(4, 4), -7);      // leading blanks skipped
  EXPECT_EQ(r.Number(9, 4), 0);       // a sign in an odd place
  EXPECT_EQ(r.Number(13, 2), 0);      // not a number
  EXPECT_EQ(r.Number(4, 2), 0);       // blank
  EXPECT_EQ(r.Number(100, 4), 0);     // past the end
  EXPECT_EQ(r.Text(13, 5), "ab cd");
  EXPECT_EQ(r.CutAtBlank(13, 5), "ab");
  EXPECT_EQ(r.Trimmed(13, 9), "ab cd");
  EXPECT_EQ(r.Trimmed(18, 4), " ");         // a field of blanks keeps one
  EXPECT_EQ(r.TrimmedToEmpty(18, 4), "");
  EXPECT_EQ(r.Trimmed(100, 4), "");         // an empty field stays empty
  EXPECT_EQ(r.Text(22, 100), "\xD6\xD0xy");  // shortened at the end
  // A two-byte character across the edge of a field belongs to neither side.
  EXPECT_EQ(r.Text(18, 5), "    ");
  EXPECT_EQ(r.Text(23, 3), "xy");
  EXPECT_EQ(r.Text(22, 2), "\xD6\xD0");
  EXPECT_EQ(RecordReader("").Text(0, 5), "");
  EXPECT_EQ(RecordReader("99999999999").Number(0, 11), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace kv::project
