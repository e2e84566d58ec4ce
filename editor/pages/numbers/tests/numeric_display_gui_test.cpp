// The numeric display's sheet through the real main frame and view: a numeric display
// inserted with 53049 and double-clicked opens "数值显示" with its general, advanced and
// visibility pages; the pages are set by control id, OK writes the list and replaces the
// part, the list survives a save and a reopen and compiles to a record with the chosen
// type, digits, font size, alignment, address and limits.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "platform/ui/spin_button.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/numbers/datashow.h"
#include "pages/numbers/number_pages.h"
#include "pages/numbers/xp_property_page2.h"
#include "project/link_records.h"
#include "refusals.h"
#include "project/tables.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using D = CDataShow;
using A = CXPPropertyPage2;

// Exercises the numeric display's property sheet from insertion to the compiled record. Each test
// inserts a part, opens its sheet through EditDisplay, sets controls by id inside the callback and
// presses OK. It then reads the lines of the placed part, because the pages work on their own
// state until OK. DisplaySheet bundles the sheet with its three pages so that a callback can reach
// across them.
struct DisplaySheet {
  ui::PropertySheet& sheet;
  CDataShow& general;
  CXPPropertyPage2& advanced;
  VisibilityPage& visibility;
};

class NumericDisplayPages : public ::testing::Test, public PageSheets {
 protected:
  NumericDisplayPages() {
    RegisterNumberPages();
    // The first link talks Modbus, whose holding registers are 4x.
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }

  // Pages are found by position: general 0, advanced 1, visibility 2. A failed ASSERT inside the
  // lambda leaves only the lambda, so edit is then not run, and the failure is still recorded.
  bool EditDisplay(vx::VxUnit* unit, const std::function<void(DisplaySheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CDataShow>(sheet, 0);
      auto* advanced = PageOf<CXPPropertyPage2>(sheet, 1);
      auto* visibility = PageOf<VisibilityPage>(sheet, 2);
      ASSERT_TRUE(general != nullptr && advanced != nullptr && visibility != nullptr);
      DisplaySheet s{sheet, *general, *advanced, *visibility};
      edit(s);
    });
  }

  // Reads the text from the preview part inside the page, not from the placed part. The page must
  // already have its part, since the pointer is dereferenced.
  std::u16string PreviewText(CDataShow& page) { return Property(*page.Part(), u"SHAPE0.txt1.text"); }
};

// Follows one set of entries through four stages: preview, stored lines, saved project and
// compiled record. The same total of 5 and decimals of 2 are looked for at each stage, so a
// failure shows where the value was lost.
TEST_F(NumericDisplayPages, AddressAndDigitsAreWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53049);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditDisplay(part, [&](DisplaySheet& s) {
    CDataShow& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "数值显示");
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(PreviewText(g), u"8888");
    g.SetItemText(D::kIdMonitorAddress, "4x100");
    g.SetItemText(D::kIdTotal, "5");
    g.SetItemText(D::kIdDecimals, "2");
    // Five digits with two after the point: three eights, the point, two eights.
    EXPECT_EQ(PreviewText(g), u"888.88");
    g.SetItemSel(D::kIdFontSize, 2);
    // The selection is set by code, so the change notice is sent by hand to run the page's
    // handler.
    g.SendCommand(D::kIdFontSize, ui::Notify::SelChange);
    g.Click(D::kIdAlignRight);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  // OK puts a new unit in place of the old one. From here on part serves only for this pointer
  // comparison; everything else is read from placed.
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 16);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[11], "32");
  EXPECT_EQ(lines[12], "88888");
  EXPECT_EQ(lines[14], "0");
  EXPECT_EQ(lines[19], "4x");
  EXPECT_EQ(lines[20], "100");
  EXPECT_EQ(lines[21], "2");
  EXPECT_EQ(lines[22], "5");
  EXPECT_EQ(lines[23], "2");
  EXPECT_EQ(lines[49], "2");
  for (size_t i = 52; i < 70; ++i) EXPECT_EQ(lines[i], "0") << i;

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = Placed();
  ASSERT_EQ(IdOf(*reopened), 16);
  // The whole list is compared, so a line that the save or the load changes is caught even if no
  // other check names it.
  EXPECT_EQ(Lines(*reopened), lines);

  AddressConverters converters;
  // Compiles the lines as they were read from the part, under the same kind number 16 that IdOf
  // reported.
  const compiler::EncodedPart record =
      compiler::EncodePart(16, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[3], 2);  // font size index
  EXPECT_EQ(record.record[4], 5);
  EXPECT_EQ(record.record[5], 2);
  EXPECT_EQ(record.record[6], 2);  // right
}

// Each case makes entries that OK has to refuse and lists the exact messages expected. Some cases
// break two things at once, so that the message shown proves which check ran first.
TEST_F(NumericDisplayPages, ChecksRunInOrderAndARefusalWritesNothing) {
  vx::VxUnit* part = Insert(53049);
  ASSERT_NE(part, nullptr);
  auto monitor = [](DisplaySheet& s, const char* text) { s.general.SetItemText(D::kIdMonitorAddress, text); };
  // The box is ticked before the limits are typed. Ticking it runs OnRange, which reloads both
  // limit edits from the members and would overwrite texts entered earlier.
  auto range = [](DisplaySheet& s, const char* low, const char* high) {
    s.advanced.Click(A::kIdRangeDisplay);
    s.advanced.SetItemText(A::kIdLow, low);
    s.advanced.SetItemText(A::kIdHigh, high);
  };
  const Refusal<DisplaySheet> cases[] = {
      {"gain before the monitor address",
       [&](DisplaySheet& s) {
         // The monitor address is empty as well, yet only the gain is reported: the value checks
         // of the advanced page come before the address checks of the general page.
         monitor(s, "");
         s.advanced.Click(A::kIdScaling);
         s.advanced.SetItemText(A::kIdGain, "1.2.3");
       },
       {"请输入一正确数给下列项目，否则自动设置为0：\n\n增益"}},
      {"offset", [&](DisplaySheet& s) {
         monitor(s, "LW1");
         s.advanced.Click(A::kIdScaling);
         // A valid negative gain lets the check move on, so the message has to come from the
         // offset.
         s.advanced.SetItemText(A::kIdGain, "-2");
         s.advanced.SetItemText(A::kIdOffset, "abc");
       },
       {"请输入一正确数给下列项目，否则自动设置为0：\n\n偏移量"}},
      {"empty low limit", [&](DisplaySheet& s) { monitor(s, "LW1"); range(s, "", "10"); },
       {"请输入一正确数给下列项目：\n\n低限值"}},
      {"low above high", [&](DisplaySheet& s) { monitor(s, "LW1"); range(s, "100", "50"); }, {"最小值大于最大值!"}},
      {"empty monitor address", [&](DisplaySheet& s) { monitor(s, ""); }, {"监视地址不能为空"}},
      {"limit addresses after the monitor address",
       [&](DisplaySheet& s) {
         // A valid monitor address is needed here, or its own message would come before that of
         // the limit address.
         monitor(s, "LW1");
         s.advanced.Click(A::kIdRangeDisplay);
         s.advanced.Click(A::kIdVariableRange);
         // Cleared only after the variable box is ticked, because ticking writes the part's
         // address into this edit.
         s.advanced.SetItemText(A::kIdLow, "");
       },
       {"高级页面-低限值地址不能为空"}},
      {"visibility bit", [&](DisplaySheet& s) {
         monitor(s, "LW1");
         // Ticks the bit control without entering an address, which leaves the general and
         // advanced pages with nothing to refuse.
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       {"显现页面-受控位地址不能为空"}},
      {"total below the decimals last",
       [&](DisplaySheet& s) {
         monitor(s, "LW1");
         s.general.SetItemText(D::kIdDecimals, "3");
         s.general.SetItemText(D::kIdTotal, "2");
       },
       // The decimals are typed against the total of 4; the total then drops below them.
       {"总位数不能小于小数位数，请重新输入总位数!!", "小数位数不能大于总位数，请重新输入总数位数!! \n\n总位数"}},
  };
  ExpectRefusals<DisplaySheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(DisplaySheet&)>& e) { return EditDisplay(unit, e); }, cases);
}

// Walks one open sheet through a chain of type changes, so every step starts from what the step
// before left in the edits. The values set just before a change are chosen to be too large for the
// new type.
TEST_F(NumericDisplayPages, DigitsFollowTheDataAndDisplayType) {
  vx::VxUnit* part = Insert(53049);
  ASSERT_NE(part, nullptr);
  size_t seen = 0;
  std::vector<std::string> refused;
  ASSERT_TRUE(EditDisplay(part, [&](DisplaySheet& s) {
    CDataShow& g = s.general;
    g.SetItemText(D::kIdTotal, "4");
    g.SetItemText(D::kIdDecimals, "4");
    // With as many decimals as digits nothing stands before the point, not even a zero.
    EXPECT_EQ(PreviewText(g), u".8888");
    g.SetItemText(D::kIdDecimals, "0");
    g.SetItemText(D::kIdTotal, "5");
    EXPECT_EQ(PreviewText(g), u"88888");
    // Six digits are more than a 16-bit word shows.
    seen = MessageCount();
    g.SetItemText(D::kIdTotal, "6");
    refused = MessagesFrom(seen);
    // The refused total does not return to its earlier 5; the edit is set to 0.
    EXPECT_EQ(g.ItemText(D::kIdTotal), "0");
    // 32-bit BCD: no decimals, eight digits at most.
    g.SetItemText(D::kIdTotal, "3");
    g.SetItemText(D::kIdDecimals, "2");
    g.SetItemSel(D::kIdDataType, kNumericBcd32);
    g.SendCommand(D::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemText(D::kIdDecimals), "0");
    EXPECT_FALSE(g.IsItemEnabled(D::kIdDecimals));
    EXPECT_FALSE(g.IsItemEnabled(D::kIdDisplayType));
    EXPECT_EQ(g.ItemAs<ui::SpinButton>(D::kIdTotalSpin)->High(), 8);
    // The 32-bit signed range starts one above the least value.
    g.SetItemSel(D::kIdDataType, kNumericS32);
    g.SendCommand(D::kIdDataType, ui::Notify::SelChange);
    // The type change on the general page also rewrites the limits of the advanced page. Its edits
    // follow because variable limits are off.
    EXPECT_EQ(s.advanced.ItemText(A::kIdLow), "-2147483647");
    EXPECT_EQ(s.advanced.ItemText(A::kIdHigh), "2147483647");
    g.SetItemText(D::kIdTotal, "10");
    g.SetItemText(D::kIdDecimals, "6");
    const size_t quiet = MessageCount();
    g.SetItemSel(D::kIdDataType, kNumericU16);
    g.SendCommand(D::kIdDataType, ui::Notify::SelChange);
    // Decimals beyond the new type's digits go with the total, without a word.
    EXPECT_EQ(MessagesFrom(quiet), std::vector<std::string>{});
    EXPECT_EQ(g.ItemText(D::kIdDecimals), "0");
    // Ten digits with six decimals do not fit 16 bits, so the page falls back to a total of 4 and
    // no decimals.
    EXPECT_EQ(g.ItemText(D::kIdTotal), "4");
    EXPECT_EQ(g.ItemCount(D::kIdDisplayType), 3);
    // Hexadecimal shows no point.
    g.SetItemText(D::kIdDecimals, "1");
    g.SetItemSel(D::kIdDisplayType, 1);
    g.SendCommand(D::kIdDisplayType, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemText(D::kIdDecimals), "0");
    EXPECT_FALSE(g.IsItemEnabled(D::kIdDecimals));
    EXPECT_EQ(PreviewText(g), u"8888");
    // The digital font stores 29 until a size is picked; the preview shows 32.
    g.SetItemSel(D::kIdFontKind, 1);
    g.SendCommand(D::kIdFontKind, ui::Notify::SelChange);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.FontSize"), u"32");
    EXPECT_EQ(g.Member(D::kFontPixels), 29);
    EXPECT_EQ(g.ItemString(D::kIdFontSize, 2), "三号字体");
    g.SetItemText(D::kIdMonitorAddress, "LW7");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(refused, std::vector<std::string>{"请输入一个正确的总字数!"});
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 70u);
  // The stored size is the 29 seen in the member, not the 32 that the preview uses.
  EXPECT_EQ(lines[11], "29");
  EXPECT_EQ(lines[14], "0");
  EXPECT_EQ(lines[15], "1");
  EXPECT_EQ(lines[22], "4");
  EXPECT_EQ(lines[23], "0");
  EXPECT_EQ(lines[51], "1");
  // The limits belong to the last type chosen, unsigned 16-bit: 0 to 65535. They were set by the
  // type change, not typed, and the 32-bit values from the earlier step are gone.
  EXPECT_EQ(lines[29], "0");
  EXPECT_EQ(lines[30], "65535");
}

TEST_F(NumericDisplayPages, StoredLinesComeBackAndAStrangeFontKindIsTheNormalFont) {
  // Range display with variable limits at two words, scaling, and a font kind of 5.
  vx::VxUnit* part = Insert(53049, {{24, "1"}, {25, "1"}, {26, "1"}, {27, "1.5"}, {28, "-2"},
                                    {35, "0"}, {36, "100"}, {37, "1"}, {38, "LW"}, {39, "10"},
                                    {40, "0"}, {41, "100"}, {42, "1"}, {43, "LW"}, {44, "20"},
                                    {16, "0"}, {17, "100"}, {18, "1"}, {19, "LW"}, {20, "3"}, {51, "5"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditDisplay(part, [&](DisplaySheet& s) {
    CXPPropertyPage2& a = s.advanced;
    EXPECT_EQ(s.general.ItemText(D::kIdMonitorAddress), "LW3");
    EXPECT_EQ(s.general.ItemSel(D::kIdFontKind), 0);
    EXPECT_EQ(a.ItemText(A::kIdGain), "1.5");
    EXPECT_EQ(a.ItemText(A::kIdLow), "LW10");
    EXPECT_EQ(a.ItemText(A::kIdHigh), "LW20");
    EXPECT_TRUE(a.IsItemVisible(A::kIdLowKeypad));
    // Constant limits again: the edits show the values, the addresses go.
    a.Click(A::kIdVariableRange);
    EXPECT_EQ(a.ItemText(A::kIdLow), "0");
    EXPECT_FALSE(a.IsItemVisible(A::kIdLowKeypad));
    // Unticking emptied the slots but not the part's lines, so the address comes back from those
    // lines.
    a.Click(A::kIdVariableRange);
    EXPECT_EQ(a.ItemText(A::kIdLow), "LW10");
    // An odd number of clicks leaves the limits constant, so OK must store the box as off and the
    // addresses as empty.
    a.Click(A::kIdVariableRange);
    // Scaling off: whatever the gain holds is never read.
    a.SetItemText(A::kIdGain, "abc");
    // Unticked after the bad text is typed: CheckScale returns early, so abc is not refused and
    // the member keeps 1.5.
    a.Click(A::kIdScaling);
    EXPECT_FALSE(a.IsItemVisible(A::kIdGain));
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[24], "0");
  EXPECT_EQ(lines[26], "0");
  EXPECT_EQ(lines[27], "1.5");
  EXPECT_EQ(lines[28], "-2");
  // The unknown font kind 5 was shown as entry 0, and OK writes it back as 0.
  EXPECT_EQ(lines[51], "0");
  // Both limit addresses are emptied, each to three zeros and two empty texts. The monitor address
  // checked next has the same layout and must stay as it was.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 35, lines.begin() + 45),
            (std::vector<std::string>{"0", "0", "0", "", "", "0", "0", "0", "", ""}));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 16, lines.begin() + 21),
            (std::vector<std::string>{"0", "100", "1", "LW", "3"}));
}

}  // namespace
}  // namespace kv::pages
