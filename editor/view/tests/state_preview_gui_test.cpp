// The display states of parts in the real frame and view: the state combo filled for the
// selected part and picking its shown state, a pick changing the part's look and line, the
// ON and OFF commands, and the combo following a part replaced from its preview.
#include <gtest/gtest.h>

#include <QComboBox>

#include <filesystem>

#include "common/gbk.h"
#include "editor/frame/command_layout.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_path.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using test::Lines;

// Puts parts on the one screen of a fresh project, selects or picks, and then compares what the
// state combo, the frame's stateSimulation and singleSelection, the parts' property lines and
// their SHAPE units show. A test calls Insert first, then Select, since the combo follows the
// selection, and then Pick or a frame command. The helpers all work on the one editor e_, and
// gtest builds a new fixture for each test, so no parts carry over from one to the next.
class StatePreview : public ::testing::Test {
 protected:
  StatePreview() {
    // The editor under test has a program folder of its own, so the Default folder has to be there
    // before the first Insert.
    fs::copy(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default", fs::copy_options::recursive);
    const fs::path path = e_.files.path() / "states.qvhmi";
    test::WriteProjectFile(path.string(), *test::ExampleTables(1), 1);
    e_.OpenWithCommand(path.string());
  }
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }
  QComboBox& Combo() { return *e_.frame->StateCombo(); }
  // A part placed by its 插入 command, with line n set to value for each pair.
  vx::VxUnit* Insert(int command, std::vector<std::pair<size_t, std::string>> set = {}) {
    // The count before the command is also the index of the new part, because a new unit is
    // appended at the end. Null comes back when the command fails or does not add exactly one
    // unit.
    const int before = Screen().UnitCount();
    e_.DropNextPart();
    if (!e_.frame->Commands().Run(command) || Screen().UnitCount() != before + 1) return nullptr;
    vx::VxUnit* part = Screen().UnitAt(before);
    if (!set.empty()) {
      // The list is kept as one text, so changing a line means writing all of them back, each
      // ended by CR LF. Each n must be a line the part's list already has.
      std::vector<std::string> lines = Lines(*part);
      for (const auto& [n, v] : set) lines[n] = v;
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      part->SetDescription(gbk::ToUtf16(text));
    }
    return part;
  }
  void Select(vx::VxUnit* part) {
    // Clearing first makes this a replacement of the selection; null leaves nothing selected.
    // Screen().Select alone adds to it.
    Screen().ClearSelection();
    if (part != nullptr) Screen().Select(part);
  }
  // A path that finds no unit counts as not shown, so a false result alone does not prove that the
  // shape exists.
  static bool Shown(vx::VxUnit& part, const char* path) {
    vx::VxUnit* u = parts::FindUnitByPath(part, path);
    return u != nullptr && u->IsVisible();
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 0; i < Combo().count(); ++i) items.push_back(Combo().itemText(i).toStdString());
    return items;
  }
  // A pick in the combo as the user makes it.
  void Pick(int index) {
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand, after the index is in place for slots that read the combo.
    Combo().setCurrentIndex(index);
    emit Combo().activated(index);
  }

  test::Editor e_;
};

TEST_F(StatePreview, TheComboListsTheSelectedPartsStatesAndPicksTheShownOne) {
  vx::VxUnit* button = Insert(53042, {{56, "1"}});
  vx::VxUnit* lamp = Insert(53047, {{522, "3"}, {524, "2"}});
  vx::VxUnit* scale = Insert(53053);  // a bar graph has no states
  ASSERT_TRUE(button && lamp && scale);
  Select(button);
  EXPECT_EQ(Items(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Combo().currentIndex(), 1);
  EXPECT_EQ(e_.frame->stateSimulation, 1) << "a bit part's shown state is the preview's";
  EXPECT_EQ(e_.frame->singleSelection, 1);
  Select(lamp);
  EXPECT_EQ(Items(), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Combo().currentIndex(), 2);
  Select(scale);
  EXPECT_EQ(Items(), (std::vector<std::string>{"0", "1", "2"})) << "items kept";
  EXPECT_EQ(Combo().currentIndex(), 0);
  // Added without clearing, so the bar graph and the lamp are both selected and singleSelection
  // drops to 0.
  Screen().Select(lamp);
  EXPECT_EQ(e_.frame->singleSelection, 0);
}

TEST_F(StatePreview, APickShowsTheStateAndKeepsItInThePartsList) {
  vx::VxUnit* button = Insert(53042);
  vx::VxUnit* lamp = Insert(53046);
  vx::VxUnit* multi = Insert(53047, {{522, "3"}});
  ASSERT_TRUE(button && lamp && multi);
  Select(lamp);
  Pick(1);
  EXPECT_EQ(Lines(*lamp)[25], "1");
  EXPECT_EQ(e_.frame->stateSimulation, 1);
  for (vx::VxUnit* bit : {button, lamp}) {
    EXPECT_FALSE(Shown(*bit, "SHAPE0")) << "every bit part of the screen turns ON";
    EXPECT_TRUE(Shown(*bit, "SHAPE1"));
  }
  Select(multi);
  Pick(2);
  EXPECT_EQ(Lines(*multi)[524], "2");
  EXPECT_TRUE(Shown(*multi, "SHAPE2"));
  EXPECT_FALSE(Shown(*multi, "SHAPE0"));
  EXPECT_FALSE(Shown(*multi, "SHAPE1"));
}

TEST_F(StatePreview, OnAndOffSwitchEveryBitPartOfTheScreen) {
  vx::VxUnit* button = Insert(53042);
  vx::VxUnit* lamp = Insert(53046);
  ASSERT_TRUE(button && lamp);
  Select(button);
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdStateOn));
  EXPECT_EQ(e_.frame->stateSimulation, 1);
  EXPECT_EQ(Combo().currentIndex(), 1);
  for (vx::VxUnit* bit : {button, lamp}) EXPECT_TRUE(Shown(*bit, "SHAPE1") && !Shown(*bit, "SHAPE0"));
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdStateOff));
  EXPECT_EQ(e_.frame->stateSimulation, 0);
  EXPECT_EQ(Combo().currentIndex(), 0);
  for (vx::VxUnit* bit : {button, lamp}) EXPECT_TRUE(Shown(*bit, "SHAPE0") && !Shown(*bit, "SHAPE1"));
}

TEST_F(StatePreview, APartReplacedFromItsPreviewPicksItsShownState) {
  vx::VxUnit* lamp = Insert(53046, {{25, "0"}});
  ASSERT_NE(lamp, nullptr);
  Select(lamp);
  Combo().setCurrentIndex(1);
  vx::VxControl preview;
  preview.Design(u"");
  // Queued before the double-click, as the action runs while the part's sheet is modal. It takes
  // the selection into the preview, ends the sheet and then puts the preview on the screen.
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    e_.view->CopySelectionToPreview(preview);
    sheet->Click(kv::ui::kIdCancel);
    e_.view->CopyPreviewToScreen(preview);
  });
  e_.view->OnPartDblClick();
  EXPECT_NE(Screen().UnitAt(Screen().UnitCount() - 1), lamp) << "replaced";
  EXPECT_EQ(Combo().currentIndex(), 0);
}

TEST_F(StatePreview, ACountLineOutOfRangeGivesTheNearestCountItsKindOffers) {
  struct Case {
    int command;
    size_t line;
    const char* value;
    int items;
  } cases[] = {{53047, 522, "40", 32}, {53047, 522, "-3", 2}, {53047, 522, "abc", 2},
               {53070, 15, "200", 128}, {53070, 15, "-3", 1}, {53070, 15, "abc", 1}};
  for (const Case& c : cases) {
    vx::VxUnit* part = Insert(c.command, {{c.line, c.value}});
    ASSERT_NE(part, nullptr);
    Select(part);
    EXPECT_EQ(Combo().count(), c.items) << c.command << " " << c.value;
  }
}

TEST_F(StatePreview, OnAndOffKeepTheModifiedMark) {
  ASSERT_NE(Insert(53042), nullptr);
  // Cleared after the insertion, so that a mark found at the end could only come from the two
  // commands.
  e_.view->SetModified(false);
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdStateOn));
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdStateOff));
  EXPECT_FALSE(e_.view->IsProjectModified());
}

}  // namespace
}  // namespace kv
