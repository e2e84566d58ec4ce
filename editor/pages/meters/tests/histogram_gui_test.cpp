// The bar and tank graph sheets through the real main frame and view: a bar graph inserted
// with 53053 (a tank graph from the toolbox's 53075) and double-clicked opens "柱状图" ("罐体图")
// with its general, range and visibility pages; OK writes the 77 lines and replaces the
// part, which reopens as it was set and compiles; the tank button swaps the outline for the
// one chosen in the tank style chooser.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include "engine/api/control.h"
#include "engine/api/model.h"
#include "galleries/tank_style_dialog.h"
#include "page_sheet_support.h"
#include "pages/meters/datainput_range.h"
#include "pages/meters/histogram.h"
#include "pages/meters/meter_pages.h"
#include "parts/property_path.h"
#include "platform/ui/modal_loop.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using H = CHistogram;
using R = CDatainputRange;

// Drives the three pages of a graph's sheet together and compares the part's stored lines with
// what was typed. Each test places a part, and EditBar opens its sheet, bundles the pages in this
// struct and runs the test's steps while the sheet is open. OK replaces the placed part, so the
// tests fetch it again with Placed() before reading its lines. The references hold only during the
// edit callback.
struct BarSheet {
  ui::PropertySheet& sheet;
  CHistogram& general;
  CDatainputRange& range;
  VisibilityPage& visibility;
};

class BarGraphPages : public ::testing::Test, public PageSheets {
 protected:
  // Runs before each test body, so the page types are registered and link 0 is set up before a
  // part is inserted or its sheet opened.
  BarGraphPages() {
    RegisterMeterPages();
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }

  bool EditBar(vx::VxUnit* unit, const std::function<void(BarSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CHistogram>(sheet, 0);
      auto* range = PageOf<CDatainputRange>(sheet, 1);
      auto* visibility = PageOf<VisibilityPage>(sheet, 2);
      // A failed assertion leaves only this lambda: the edit steps are skipped, and the test goes
      // on with whatever Edit returns.
      ASSERT_TRUE(general != nullptr && range != nullptr && visibility != nullptr);
      BarSheet s{sheet, *general, *range, *visibility};
      edit(s);
    });
  }
};

double Number(vx::VxUnit& unit, const std::string& path) { return parts::GetNumberByPath(unit, path); }

TEST_F(BarGraphPages, DirectionRangeAndLimitsAreWrittenReopenedAndCompiled) {
  vx::VxUnit* part = Insert(53053);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditBar(part, [&](BarSheet& s) {
    CHistogram& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "柱状图");
    EXPECT_FALSE(g.IsItemVisible(H::kIdTankStyle));
    EXPECT_TRUE(g.IsItemVisible(H::kIdDown));
    // A new range page: off, everything else hidden.
    EXPECT_FALSE(s.range.IsItemVisible(R::kIdLow));
    g.SetItemText(H::kIdAddress, "4x100");
    g.SetItemText(H::kIdMax, "1000");
    // Down: the bar fills the upper half of the area.
    g.Click(H::kIdDown);
    vx::VxUnit& bar = *g.Part();
    EXPECT_DOUBLE_EQ(Number(bar, "RECT_BANG.top"), Number(bar, "RECT_BACK.top"));
    EXPECT_DOUBLE_EQ(Number(bar, "RECT_BANG.height"), Number(bar, "RECT_BACK.height") / 2);
    // The last direction clicked is the one stored; the reopened sheet below expects the right
    // radio to be set.
    g.Click(H::kIdRight);
    EXPECT_DOUBLE_EQ(Number(bar, "RECT_BANG.width"), Number(bar, "RECT_BACK.width") / 2);
    g.SetItemSel(H::kIdPattern, 3);
    // The notice is sent by hand after the selection is set, as a user's choice would send it.
    g.SendCommand(H::kIdPattern, ui::Notify::SelChange);
    g.Click(H::kIdBipolar);
    EXPECT_TRUE(g.IsItemVisible(H::kIdMid));
    g.SetItemText(H::kIdMid, "500");
    s.range.Click(R::kIdShown);
    EXPECT_TRUE(s.range.IsItemVisible(R::kIdLow));
    EXPECT_FALSE(s.range.IsItemVisible(R::kIdLowKeypad));
    // Showing the range fills in "0" as the low limit, so the page does not start with an empty
    // field.
    EXPECT_EQ(s.range.ItemText(R::kIdLow), "0");
    s.range.SetItemText(R::kIdLow, "100");
    s.range.SetItemText(R::kIdHigh, "900");
    s.sheet.Click(ui::kIdOk);
    // Shows that OK was accepted: the sheet has left its modal loop.
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  // Only the addresses are compared. The old part has been replaced, so it must not be read from
  // here on.
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 28);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 77u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 12, lines.begin() + 17),
            (std::vector<std::string>{"1", "0", "1", "4x", "100"}));
  EXPECT_EQ(lines[17], "3");
  EXPECT_EQ(lines[20], "1");
  EXPECT_EQ(lines[21], "0");
  EXPECT_EQ(lines[22], "1000");
  EXPECT_EQ(lines[23], "500");
  EXPECT_EQ(lines[24], "1");
  EXPECT_EQ(lines[25], "0");
  EXPECT_EQ(lines[26], "100");
  EXPECT_EQ(lines[27], "900");
  EXPECT_EQ(lines[38], "255");
  EXPECT_EQ(lines[40], "65280");
  EXPECT_EQ(lines[42], "3");
  for (size_t i = 43; i < 77; ++i) EXPECT_EQ(lines[i], "0") << i;

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  // Opening the project again builds new units, so the part is looked up afresh and earlier
  // pointers are left alone.
  vx::VxUnit* reopened = Placed();
  EXPECT_EQ(Lines(*reopened), lines);
  ASSERT_TRUE(EditBar(reopened, [&](BarSheet& s) {
    EXPECT_EQ(s.general.ItemText(H::kIdAddress), "4x100");
    EXPECT_EQ(s.general.ItemText(H::kIdMid), "500");
    EXPECT_NE(s.general.ItemCheck(H::kIdRight), 0);
    EXPECT_EQ(s.range.ItemText(R::kIdHigh), "900");
    // OK without an edit has to write the same 77 lines, which catches a field that loads and
    // stores differently.
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed()), lines);

  AddressConverters converters;
  const compiler::EncodedPart record =
      compiler::EncodePart(28, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  // Only success is checked, not the record's content; on failure the encoder's own error is
  // printed.
  ASSERT_TRUE(record.Ok()) << record.error;
}

TEST_F(BarGraphPages, VariableLimitsTakeAddressesAndShowTheStoredOnes) {
  // The pairs override single lines of the new part: 24 and 25 switch the range on and make it
  // variable, 31 and 32 spell the low address LW10, 36 and 37 the high address LW20.
  vx::VxUnit* part = Insert(53053, {{24, "1"}, {25, "1"}, {28, "0"}, {29, "0"}, {30, "0"}, {31, "LW"}, {32, "10"},
                                    {33, "0"}, {34, "0"}, {35, "0"}, {36, "LW"}, {37, "20"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditBar(part, [&](BarSheet& s) {
    CDatainputRange& r = s.range;
    EXPECT_EQ(r.ItemText(R::kIdLow), "LW10");
    EXPECT_TRUE(r.IsItemVisible(R::kIdLowKeypad));
    // Constant again: the limits' texts; variable again: the stored addresses.
    r.Click(R::kIdVariable);
    EXPECT_EQ(r.ItemText(R::kIdLow), "0");
    EXPECT_FALSE(r.IsItemVisible(R::kIdLowKeypad));
    r.Click(R::kIdVariable);
    EXPECT_EQ(r.ItemText(R::kIdHigh), "LW20");
    // Typed after the last switch, because each click on the variable box refills the limit
    // fields.
    r.SetItemText(R::kIdHigh, "LW30");
    s.general.SetItemText(H::kIdAddress, "LW1");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 33, lines.begin() + 38),
            (std::vector<std::string>{"0", "100", "1", "LW", "30"}));
}

TEST_F(BarGraphPages, ChecksRunInOrderAndARefusalWritesNothing) {
  vx::VxUnit* part = Insert(53053);
  ASSERT_NE(part, nullptr);
  // Gives a case a valid watch address, so that the refusal it gets comes from the fault it sets
  // up itself.
  auto address = [](BarSheet& s) { s.general.SetItemText(H::kIdAddress, "LW1"); };
  auto shown = [](BarSheet& s, const char* low, const char* high) {
    // A new part starts with the range off, so one click turns it on; a second would turn it off
    // again.
    s.range.Click(R::kIdShown);
    s.range.SetItemText(R::kIdLow, low);
    s.range.SetItemText(R::kIdHigh, high);
  };
  const Refusal<BarSheet> cases[] = {
      {"empty minimum first", [&](BarSheet& s) { s.general.SetItemText(H::kIdMin, ""); },
       {"请输入一正确数给下列项目：\n\n最小值"}},
      {"minimum above maximum", [&](BarSheet& s) {
         address(s);
         s.general.SetItemText(H::kIdMin, "10");
         s.general.SetItemText(H::kIdMax, "5");
       },
       {"最小值大于最大值!"}},
      {"low limit above the high one", [&](BarSheet& s) { address(s); shown(s, "1000", "0"); }, {"低限值大于高限值!"}},
      {"empty low limit of a variable range",
       [&](BarSheet& s) {
         address(s);
         shown(s, "", "");
         // Both limits are empty here, yet one message is expected, for the low limit: the checks
         // stop at the first refusal.
         s.range.Click(R::kIdVariable);
       },
       {"请输入一正确数给下列项目：\n\n范围页面-低限值"}},
      {"empty mid value", [&](BarSheet& s) {
         address(s);
         // The mid value is left as it is on a new part, which is empty, so ticking the box is
         // enough to be refused.
         s.general.Click(H::kIdBipolar);
       },
       {"请给中心点输入一个数值!"}},
      {"mid value above the maximum", [&](BarSheet& s) {
         address(s);
         s.general.Click(H::kIdBipolar);
         s.general.SetItemText(H::kIdMid, "70000");
       },
       {"中心点值应该小于等于最大值"}},
      {"empty watch address", [&](BarSheet& s) { s.general.SetItemText(H::kIdAddress, ""); }, {"监视地址不能为空"}},
      {"high limit address", [&](BarSheet& s) {
         address(s);
         s.range.Click(R::kIdShown);
         // Clicked before the addresses are typed, since the switch would overwrite them. LW2
         // passes, so the refusal is about the high limit.
         s.range.Click(R::kIdVariable);
         s.range.SetItemText(R::kIdLow, "LW2");
         s.range.SetItemText(R::kIdHigh, "QQ");
       },
       {"高级页面-高限值地址输入有误，请重新输入!"}},
  };
  // One part serves all the cases, which works because a refused sheet leaves it in place and
  // unchanged.
  ExpectRefusals<BarSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(BarSheet&)>& e) { return EditBar(unit, e); }, cases);
}

TEST_F(BarGraphPages, TheTankButtonSwapsTheOutline) {
  vx::VxUnit* part = e_.PlaceFromToolbox(0, 53075, 20, 20, 60, 120);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(IdOf(*part), 29);
  ASSERT_TRUE(EditBar(part, [&](BarSheet& s) {
    CHistogram& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "罐体图");
    EXPECT_TRUE(g.Tank());
    EXPECT_TRUE(g.IsItemVisible(H::kIdTankStyle));
    EXPECT_FALSE(g.IsItemVisible(H::kIdBipolar));
    EXPECT_EQ(g.ItemText(H::kIdBackLabel), "水柱背景色：");
    // Cancelled: the part stays; chosen: outline 1 takes its place with the part's list.
    const std::u16string description = g.Part()->Description();
    // Queued before the click, because the click does not return until the chooser has closed.
    ui::QueueModalActionForTesting([](QWidget* window) {
      if (auto* chooser = dynamic_cast<TankStyleDialog*>(window)) chooser->EndDialog(ui::kIdCancel);
    });
    vx::VxUnit* before = g.Part();
    g.Click(H::kIdTankStyle);
    EXPECT_EQ(g.Part(), before);
    ui::QueueModalActionForTesting([](QWidget* window) {
      auto* chooser = dynamic_cast<TankStyleDialog*>(window);
      ASSERT_NE(chooser, nullptr);
      vx::VxSheet* outlines = chooser->Preview().ActiveSheet();
      outlines->ClearSelection();
      // The notice below carries no unit, so the chosen outline has to be selected first.
      outlines->Select(outlines->UnitAt(1));
      vx::VxOnHostNotification(chooser->Preview().Document(), vx::kNotifyDblClick, 0, nullptr);
    });
    g.Click(H::kIdTankStyle);
    // Asked for again because the choice replaces the unit; the earlier pointer served only for
    // the cancelled case.
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(g.Part()->Description(), description);
    EXPECT_EQ(IdOf(*g.Part()), 29);
    // Outline 1's bar is blue.
    EXPECT_EQ(int32_t(g.ItemColor(H::kIdBarBackColor)), 16711680);
    g.SetItemText(H::kIdAddress, "4x7");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 29);
  // The part was placed 120 high, and the new outline has to keep that height.
  EXPECT_DOUBLE_EQ(Bounds(*placed)[3], 120);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 77u);
  EXPECT_EQ(lines[19], "16711680");
  EXPECT_EQ(lines[20], "0");
  EXPECT_EQ(lines[16], "7");
}

}  // namespace
}  // namespace kv::pages
