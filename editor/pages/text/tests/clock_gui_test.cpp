// The time and date displays' sheets through the real main frame and view: a part inserted
// with 53054 or 53055 and double-clicked opens its one page; the format, font and alignment
// set by control id are written by OK, survive a save and a reopen and compile; Cancel
// leaves the part alone. The preview shows the PC's clock, so only the shape of its text is
// looked at.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "kept_through_save.h"
#include "page_sheet_support.h"
#include "pages/text/clock_show_page.h"
#include "pages/text/text_pages.h"
#include "project/link_records.h"

namespace kv::pages {
namespace {

using namespace test;
using C = ClockShowPage;

class ClockPages : public ::testing::Test, public PageSheets {
 protected:
  ClockPages() { RegisterTextPages(); }
};

TEST_F(ClockPages, FormatFontAndAlignmentAreWrittenSavedAndCompiled) {
  struct Kind {
    int command;
    int kind;
    const char* caption;
    int format;
    const char* shown;  // the preview's text in that format, every digit a 9
  };
  const Kind kinds[] = {
      {53054, 20, "时间显示", 1, "99:99:99"},
      {53055, 21, "日期显示", 8, "99-99-99"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.caption);
    vx::VxUnit* part = Insert(k.command, {{2, "77"}, {20, "5"}});
    ASSERT_NE(part, nullptr);
    const std::vector<std::string> before = Lines(*part);
    ASSERT_EQ(before.size(), 30u);
    // Cancel first: nothing reaches the part.
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      auto* g = PageOf<ClockShowPage>(sheet, 0);
      ASSERT_NE(g, nullptr);
      g->Click(C::kIdAlignRight);
      g->SetItemSel(C::kIdFormat, k.format);
      g->SendCommand(C::kIdFormat, ui::Notify::SelChange);
      sheet.Click(ui::kIdCancel);
    }));
    EXPECT_EQ(Lines(*Placed()), before);

    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      EXPECT_EQ(sheet.Caption(), k.caption);
      EXPECT_EQ(sheet.PageCount(), 1);
      auto* g = PageOf<ClockShowPage>(sheet, 0);
      ASSERT_NE(g, nullptr);
      ASSERT_NE(g->Part(), nullptr);
      g->SetItemSel(C::kIdFormat, k.format);
      g->SendCommand(C::kIdFormat, ui::Notify::SelChange);
      std::string shown = gbk::ToUtf8(gbk::FromUtf16(Property(*g->Part(), u"SHAPE0.txt1.text")));
      std::replace_if(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; }, '9');
      EXPECT_EQ(shown, k.shown);
      // The digital font stores 29 until a size is picked; the preview shows 32.
      g->SetItemSel(C::kIdFontKind, 1);
      g->SendCommand(C::kIdFontKind, ui::Notify::SelChange);
      EXPECT_EQ(g->Member(C::kFontPixels), 29);
      EXPECT_EQ(Property(*g->Part(), u"SHAPE0.txt1.FontSize"), u"32");
      g->SetItemSel(C::kIdFontSize, 2);
      g->SendCommand(C::kIdFontSize, ui::Notify::SelChange);
      EXPECT_EQ(g->Member(C::kFontPixels), 128);
      g->Click(C::kIdAlignLeft);
      EXPECT_EQ(Property(*g->Part(), u"SHAPE0.txt1.textalign"), u"4");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
    vx::VxUnit* placed = Placed();
    ASSERT_EQ(IdOf(*placed), k.kind);
    const std::vector<std::string> lines = Lines(*placed);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[1], before[1]);  // the sample text stays
    EXPECT_EQ(lines[2], "77");
    EXPECT_EQ(lines[3], "128");
    EXPECT_EQ(lines[5], std::to_string(k.format));
    EXPECT_EQ(lines[6], "2");
    EXPECT_EQ(lines[11], "0");
    EXPECT_EQ(lines[12], "1");
    for (size_t i = 13; i < 30; ++i) EXPECT_EQ(lines[i], "0") << i;

    ExpectKeptThroughSave(*this, k.kind, lines);

    AddressConverters converters;
    const compiler::EncodedPart record =
        compiler::EncodePart(k.kind, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
    ASSERT_TRUE(record.Ok()) << record.error;
    EXPECT_EQ(record.record[1], k.format);
    EXPECT_EQ(record.record[2], 2);  // the size's index
    EXPECT_EQ(record.record[3], 0);  // left
    EXPECT_EQ(record.record[7], 1);  // digital font
  }
}

TEST_F(ClockPages, TheClockIsShownInEachFormat) {
  std::tm at{};
  at.tm_year = 124;  // 2024
  at.tm_mon = 2;
  at.tm_mday = 5;
  at.tm_hour = 9;
  at.tm_min = 5;
  at.tm_sec = 7;
  parts::PartPropertyImage image;
  const CDateShow date(image);
  const CTimeShow time(image);
  const std::pair<int, const char*> dates[] = {{0, "05/03/24"}, {1, "03/05/24"}, {2, "24/03/05"}, {3, "05.03.24"},
                                               {4, "03.05.24"}, {5, "24.03.05"}, {6, "05-03-24"}, {7, "03-05-24"},
                                               {8, "24-03-05"}, {9, ""}};
  for (const auto& [format, text] : dates) EXPECT_EQ(date.FormatClock(format, at), text) << format;
  EXPECT_EQ(time.FormatClock(0, at), "09:05");
  EXPECT_EQ(time.FormatClock(1, at), "09:05:07");
  EXPECT_EQ(time.FormatClock(5, at), "09:05");
}

}  // namespace
}  // namespace kv::pages
