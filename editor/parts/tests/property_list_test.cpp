// Property lists between a part unit and the image: byte-identical round trips, damaged
// lists, lines beyond the kind's, lone line ends, skipped units and refused lines.
#include "parts/property_list.h"

#include <gtest/gtest.h>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "platform/recording_dialog_service.h"

namespace kv::parts {
namespace {

class PropertyList : public ::testing::Test {
 protected:
  vx::VxUnit& Part(int32_t id, std::string_view gbkList) {
    auto* u = new vx::VxUnit(&doc_);
    u->StoreName(u"BB0001");
    u->put_Id(id);
    u->SetDescription(gbk::ToUtf16(gbkList));
    sheet_->AppendUnit(u);
    return *u;
  }
  static std::string List(size_t lines, std::string_view each = "x") {
    std::string s;
    for (size_t i = 0; i < lines; ++i) s += std::string(each) + std::to_string(i) + "\r\n";
    return s;
  }
  size_t Damaged() const { return dialogs_.messageBoxes().size(); }

  vx::VxDocument doc_{true};
  vx::VxSheet* sheet_ = doc_.AddSheet(u"main");
  RecordingDialogService dialogs_;
  PartPropertyImage image_;
};

TEST_F(PropertyList, ReadAndWriteBackAreByteIdentical) {
  // A bit button (100 lines) with Chinese lines, empty lines and lone line ends inside lines.
  std::string list = List(98, "\xD6\xD0");
  list += "\r\n";
  list += std::string("a\nb\rc") + "\r\n";
  vx::VxUnit& part = Part(1, list);
  const std::u16string stored = part.Description();
  ASSERT_EQ(ReadPartProperties(part, image_), PartListRead::kRead);
  EXPECT_EQ(image_[0], "\xD6\xD0" "0");
  EXPECT_EQ(image_[98], "");
  EXPECT_EQ(image_[99], "a\nb\rc");
  part.SetDescription(u"changed");
  EXPECT_EQ(WritePartProperties(part, image_).status, PartListWrite::kWritten);
  EXPECT_EQ(part.Description(), stored);
  EXPECT_TRUE(dialogs_.messageBoxes().empty());
}

TEST_F(PropertyList, DamagedLists) {
  // A last line without its line end is one line short.
  std::string unended = List(100);
  unended.resize(unended.size() - 2);
  for (const std::string& list : {std::string(), List(99), std::string("\r\n"), List(50, "\n"), unended}) {
    EXPECT_EQ(ReadPartProperties(Part(1, list), image_), PartListRead::kDamaged);
  }
  EXPECT_EQ(Damaged(), 0u);  // the reader shows nothing; its callers report
  EXPECT_EQ(ReadPartProperties(Part(1, unended + "\r\n"), image_), PartListRead::kRead);
  EXPECT_EQ(image_[99], "x99");
}

TEST_F(PropertyList, LinesBeyondTheKindAreDropped) {
  vx::VxUnit& part = Part(1, List(150));
  ASSERT_EQ(ReadPartProperties(part, image_), PartListRead::kRead);
  EXPECT_EQ(image_[99], "x99");
  EXPECT_EQ(image_[100], "");
  WritePartProperties(part, image_);
  EXPECT_EQ(part.Description(), gbk::ToUtf16(List(100)));
  // 671 lines on a 670-line kind, and codes outside the table.
  for (int32_t id : {7, -1, 100000, 0, 100}) {
    ASSERT_EQ(ReadPartProperties(Part(id, List(671)), image_), PartListRead::kRead) << id;
    EXPECT_EQ(image_[669], "x669");
    EXPECT_EQ(image_[670], "");
  }
  // A 1 MB list.
  std::string big = List(20) + std::string(1 << 20, 'y');
  ASSERT_EQ(ReadPartProperties(Part(5, big), image_), PartListRead::kRead);
  EXPECT_EQ(image_[19], "x19");
}

// No line of one part reaches the next: the image is emptied before every read.
TEST_F(PropertyList, ImageIsClearedBeforeEveryRead) {
  ReadPartProperties(Part(7, List(670)), image_);
  ASSERT_EQ(image_[600], "x600");
  ReadPartProperties(Part(5, List(20)), image_);
  EXPECT_EQ(image_[600], "");
  image_[650] = "stale";
  EXPECT_EQ(ReadPartProperties(Part(1000, List(3)), image_), PartListRead::kSkipped);
  EXPECT_EQ(image_[650], "");
}

TEST_F(PropertyList, UnitsThatAreNoParts) {
  for (int32_t id : {1000, 2000, 3000, 4999}) {
    EXPECT_EQ(ReadPartProperties(Part(id, ""), image_), PartListRead::kSkipped) << id;
  }
  EXPECT_TRUE(dialogs_.messageBoxes().empty());
  image_.fill("z");
  for (int32_t id : {1000, 3000, 4999}) {
    vx::VxUnit& u = Part(id, "keep");
    EXPECT_EQ(WritePartProperties(u, image_).status, PartListWrite::kSkipped);
    EXPECT_EQ(u.Description(), u"keep");
  }
  vx::VxUnit& group = Part(2000, "old");  // a group's list is written
  EXPECT_EQ(WritePartProperties(group, image_).status, PartListWrite::kWritten);
  EXPECT_EQ(group.Description().size(), 670u * 3);
  vx::VxUnit& other = Part(5000, "old");
  EXPECT_EQ(WritePartProperties(other, image_).status, PartListWrite::kWritten);
}

TEST_F(PropertyList, LinesThatAreNoGbkTextAreRefused) {
  vx::VxUnit& part = Part(5, List(20));
  ASSERT_EQ(ReadPartProperties(part, image_), PartListRead::kRead);
  image_[12] = "a\xFF";
  PartListWrite w = WritePartProperties(part, image_);
  EXPECT_EQ(w.status, PartListWrite::kRefused);
  EXPECT_EQ(w.line, 12);
  EXPECT_EQ(w.Text(), "BB0001: line 12 holds bytes that are no GBK text");
  EXPECT_EQ(part.Description(), gbk::ToUtf16(List(20)));  // the old list stays
  image_[12] = "ok";
  image_[25] = "\xFF";  // beyond the kind's lines: not written, so not refused
  EXPECT_EQ(WritePartProperties(part, image_).status, PartListWrite::kWritten);
}

TEST_F(PropertyList, SplitAndJoin) {
  EXPECT_EQ(SplitPropertyList("", 5, image_), 0u);
  EXPECT_EQ(SplitPropertyList("a\r\n\r\nb", 5, image_), 3u);
  EXPECT_EQ(image_[1], "");
  EXPECT_EQ(image_[2], "b");
  EXPECT_EQ(SplitPropertyList("a\r\nb\r\nc\r\n", 2, image_), 3u);
  EXPECT_EQ(image_[2], "");
  EXPECT_EQ(JoinPropertyList(image_, 2), "a\r\nb\r\n");
  EXPECT_EQ(JoinPropertyList(image_, 0), "");
  EXPECT_EQ(SplitPropertyList(std::string(10, '\n'), 700, image_), 1u);
  EXPECT_EQ(&PropertyImage(), &PropertyImage());
}

}  // namespace
}  // namespace kv::parts
