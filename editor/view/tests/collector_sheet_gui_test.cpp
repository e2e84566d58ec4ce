// The history data collector's sheet through the real frame and view, offscreen: added and
// opened from the project tree's 历史数据 item, its general page's modes, clamps, memory
// figure and checks on OK, and the values read back after save and reopen; a collector unit
// on a screen opens the same pages.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "platform/ui/grid.h"
#include "project/collector_pages.h"
#include "settings_sheet_support.h"
#include "tests/support/input_events.h"

namespace kv {
namespace {

using project::Tables;
using test::Editor;
namespace hc = project::hc;

// Fixture that opens a project without a collector, so a test adds one by command, or opens a
// project file of its own over this one. The sheet has two pages: the general page is handed to
// the callbacks, and the items page is reached through sheet.Page(1).
class CollectorSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    test::CopyAddressLibraries(e_);
    auto t = test::ExampleTables(1);
    t->system.collectorCount = 0;
    path_ = e_.files / "collector.qvhmi";
    test::WriteProjectFile(path_, *t, 1);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  // Takes the action that opens the sheet, so the tree and a unit on the canvas share the same
  // checks. As no OK is implied, act must click it for anything to be stored.
  bool Run(const std::function<void()>& open, const std::function<void(ui::PropertySheet&, ui::Dialog&)>& act) {
    return test::RunSettingsSheet(open, 2, [&](ui::PropertySheet& sheet) { act(sheet, *sheet.Page(0)); });
  }
  // Gives the item only when the history node has exactly one child, so a missing collector and a
  // duplicated tree entry both come back as null. The tests call it again after each change
  // instead of keeping the pointer, since the tree may have been rebuilt.
  QTreeWidgetItem* CollectorItem() const {
    QTreeWidgetItem* node = e_.frame->HistoryNode();
    return node != nullptr && node->childCount() == 1 ? node->child(0) : nullptr;
  }
  // Returns false when there is no single collector item, which fails the caller's assertion
  // instead of passing null to the tree. The item is made current first because the double-click
  // handler takes no argument.
  bool OpenFromTree(const std::function<void(ui::PropertySheet&, ui::Dialog&)>& act) {
    QTreeWidgetItem* item = CollectorItem();
    if (item == nullptr) return false;
    e_.frame->ProjectTree()->setCurrentItem(item);
    return Run([&] { e_.frame->OnProjectTreeDblClk(); }, act);
  }
  Editor e_;
  std::string path_;
};

// Refused OKs are mixed with edits in one sheet, so this also shows that a refusal keeps what was
// typed. The stored values then go through save, reopen, a cancelled edit and the compile.
TEST_F(CollectorSheet, TheTreeOpensTheGeneralPageItsChecksRefuseAndItsValuesSurviveReopen) {
  ASSERT_TRUE(e_.frame->RunCommand(kCmdAddCollector));
  ASSERT_NE(CollectorItem(), nullptr);
  EXPECT_EQ(CollectorItem()->text(0), QStringLiteral("历史数据收集器0"));
  // A copy, not a reference: it is compared with the live tables after the refusals to show that
  // they wrote nothing.
  const project::HistoryCollector fresh = Tables().collector;
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(OpenFromTree([&](ui::PropertySheet& sheet, ui::Dialog& page) {
    EXPECT_EQ(sheet.Caption(), "历史数据");
    EXPECT_EQ(page.ResourceId(), project::kPageCollectorGeneral);
    EXPECT_EQ(page.ItemText(hc::kName), "历史数据收集器0");
    EXPECT_EQ(page.ItemText(hc::kMemory), "22");  // (2 + 20) x 1
    EXPECT_EQ(page.ItemCheck(hc::kTimed), 1);
    EXPECT_TRUE(page.IsItemVisible(hc::kInterval));
    EXPECT_FALSE(page.IsItemVisible(hc::kTrigger));
    EXPECT_FALSE(page.IsItemVisible(hc::kMinute));
    EXPECT_FALSE(page.IsItemVisible(hc::kNotifyAddress));
    sheet.Click(ui::kIdOk);  // a new collector has no read address yet
    EXPECT_TRUE(sheet.InModalLoop());
    test::TypeInto(page, hc::kReadAddress, "LW10");  // typed, as well as on the keypad
    EXPECT_EQ(page.ItemText(hc::kReadAddress), "LW10");
    // Lengths and intervals are clamped as soon as the text is set, without waiting for OK, so an
    // out-of-range number never reaches the checks there.
    page.SetItemText(hc::kLength, "40");  // past the 32 items
    EXPECT_EQ(page.ItemText(hc::kLength), "32");
    page.SetItemText(hc::kLength, "3");
    page.SetItemText(hc::kTotal, "100");
    // Three items of 2 bytes and 20 bytes more for each sample: (6 + 20) x 100 = 2600.
    EXPECT_EQ(page.ItemText(hc::kMemory), "2600");
    // The interval is held between 1 and 3600 seconds: 0 becomes 1 and 5000 becomes 3600.
    page.SetItemText(hc::kInterval, "0");
    EXPECT_EQ(page.ItemText(hc::kInterval), "1");
    page.SetItemText(hc::kInterval, "5000");
    EXPECT_EQ(page.ItemText(hc::kInterval), "3600");
    page.SetItemText(hc::kInterval, "7");
    page.Click(hc::kTriggered);
    EXPECT_TRUE(page.IsItemVisible(hc::kTrigger));
    EXPECT_FALSE(page.IsItemVisible(hc::kInterval));
    page.SetItemText(hc::kTrigger, "LW3");  // a word for the trigger bit
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    page.SetItemText(hc::kTrigger, "LB3");
    // The name is cut at the forbidden character, not just stripped of it: the 1 after the sign
    // goes too, and the shortened name stays in the box for the next OK.
    page.SetItemText(hc::kName, "温度<1");
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(page.ItemText(hc::kName), "温度");
    EXPECT_EQ(Tables().collector, fresh);  // nothing stored by a refused OK
    page.Click(hc::kNotify);
    EXPECT_TRUE(page.IsItemVisible(hc::kNotifyAddress));
    page.SetItemText(hc::kNotifyAddress, "LB4");
    page.Click(hc::kStopWhenFull);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  // Each of the three refused OKs gave one message, for the first read address, then the trigger,
  // then the name; the last OK gave none.
  EXPECT_EQ(test::MessagesSince(e_, shown),
            (std::vector<std::string>{"读取地址不能为空", "触发位地址输入有误，请重新输入!",
                                      "密码不能输入非法字符:小于号(<)和双引号(\") "}));
  const project::HistoryCollector& c = Tables().collector;
  EXPECT_EQ(gbk::ToUtf8(c.collectorName), "温度");
  EXPECT_EQ(c.sampleLength, 3);
  EXPECT_EQ(c.sampleTotal, 100);
  EXPECT_EQ(c.samplingMode, 1);
  // The interval is stored even though triggered mode hides its box, so 7 is kept for a later
  // switch back to timed.
  EXPECT_EQ(c.intervalSeconds, 7);
  EXPECT_EQ(c.stopWhenFull, 1);
  EXPECT_EQ(c.notifyWhenFull, 1);
  EXPECT_EQ(c.readAddress.number, "10");
  EXPECT_EQ(c.triggerBit.type, "LB");
  EXPECT_EQ(c.notifyBit.number, "4");
  ASSERT_NE(CollectorItem(), nullptr);
  // OK also renames the tree item, so the tree and the table show the same name.
  EXPECT_EQ(CollectorItem()->text(0), QStringLiteral("温度"));
  EXPECT_TRUE(e_.view->IsProjectModified());

  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(Tables().collector.sampleTotal, 100);
  // Reopened, the page shows what was stored; Cancel keeps it.
  ASSERT_TRUE(OpenFromTree([&](ui::PropertySheet&, ui::Dialog& page) {
    EXPECT_EQ(page.ItemText(hc::kName), "温度");
    EXPECT_EQ(page.ItemCheck(hc::kTriggered), 1);
    EXPECT_EQ(page.ItemText(hc::kTrigger), "LB3");
    EXPECT_EQ(page.ItemText(hc::kMemory), "2600");
    // Hourly mode brings up the minute box, but the sheet is left without OK, so the stored mode
    // stays 1, triggered.
    page.Click(hc::kHourly);
    EXPECT_TRUE(page.IsItemVisible(hc::kMinute));
  }));
  EXPECT_EQ(Tables().collector.samplingMode, 1);

  std::string error;
  const std::vector<uint8_t> bytes = test::CompiledHistoryFile(1, &error);
  ASSERT_TRUE(error.empty()) << error;
  // Guards the indexing below, which goes up to byte 30.
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(bytes[0], 3);    // sampling length
  EXPECT_EQ(bytes[4], 100);  // the count's low byte
  EXPECT_EQ(bytes[5], 1);    // triggered
  EXPECT_EQ(bytes[10], 1);   // stop when full
  EXPECT_EQ(bytes[30], 1);   // the collector exists
}

// A unit of the collector's kind on a screen, double-clicked, opens the collector's own pages
// under the screen's title "历史数据记录器"; they edit the project's collector as the tree's
// sheet does. Without a collector the pages open on the empty one and Cancel keeps it.
TEST_F(CollectorSheet, ACollectorUnitOnAScreenOpensTheCollectorsPages) {
  vx::VxDocument& doc = *e_.view->Canvas().Document();
  vx::VxSheet& screen = *e_.view->Canvas().ActiveSheet();
  vx::VxUnit* unit = vx::VxCreateUnit(doc, &screen, u"rect", 200, 120, 80, 40);
  ASSERT_NE(unit, nullptr);
  // Created as a plain rectangle and then given the collector's kind, which is what makes a double
  // click open these pages.
  unit->put_Id(kKindCollector);
  std::string lines;  // a kind without a record of its own has 670 lines
  for (int i = 0; i < parts::PropertyLineCount(kKindCollector); ++i) lines += "\r\n";
  // The lines are kept in a local so that the last check can compare the unit's description with
  // them after the edit.
  unit->SetDescription(gbk::ToUtf16(lines));
  QWidget* canvas = test::ShowCanvasWindow(doc);
  ASSERT_NE(canvas, nullptr);
  // The selection is cleared before each opening, so the double click has to find the unit by
  // itself. It lands on the centre: 200 + 80 / 2 = 240 and 120 + 40 / 2 = 140.
  const auto open = [&](const std::function<void(ui::PropertySheet&, ui::Dialog&)>& act) {
    screen.ClearSelection();
    return Run([&] { test::MouseDoubleClick(canvas, test::SheetToViewport(doc, 240, 140)); }, act);
  };

  // With no collector added yet, this copy of the empty record shows that the name typed without
  // OK is dropped.
  const project::HistoryCollector none = Tables().collector;
  ASSERT_TRUE(open([&](ui::PropertySheet& sheet, ui::Dialog& general) {
    EXPECT_EQ(sheet.Caption(), "历史数据记录器");
    EXPECT_EQ(general.ResourceId(), project::kPageCollectorGeneral);
    EXPECT_EQ(sheet.Page(1)->ResourceId(), project::kPageCollectorItems);
    general.SetItemText(hc::kName, "X");
  }));
  EXPECT_EQ(Tables().collector, none);

  ASSERT_TRUE(e_.frame->RunCommand(kCmdAddCollector));
  // Clears whatever the add command left in the flag, so the check at the end speaks for the
  // sheet's OK alone.
  e_.view->SetModified(false);
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(open([&](ui::PropertySheet& sheet, ui::Dialog& general) {
    EXPECT_EQ(sheet.Caption(), "历史数据记录器");
    EXPECT_EQ(general.ItemText(hc::kName), "历史数据收集器0");
    general.SetItemText(hc::kName, "炉温");
    general.SetItemText(hc::kReadAddress, "LW30");
    general.SetItemText(hc::kLength, "2");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(test::MessagesSince(e_, shown), std::vector<std::string>{});
  EXPECT_EQ(gbk::ToUtf8(Tables().collector.collectorName), "炉温");
  EXPECT_EQ(Tables().collector.sampleLength, 2);
  EXPECT_EQ(Tables().collector.readAddress.number, "30");
  ASSERT_NE(CollectorItem(), nullptr);
  EXPECT_EQ(CollectorItem()->text(0), QStringLiteral("炉温"));
  EXPECT_TRUE(e_.view->IsProjectModified());
  EXPECT_EQ(gbk::FromUtf16(unit->Description()), lines) << "the unit's own lines are left alone";
}

// A damaged project's collector: the compile names its sample past the 32 items; the tree's
// sheet shows every number within its spin's range and OK stores those, which compile.
TEST_F(CollectorSheet, ADamagedCollectorOpensWithinItsRangesAndIsRefusedByTheCompile) {
  // Every number set here except the notify switch lies outside what the page accepts. The read
  // address is filled in and notifying is off, so OK has no missing address to refuse and the test
  // sees the clamping alone.
  auto t = test::ExampleTables(1);
  t->system.collectorCount = 1;
  project::HistoryCollector& damaged = t->collector;
  damaged.sampleLength = 999;
  damaged.sampleTotal = 0;
  damaged.samplingMode = 7;
  damaged.intervalSeconds = 0;
  damaged.hourMinutes = 9999;
  damaged.notifyWhenFull = 0;
  damaged.fullLimitPercent = 500;
  damaged.readAddress = {0, 0, 0, "10", "LW"};
  const std::string path = e_.files / "damaged.qvhmi";
  test::WriteProjectFile(path, *t, 1);
  e_.OpenWithCommand(path);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  // Loading keeps the bad length as it is; it is the compile that refuses it and the page that
  // corrects it.
  ASSERT_EQ(Tables().collector.sampleLength, 999);

  std::string error;
  // Only the error matters here. It carries both the length found, 999, and the limit, 32.
  test::CompiledHistoryFile(1, &error);
  EXPECT_EQ(error, "HistoryFile.dat 历史数据收集器: 999个超过上限32个");

  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(OpenFromTree([&](ui::PropertySheet& sheet, ui::Dialog& page) {
    // The page shows the nearest end of each range: 999 gives 32, 0 gives 1, 9999 minutes give 255
    // and 500 percent gives 100.
    EXPECT_EQ(page.ItemText(hc::kLength), "32");
    EXPECT_EQ(page.ItemText(hc::kTotal), "1");
    EXPECT_EQ(page.ItemCheck(hc::kTimed), 1) << "an unknown mode shows as timed";
    EXPECT_EQ(page.ItemText(hc::kInterval), "1");
    EXPECT_EQ(page.ItemText(hc::kMinute), "255");
    EXPECT_EQ(page.ItemText(hc::kFullLimit), "100");
    auto* grid = sheet.Page(1)->ItemAs<ui::Grid>(hc::kItemGrid);
    ASSERT_NE(grid, nullptr);
    // One heading row and 32 items, so the grid follows the clamped length and not the stored 999.
    EXPECT_EQ(grid->Rows(), 33);
    // Nothing was edited, yet OK writes back the numbers as shown, which repairs the record. The
    // unknown mode 7 is stored as 0, timed.
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(test::MessagesSince(e_, shown), std::vector<std::string>{});
  const project::HistoryCollector& c = Tables().collector;
  EXPECT_EQ(c.sampleLength, 32);
  EXPECT_EQ(c.sampleTotal, 1);
  EXPECT_EQ(c.samplingMode, 0);
  EXPECT_EQ(c.intervalSeconds, 1);
  EXPECT_EQ(c.hourMinutes, 255);
  EXPECT_EQ(c.fullLimitPercent, 100);
  // The error string still holds the first compile's text on the way in, so this passes only if a
  // successful compile clears it.
  const std::vector<uint8_t> bytes = test::CompiledHistoryFile(1, &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(bytes[0], 32);
}

// Scales are kept as whole numbers with a count of decimals, so a typed value has to come back
// exactly, without floating-point rounding.
TEST(CollectorScaleText, DecimalFormsReadBackAsTyped) {
  struct Case {
    const char* text;
    // The value is mantissa / 10^decimals, with the sign in the mantissa: -0.25 is -25 with 2
    // decimals.
    int32_t mantissa, decimals;
  };
  const Case cases[] = {{"0.05", 5, 2}, {"-1.5", -15, 1}, {"-0.25", -25, 2}, {"12", 12, 0}};
  for (const Case& c : cases) {
    int32_t m = 0, d = 0;
    ASSERT_TRUE(project::CHistoryData2::ParseDecimal(c.text, &m, &d)) << c.text;
    EXPECT_EQ(std::pair(m, d), std::pair(c.mantissa, c.decimals)) << c.text;
    // The way back has to restore the zeros the mantissa lost: 5 with 2 decimals becomes 0.05, not
    // .5 or .05.
    EXPECT_EQ(project::CHistoryData2::DecimalForm(m, d), c.text);
  }
  int32_t m = 7, d = 0;
  // A second decimal point makes the text no number, and the parse reports this by its result.
  EXPECT_FALSE(project::CHistoryData2::ParseDecimal("1.2.3", &m, &d));
}

// The two pages work on one set of values: the general page's length sets the rows of the items
// page, and item types change the general page's memory figure. A single OK stores both.
TEST_F(CollectorSheet, ItemsTakeTheirTypesNamesAndScalesAndTheGeneralPageStoresThem) {
  ASSERT_TRUE(e_.frame->RunCommand(kCmdAddCollector));
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(OpenFromTree([&](ui::PropertySheet& sheet, ui::Dialog& general) {
    ui::Dialog& items = *sheet.Page(1);
    EXPECT_EQ(items.ResourceId(), project::kPageCollectorItems);
    general.SetItemText(hc::kReadAddress, "LW20");
    general.SetItemText(hc::kLength, "3");
    general.SetItemText(hc::kTotal, "100");
    // Setting the text does not move the focus, so the notice of leaving the box is sent by hand,
    // as it is for the gain and offset below.
    general.SendCommand(hc::kLength, ui::Notify::KillFocus);
    auto* grid = items.ItemAs<ui::Grid>(hc::kItemGrid);
    ASSERT_NE(grid, nullptr);
    // The heading row and three items. Grid row n is therefore item n - 1 in the stored channels.
    ASSERT_EQ(grid->Rows(), 4);
    grid->ClickCell(2, 1);
    EXPECT_EQ(items.ItemText(hc::kItemAddress), "LH1");
    // Choosing by code sends no change notice, so SelChange follows explicitly; the page reacts to
    // that.
    items.SetItemSel(hc::kItemDataType, 1);
    items.SendCommand(hc::kItemDataType, ui::Notify::SelChange);
    // Addresses count 16-bit words. The second item starts at LH1 and now takes two of them, which
    // pushes the third from LH2 to LH3.
    EXPECT_EQ(grid->TextMatrix(3, 0), "LH3");  // 16, 32, 16 bits
    // The items now take 2 + 4 + 2 = 8 bytes, so the figure is (8 + 20) x 100 = 2800.
    EXPECT_EQ(general.ItemText(hc::kMemory), "2800");
    items.SetItemText(hc::kItemName, "压力");
    EXPECT_EQ(grid->TextMatrix(2, 1), "压力");
    items.Click(hc::kItemScale);
    EXPECT_TRUE(items.IsItemVisible(hc::kItemGain));
    items.SetItemText(hc::kItemGain, "0.05");
    items.SendCommand(hc::kItemGain, ui::Notify::KillFocus);
    // Two points in a row are no decimal number, so the stored offset is expected to stay 0.
    items.SetItemText(hc::kItemOffset, "1..5");
    items.SendCommand(hc::kItemOffset, ui::Notify::KillFocus);
    grid->ClickCell(1, 1);
    items.SetItemSel(hc::kItemDisplayType, 2);  // octal, then a float
    items.SendCommand(hc::kItemDisplayType, ui::Notify::SelChange);
    // Octal does not go with a float, so the change of data type puts the display type back to 0.
    items.SetItemSel(hc::kItemDataType, 4);
    items.SendCommand(hc::kItemDataType, ui::Notify::SelChange);
    EXPECT_EQ(items.ItemSel(hc::kItemDisplayType), 0);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(test::MessagesSince(e_, shown), (std::vector<std::string>{"数据类别不匹配"}));
  const project::HistoryCollector& c = Tables().collector;
  EXPECT_EQ(c.channels[0].channelDataType, 4);
  EXPECT_EQ(c.channels[0].displayType, 0);
  EXPECT_EQ(gbk::ToUtf8(c.channels[1].channelName), "压力");
  EXPECT_EQ(c.channels[1].channelDataType, 1);
  EXPECT_EQ(c.channels[1].scaling, 1);
  // The gain typed as 0.05 is stored as 5 with 2 decimals.
  EXPECT_EQ(std::pair(c.channels[1].gain, c.channels[1].gainDecimals), std::pair(5, 2));
  EXPECT_EQ(c.channels[1].offset, 0);  // the refused offset kept its value
}

}  // namespace
}  // namespace kv
