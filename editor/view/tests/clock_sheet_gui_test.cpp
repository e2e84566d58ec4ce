// The clock settings page through the real frame and view, offscreen: opened by 时钟设置,
// its tree item and a double-click on a clock part, the two directions shown as their
// boxes and start modes say, their addresses checked on OK, and the values read back after
// save and reopen and found in systemPara.dat.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "project/clock_page.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

using project::Tables;
using test::Editor;
namespace ck = project::ck;

// Fixture that gives each test a freshly written project, already opened by the open command. The
// tests drive the page through Run and then read what was stored from Tables(), which has to be
// asked again after a reopen.
class ClockSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here or in the frame state check below makes gtest skip the test body, so
    // the tests use e_.view without checking it again.
    ASSERT_NE(e_.view, nullptr);
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    test::CopyAddressLibraries(e_);
    auto t = test::ExampleTables(1);
    // Everything about the clock starts cleared, so a switch found at 1 later was set by the test
    // itself. Both directions then get 60 seconds and the four addresses get link 100, values that
    // the tests look for on the page and after OK.
    t->clock = {};
    t->clock.directions[0].clockIntervalSeconds = t->clock.directions[1].clockIntervalSeconds = 60;
    for (auto& a : t->clock.clockAddresses) a = {100, 0, 0, "", ""};
    path_ = e_.files / "clock.qvhmi";
    test::WriteProjectFile(path_, *t, 1);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  // The open callback brings the sheet up and act runs while it is in its modal loop, with page 0
  // already picked out. An act that returns without clicking OK counts as a cancel: the tables
  // keep their values.
  bool Run(const std::function<void()>& open, const std::function<void(ui::PropertySheet&, ui::Dialog&)>& act) {
    return test::RunSettingsSheet(open, 1, [&](ui::PropertySheet& sheet) { act(sheet, *sheet.Page(0)); });
  }
  std::vector<std::string> MessagesSince(size_t first) const { return test::MessagesSince(e_, first); }
  Editor e_;
  std::string path_;
};

// One long pass in which each stage needs the one before: two refused OKs, an accepted one, save
// and reopen, a cancelled edit, and last the compiled bytes of the values stored first.
TEST_F(ClockSheet, DirectionsAreCheckedAsTheirBoxesAndModesSayAndSurviveReopen) {
  // Cleared here so that the modified flag checked after the sheet can only come from the accepted
  // OK.
  e_.view->SetModified(false);
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&] { e_.frame->RunCommand(kCmdClock); }, [&](ui::PropertySheet& sheet, ui::Dialog& page) {
    EXPECT_EQ(sheet.Caption(), "触摸屏 —— 时钟设置");
    EXPECT_EQ(page.ResourceId(), project::kPageClock);
    EXPECT_EQ(page.ItemCheck(ck::kWriteToPlc), 0);
    EXPECT_FALSE(page.IsItemVisible(ck::kWriteAddress));
    EXPECT_FALSE(page.IsItemVisible(ck::kReadAddress));
    EXPECT_EQ(page.ItemText(ck::kWriteInterval), "60");
    EXPECT_EQ(page.ItemText(ck::kWriteAddress), "");
    page.Click(ck::kWriteToPlc);
    EXPECT_TRUE(page.IsItemVisible(ck::kWriteAddress));
    EXPECT_TRUE(page.IsItemVisible(ck::kWriteInterval));
    EXPECT_FALSE(page.IsItemVisible(ck::kWriteTrigger));  // timed
    // A refused OK leaves the sheet in its modal loop, so the same sheet can be corrected and
    // tried again below.
    sheet.Click(ui::kIdOk);  // an empty write address
    EXPECT_TRUE(sheet.InModalLoop());
    page.SetItemText(ck::kWriteAddress, "LW100");
    page.SetItemText(ck::kWriteInterval, "200");
    page.SetItemText(ck::kWriteTrigger, "nonsense");  // timed: not looked at
    page.Click(ck::kSyncWithPlc);
    page.Click(ck::kReadTriggered);
    EXPECT_TRUE(page.IsItemVisible(ck::kReadTrigger));
    EXPECT_FALSE(page.IsItemVisible(ck::kReadInterval));
    page.SetItemText(ck::kReadAddress, "LW200");
    page.SetItemText(ck::kReadTrigger, "LW5");  // a word for the trigger bit
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    page.SetItemText(ck::kReadTrigger, "LB5");
    page.Click(ck::kDownloadClock);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  // One message for each refused OK, in order. The nonsense in the write trigger adds none,
  // because that direction is timed.
  EXPECT_EQ(MessagesSince(shown), (std::vector<std::string>{"写入地址不能为空", "触发位地址输入有误，请重新输入!"}));
  const project::ClockSettings& clock = Tables().clock;
  // The switches are in the order write to PLC, sync with PLC, download clock; each box was
  // clicked once from 0.
  EXPECT_EQ(clock.clockSwitches, (std::array<int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(clock.directions[0].clockIntervalSeconds, 200);
  EXPECT_EQ(clock.directions[1].clockStartMode, 1);
  // The addresses go in pairs by direction: 0 and 1 are the write address and its trigger, 2 and 3
  // the read address and its trigger.
  EXPECT_EQ(clock.clockAddresses[0].number, "100");
  EXPECT_EQ(clock.clockAddresses[1].link, 100);  // the unchecked trigger stays as loaded
  EXPECT_EQ(clock.clockAddresses[3].type, "LB");
  EXPECT_TRUE(e_.view->IsProjectModified());

  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(Tables().clock.directions[0].clockIntervalSeconds, 200);
  EXPECT_EQ(Tables().clock.clockAddresses[2].number, "200");

  // The tree item opens the page with what was stored; Cancel keeps it.
  QTreeWidgetItem* root = e_.frame->ProjectTree()->topLevelItem(0);
  QTreeWidgetItem* item = nullptr;
  // The item sits two levels below the root, inside a group, so the groups' children are searched
  // by their text.
  for (int i = 0; root != nullptr && i < root->childCount(); ++i)
    for (int j = 0; j < root->child(i)->childCount(); ++j)
      if (root->child(i)->child(j)->text(0) == QStringLiteral("时钟设置")) item = root->child(i)->child(j);
  ASSERT_NE(item, nullptr);
  // The double-click handler takes no item, so the current one has to be set first.
  e_.frame->ProjectTree()->setCurrentItem(item);
  ASSERT_TRUE(Run([&] { e_.frame->OnProjectTreeDblClk(); }, [&](ui::PropertySheet&, ui::Dialog& page) {
    EXPECT_EQ(page.ItemText(ck::kReadTrigger), "LB5");
    EXPECT_EQ(page.ItemCheck(ck::kReadTriggered), 1);
    // This unticks the box, but no OK follows, so the stored switch must still be 1 below.
    page.Click(ck::kWriteToPlc);
  }));
  EXPECT_EQ(Tables().clock.clockSwitches[0], 1);

  std::string error;
  // The compile reports failure through error, which is checked before the bytes are indexed.
  // Bytes 88 to 90 hold the three switches in table order.
  const auto bytes = test::CompiledSystemPara(1, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(bytes[88], 1);
  EXPECT_EQ(bytes[89], 1);
  EXPECT_EQ(bytes[90], 1);
}

TEST_F(ClockSheet, AClockPartOpensThePage) {
  vx::VxDocument& doc = *e_.view->Canvas().Document();
  vx::VxSheet& screen = *e_.view->Canvas().ActiveSheet();
  auto* part = new vx::VxUnit(&doc);
  // The kind number makes this plain unit a clock part; its description then needs as many
  // property lines as that kind has.
  part->put_Id(73);
  parts::PartPropertyImage lines;
  const size_t count = size_t(parts::PropertyLineCount(73));
  for (size_t i = 0; i < count; ++i) lines[i] = "0";
  part->SetDescription(gbk::ToUtf16(parts::JoinPropertyList(lines, count)));
  ASSERT_TRUE(screen.AppendUnit(part));
  // The double-click handler is given no part, so the new one is made the only selected part
  // beforehand.
  screen.ClearSelection();
  screen.Select(part);
  ASSERT_TRUE(Run([&] { e_.view->OnPartDblClick(); }, [&](ui::PropertySheet& sheet, ui::Dialog& page) {
    // Opened from a part, the sheet has a shorter caption than from the command, but it is the
    // same page and it edits the same project settings.
    EXPECT_EQ(sheet.Caption(), "时钟设置");
    EXPECT_EQ(page.ResourceId(), project::kPageClock);
    page.Click(ck::kDownloadClock);
    sheet.Click(ui::kIdOk);
  }));
  EXPECT_EQ(Tables().clock.clockSwitches[2], 1);
}

}  // namespace
}  // namespace kv
