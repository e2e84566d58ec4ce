// Multi-copy through the real frame and view: 多重复制 (33035, Ctrl+D) on a selected part
// opens dialog 308 with its fixed defaults, fills the screen with the copies that fit and
// counts their addresses up through the RQmca module, once per copy in the chosen order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <QLineEdit>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/default_record.h"
#include "parts/property_path.h"
#include "platform/ui/modal_loop.h"
#include "tests/support/input_events.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/multi_copy.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using D = MultiCopyDialog;

class MultiCopy : public ::testing::Test {
 protected:
  MultiCopy() {
    test::WriteProjectFile(path_.string(), *test::ExampleTables(2), 2);
    e_.OpenWithCommand(path_.string());
    e_.view->Canvas().SetActiveSheetIndex(0);
    project::Tables().screens[0].width = 240;
    project::Tables().screens[0].height = 200;
  }
  vx::VxDocument& Doc() { return *e_.view->Canvas().Document(); }
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }
  void InstallCounting() {
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQmca.so", e_.program.path() / "RQmca.so",
                  fs::copy_options::overwrite_existing);
  }

  // A bit lamp at 0, 0 of 50 x 40 watching LB5, selected alone.
  vx::VxUnit* Lamp() {
    vx::VxUnit* u = vx::VxCreateUnit(Doc(), &Screen(), u"rect", 0, 0, 50, 40);
    u->put_Id(14);
    WatchLB5(*u);
    Screen().ClearSelection();
    Screen().Select(u);
    return u;
  }
  void WatchLB5(vx::VxUnit& u) {
    std::vector<std::string> lines;
    parts::SplitText(parts::BuildDefaultPartRecord(14, {&Screen()}), "\r\n", lines);
    lines[20] = "0";
    lines[23] = "LB";
    lines[24] = "5";
    std::string list;
    for (size_t i = 0; i + 1 < lines.size(); ++i) list += lines[i] + "\r\n";
    u.SetDescription(gbk::ToUtf16(list));
  }

  // Runs 多重复制 with the dialog answered by `answer`.
  void Run(const std::function<void(D&)>& answer) {
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<D*>(window);
      ASSERT_NE(dialog, nullptr);
      answer(*dialog);
      if (dialog->InModalLoop()) dialog->Click(ui::kIdCancel);
    });
    ASSERT_TRUE(e_.frame->Commands().Run(kCmdMultiCopy));
  }
  static void Settings(D& d, int xCount, int yCount, bool increment, int direction = 0, int step = 1) {
    d.SetItemInt(D::kIdXCount, xCount);
    d.SetItemInt(D::kIdYCount, yCount);
    if (increment) {
      d.Click(D::kIdIncrement);
      d.Click(direction == 0 ? D::kIdRight : D::kIdDown);
      d.SetItemInt(D::kIdStep, step);
    }
    d.Click(ui::kIdOk);
  }
  // The copies' watched numbers by their place.
  std::map<std::pair<int, int>, std::string> Numbers() {
    std::map<std::pair<int, int>, std::string> numbers;
    for (vx::VxUnit* u : Screen().Selection()) {
      double l = 0, t = 0;
      u->get_Left(l);
      u->get_Top(t);
      numbers[{int(t), int(l)}] = test::Lines(*u)[24];
    }
    return numbers;
  }

  test::Editor e_;
  const fs::path path_ = e_.files.path() / "copies.qvhmi";
};

TEST_F(MultiCopy, TheDialogStartsFromItsDefaultsAndRefusesEmptyFields) {
  EXPECT_EQ(e_.frame->Commands().Action(kCmdMultiCopy)->shortcut(), QKeySequence("Ctrl+D"));
  Lamp();
  MultiCopySettings& settings = e_.view->MultiCopySettingsForTesting();
  for (int round = 0; round < 2; ++round) {
    Run([&](D& d) {
      EXPECT_EQ(d.ItemInt(D::kIdXCount), 5);
      EXPECT_EQ(d.ItemInt(D::kIdXSpacing), 10);
      EXPECT_EQ(d.ItemInt(D::kIdYCount), 5);
      EXPECT_EQ(d.ItemInt(D::kIdYSpacing), 10);
      EXPECT_EQ(d.ItemCheck(D::kIdSpaced), 1);
      EXPECT_FALSE(d.ItemAs<QLineEdit>(D::kIdStep)->isVisibleTo(&d));
      // An emptied field keeps the dialog open on it; so does the hidden step.
      d.SetItemText(D::kIdYCount, "");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      EXPECT_EQ(d.FocusedItem(), D::kIdYCount);
      d.SetItemInt(D::kIdYCount, 5);
      d.SetItemText(D::kIdStep, "");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      d.SetItemText(D::kIdStep, "7");
      d.SetItemInt(D::kIdXSpacing, 3);
      d.Click(D::kIdOverlapped);
      d.SetItemInt(D::kIdXCount, 1);
      d.SetItemInt(D::kIdYCount, 1);
      d.Click(ui::kIdOk);
      EXPECT_FALSE(d.InModalLoop());
    });
    EXPECT_EQ(settings.type, 0);
    EXPECT_EQ(settings.xSpacing, 3);
    EXPECT_EQ(settings.incrementAddresses, 0);
    EXPECT_EQ(settings.incrementStep, 7);
  }
}

TEST_F(MultiCopy, SpacedCopiesFillTheScreenAndCountTheirAddresses) {
  InstallCounting();
  Lamp();
  Run([](D& d) { Settings(d, 5, 2, true, 0, 2); });
  // Spaced by 10: columns at 0, 60, 120, 180 (a fifth would end at 290), rows at 0 and 50.
  EXPECT_EQ(Numbers(), (std::map<std::pair<int, int>, std::string>{{{0, 0}, "5"},
                                                                    {{0, 60}, "7"},
                                                                    {{0, 120}, "9"},
                                                                    {{0, 180}, "11"},
                                                                    {{50, 0}, "13"},
                                                                    {{50, 60}, "15"},
                                                                    {{50, 120}, "17"},
                                                                    {{50, 180}, "19"}}));
  EXPECT_EQ(Screen().Selection().size(), 8u);
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{});
  // One undo takes the whole run back: the source stands alone again.
  Doc().Undo();
  int lamps = 0;
  for (int i = 0; i < Screen().UnitCount(); ++i) lamps += test::IdOf(*Screen().UnitAt(i)) == 14 ? 1 : 0;
  EXPECT_EQ(lamps, 1);
}

TEST_F(MultiCopy, DownwardCountingAndCopiesWithoutCounting) {
  InstallCounting();
  Lamp();
  Run([](D& d) { Settings(d, 2, 2, true, 1, 1); });
  // Down each column: (1, 0), (0, 1), (1, 1).
  EXPECT_EQ(Numbers(), (std::map<std::pair<int, int>, std::string>{
                           {{0, 0}, "5"}, {{50, 0}, "6"}, {{0, 60}, "7"}, {{50, 60}, "8"}}));
  // Without counting every copy keeps the source's lines as they are.
  Screen().ClearSelection();
  for (int i = Screen().UnitCount() - 1; i >= 0; --i)
    if (test::IdOf(*Screen().UnitAt(i)) == 14) Screen().DeleteUnit(Screen().UnitAt(i));
  const std::vector<std::string> source = test::Lines(*Lamp());
  Run([](D& d) { Settings(d, 3, 1, false); });
  ASSERT_EQ(Screen().Selection().size(), 3u);
  for (vx::VxUnit* u : Screen().Selection()) EXPECT_EQ(test::Lines(*u), source);
}

TEST_F(MultiCopy, WithoutTheCountingModuleItSaysSoOnce) {
  Lamp();
  Run([](D& d) { Settings(d, 3, 2, true); });
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{"[10013] 缺少文件，请重新安装软件！"});
  EXPECT_EQ(Screen().Selection().size(), 6u);
  for (const auto& [place, number] : Numbers()) EXPECT_EQ(number, "5");
}

TEST_F(MultiCopy, APartThatDoesNotFitStays) {
  vx::VxUnit* lamp = Lamp();
  lamp->put_Left(220);  // 220 + 50 passes the 240 of the screen
  const int before = Screen().UnitCount();
  Run([](D& d) { Settings(d, 2, 2, false); });
  EXPECT_EQ(Screen().UnitCount(), before);
  EXPECT_EQ(Screen().Selection(), std::vector<vx::VxUnit*>{lamp});
}

// A lamp placed from the toolbox is a part of its own state shapes: each copy, the first
// one too, must be that whole part at its own place, drawn and hit there, also once the
// project was saved and opened again.
TEST_F(MultiCopy, EveryCopyOfAPlacedLampIsWholeAtItsOwnPlace) {
  InstallCounting();
  fs::copy(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default", fs::copy_options::recursive);
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  e_.DropNextPart();
  e_.view->InsertPart(14);
  ASSERT_EQ(Screen().Selection().size(), 1u);
  vx::VxUnit* lamp = Screen().Selection().front();
  ASSERT_EQ(lamp->ClassId(), vx::kClassElement);
  lamp->MoveTo(20, 30);
  WatchLB5(*lamp);
  Run([](D& d) { Settings(d, 4, 1, true, 0, 1); });
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{});

  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    // 40 wide, spaced by 10: at 20, 70, 120 and 170 (a fifth would end past the 240).
    std::map<int, vx::VxUnit*> lamps;
    for (int i = 0; i < Screen().UnitCount(); ++i) {
      vx::VxUnit* u = Screen().UnitAt(i);
      double left = 0;
      u->get_Left(left);
      if (test::IdOf(*u) == 14) lamps[int(left)] = u;
    }
    ASSERT_EQ(lamps.size(), 4u);
    int number = 5, column = 0;
    for (const auto& [left, u] : lamps) {
      EXPECT_EQ(left, 20 + 50 * column++);
      EXPECT_EQ(test::Lines(*u)[24], std::to_string(number++));
      double top = 0;
      u->get_Top(top);
      EXPECT_EQ(top, 30);
      // Its state shapes stand in its frame, where it is drawn.
      auto* part = static_cast<vx::VxElement*>(u);
      ASSERT_GT(part->UnitCount(), 0);
      for (int i = 0; i < part->UnitCount(); ++i) {
        vx::VxRect r;
        part->UnitAt(i)->GetBounds(r);
        EXPECT_GE(r.left, left - 0.5) << i;
        EXPECT_LE(r.right, left + 40.5) << i;
        EXPECT_GE(r.top, 29.5) << i;
        EXPECT_LE(r.bottom, 70.5) << i;
      }
      // Nothing is left at the screen's corner; a click on its middle selects it alone.
      test::MouseClick(canvas, test::SheetToViewport(Doc(), 3, 3));
      EXPECT_TRUE(Screen().Selection().empty());
      test::MouseClick(canvas, test::SheetToViewport(Doc(), left + 20, 50));
      EXPECT_EQ(Screen().Selection(), std::vector<vx::VxUnit*>{u}) << "at " << left;
    }
  };
  check("after the copy");
  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_.string());
  e_.view->Canvas().SetActiveSheetIndex(0);
  canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  check("opened again");
}

}  // namespace
}  // namespace kv
