// The kind table against the line counts and names the view relies on, for every code
// from -5 to 300.
#include "parts/part_kinds.h"

#include <gtest/gtest.h>

#include <set>

namespace kv::parts {
namespace {

// The line counts as the view's readers and writers take them.
int ExpectedLines(int code) {
  const struct {
    int lines;
    std::set<int> codes;
  } groups[] = {
      {100, {1, 30, 31, 77}}, {80, {2, 12, 14, 22}}, {70, {3, 4, 13, 16}},
      {20, {5, 25, 50, 51, 52, 53, 54, 55, 57, 59, 60, 61}}, {570, {6}}, {550, {15, 27}},
      {50, {17, 32, 34}}, {60, {19, 79, 82}}, {30, {20, 21, 33, 56, 58}}, {40, {23, 24, 81}},
      {260, {26}}, {77, {28, 29}}, {170, {78}}, {110, {80}},
  };
  for (const auto& g : groups)
    if (g.codes.count(code)) return g.lines;
  return 670;
}

TEST(PartKinds, LineCountsAndNamesOfEveryCode) {
  const std::set<int> outside = {8, 9, 10, 11, 18};
  for (int code = -5; code <= 300; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(PropertyLineCount(code), ExpectedLines(code));
    const PartKindInfo* k = FindPartKind(code);
    const bool inTable = code >= 1 && code <= 82 && !outside.count(code) && !(code >= 35 && code <= 49) &&
                         !(code >= 62 && code <= 76);
    ASSERT_EQ(k != nullptr, inTable);
    if (!k) {
      EXPECT_EQ(PartKindName(code), "图库控件");
      EXPECT_EQ(DefaultAddressFamily(code), AddressFamily::kNone);
      continue;
    }
    EXPECT_EQ(PartKindName(code), k->name);
    const bool shape = (code >= 50 && code <= 55) || (code >= 59 && code <= 61);
    EXPECT_EQ(k->defaultRecord, !shape);
  }
  EXPECT_EQ(PartKindName(29), "罐体图");
  EXPECT_EQ(PartKindName(1), "位按钮");
  EXPECT_EQ(PartKindName(53), "圆/椭圆");
  EXPECT_EQ(FindPartKind(34)->prefix, "HAD");
  EXPECT_EQ(FindPartKind(30)->prefix, FindPartKind(31)->prefix);
  EXPECT_TRUE(FindPartKind(5)->prefix.empty());
  EXPECT_TRUE(FindPartKind(79)->prefix.empty());
}

TEST(PartKinds, AddressFamilies) {
  const std::set<int> bits = {1, 14, 26, 31, 79};
  const std::set<int> words = {2, 6, 7, 12, 13, 15, 16, 17, 19, 23, 24, 27, 28, 29, 82};
  for (const PartKindInfo& k : kPartKinds) {
    SCOPED_TRACE(k.code);
    const AddressFamily expected = bits.count(k.code)    ? AddressFamily::kBit
                                   : words.count(k.code) ? AddressFamily::kWord
                                                         : AddressFamily::kNone;
    EXPECT_EQ(DefaultAddressFamily(k.code), expected);
    // A kind with a default address writes it into at least one block; the XY curve also
    // has blocks, filled with what kinds 1 and 2 give. The screen button has none.
    if (expected != AddressFamily::kNone) {
      EXPECT_GE(k.addressBlocks, 1);
    }
  }
  EXPECT_EQ(FindPartKind(3)->addressBlocks, 0);
  EXPECT_EQ(FindPartKind(30)->addressBlocks, 3);
  EXPECT_EQ(FindPartKind(6)->addressBlocks, 2);
}

}  // namespace
}  // namespace kv::parts
