// The bit lamp's sheet through the real main frame and view: a lamp inserted with 53046 and
// double-clicked opens "位指示灯" with its general, label and visibility pages; the data
// class, the monitor address and the bit number reach their lines, and the state shown on
// OK is the state the part shows on the screen.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "engine/api/model.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/mark.h"
#include "page_sheet_support.h"
#include "project/link_records.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using L = CBitPilotLamp;

class BitLampPages : public ::testing::Test, public PageSheets {};

TEST_F(BitLampPages, DataClassAddressAndBitNumberReachTheirLines) {
  vx::VxUnit* lamp = Insert(53046);
  ASSERT_NE(lamp, nullptr);
  size_t seen = 0;
  std::vector<std::string> refused;
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.Caption(), "位指示灯");
    auto* general = PageOf<CBitPilotLamp>(sheet, 0);
    ASSERT_NE(general, nullptr);
    ASSERT_NE(PageOf<CMark>(sheet, 1), nullptr);
    ASSERT_NE(PageOf<VisibilityPage>(sheet, 2), nullptr);
    CBitPilotLamp& l = *general;
    l.SetItemText(L::kIdMonitorAddress, "LB3");
    // A new data class empties the monitor address.
    l.SetItemSel(L::kIdDataClass, 2);
    l.SendCommand(L::kIdDataClass, ui::Notify::SelChange);
    EXPECT_EQ(l.ItemCount(L::kIdBit), 32);
    l.SetItemSel(L::kIdDataClass, 1);
    l.SendCommand(L::kIdDataClass, ui::Notify::SelChange);
    EXPECT_EQ(l.ItemCount(L::kIdBit), 16);
    EXPECT_TRUE(l.IsItemVisible(L::kIdBit));
    EXPECT_EQ(l.ItemText(L::kIdMonitorAddress), "");
    seen = MessageCount();
    sheet.Click(ui::kIdOk);
    ASSERT_TRUE(sheet.InModalLoop());
    refused = MessagesFrom(seen);
    // A word of the bit's class is wanted now.
    l.SetItemText(L::kIdMonitorAddress, "LW3");
    l.SetItemSel(L::kIdBit, 5);
    l.Click(kIdState1);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(refused, std::vector<std::string>{"监视地址不能为空"});
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, lamp);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[18], "1");
  EXPECT_EQ(lines[19], "5");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 20, lines.begin() + 25),
            (std::vector<std::string>{"0", "100", "1", "LW", "3"}));
  EXPECT_EQ(lines[25], "1");
  for (size_t i = 56; i < 80; ++i) EXPECT_EQ(lines[i], "0") << i;
  EXPECT_EQ(Property(*placed, u"SHAPE1.Visible"), Property(*placed, u"true"));
  EXPECT_EQ(Property(*placed, u"SHAPE0.Visible"), Property(*placed, u"false"));

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(14, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 1);  // bit of a word
  EXPECT_EQ(record.record[2], 5);
}

TEST_F(BitLampPages, ABitLampWithoutABitListWritesMinusOne) {
  vx::VxUnit* lamp = Insert(53046);
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    CBitPilotLamp& l = *PageOf<CBitPilotLamp>(sheet, 0);
    EXPECT_FALSE(l.IsItemVisible(L::kIdBit));
    l.SetItemText(L::kIdMonitorAddress, "LB3");
    sheet.Click(ui::kIdOk);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[18], "0");
  EXPECT_EQ(lines[19], "-1");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 20, lines.begin() + 25),
            (std::vector<std::string>{"0", "100", "1", "LB", "3"}));
}

TEST_F(BitLampPages, TheLabelReachesTheLampsOwnTextProperties) {
  vx::VxUnit* lamp = Insert(53046);
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    CBitPilotLamp& l = *PageOf<CBitPilotLamp>(sheet, 0);
    CMark& m = *PageOf<CMark>(sheet, 1);
    l.Click(kIdState0);
    m.SetItemText(CMark::kIdText, "RUN");
    m.SetItemText(CMark::kIdMargin, "5");
    m.Click(CMark::kIdBold);
    m.Click(CMark::kIdStrike);
    vx::VxUnit& part = *l.Part();
    // The lamp's text border is the margin, and its style bits are font flags too.
    EXPECT_EQ(Property(part, u"SHAPE0.txt1.text"), u"RUN");
    EXPECT_EQ(Property(part, u"SHAPE0.txt1.border"), u"5");
    EXPECT_EQ(Property(part, u"SHAPE0.txt1.FontBold"), Property(part, u"true"));
    EXPECT_EQ(Property(part, u"SHAPE0.txt1.FontItalic"), Property(part, u"false"));
    EXPECT_EQ(Property(part, u"SHAPE0.txt1.fontstyle"), u"9");
    // Deleting state 1's picture keeps the shown state.
    m.SelectTab(3);
    ASSERT_EQ(m.PicturePreview(1).ActiveSheet()->UnitCount(), 1);
    m.Click(CMark::kIdDeletePicture);
    EXPECT_EQ(m.PicturePreview(1).ActiveSheet()->UnitCount(), 0);
    EXPECT_EQ(Property(*l.Part(), u"SHAPE1.PICTURE.width"), u"<none>");
    EXPECT_EQ(l.State(), 0);
    l.SetItemText(L::kIdMonitorAddress, "LB3");
    sheet.Click(ui::kIdOk);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[27], "RUN");
  EXPECT_EQ(lines[33], "5");
  EXPECT_EQ(lines[34], "9");
  EXPECT_EQ(lines[25], "0");
}

}  // namespace
}  // namespace kv::pages
