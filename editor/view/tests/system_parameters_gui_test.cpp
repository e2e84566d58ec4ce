// The system parameter sheet through the real frame and view, offscreen: opened by 系统参数
// and by the part dispatch's settings kind 71, its OK's checks in order, a change of the
// panel model fitting screens, windows and units (static texts' fonts included) to the new
// page, and the values read back after save and reopen and found in systemPara.dat.
#include <gtest/gtest.h>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "project/system_parameters.h"
#include "transfer/panel_models.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

using project::Tables;
using test::Editor;
namespace sp = project::sp;

// Checks the rules for font sizes and recipe counts by direct calls, then drives the settings
// sheet in an open two-page project. The sheet is modal, so each step on it runs in a callback
// that Run queues before the command opens the sheet. Results are read from the project's global
// tables, from the units on the canvas, from the file after a reopen and from the compiled bytes.
// Those stages build on each other in the last test, so their order matters.
TEST(SystemParameterRules, FontSizesAndRecipeLimits) {
  // Between two offered sizes the lower one is taken: 23 gives 21, 11 gives 10 and 47 gives 35.
  // Below the smallest, 6 is raised to 7, and 200 is cut to the largest, 128.
  const std::pair<int, int> snaps[] = {{23, 21}, {200, 128}, {11, 10}, {47, 35}, {6, 7}, {14, 14}};
  for (const auto& [size, want] : snaps) EXPECT_EQ(project::SnapFontSize(size), want) << size;
  // The index lookup does not snap: 15 is no offered size and gives 6, not the 5 of size 14, and 0
  // gives 6 as well.
  const std::pair<int, int> indexes[] = {{7, 0}, {128, 20}, {14, 5}, {16, 6}, {15, 6}, {0, 6}};
  for (const auto& [size, want] : indexes) EXPECT_EQ(project::FontSizeIndex(size), want) << size;
  struct Case {
    const char* name;
    int32_t dataType, from, to, want;
  };
  // Only the change from a large panel (0, 9) to a small one (5, 7) cuts the count. With 256 items
  // both limits come to the same size: 256 x 80 x 4 bytes and 256 x 160 x 2 bytes are each 81920.
  const Case recipes[] = {
      {"32-bit to a small panel", 1, 0, 7, 80},  {"16-bit to a small panel", 0, 9, 5, 160},
      {"between small panels", 1, 5, 7, 200},     {"to a large panel", 1, 7, 0, 200},
  };
  for (const Case& c : recipes) {
    project::RecipeTable r;
    r.itemCount = 256;
    // A wanted count of 200 therefore means that the table was left alone.
    r.recipeCount = 200;
    r.dataType = c.dataType;
    project::LimitRecipesForModel(r, c.from, c.to);
    EXPECT_EQ(r.recipeCount, c.want) << c.name;
  }
}

// Each test gets an editor of its own with a two-page project: page 0 fills the panel, and page 1
// is the one the sheet refuses as a start screen because it is a window.
class SystemParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    auto t = test::ExampleTables(2);
    t->system.panelModel = 0;  // 800 x 600
    // Stored sizes are one more than the pixels, 801 x 601 for 800 x 600; the scale factors later
    // are quotients of these stored sizes.
    t->system.screenWidth = 801;
    t->system.screenHeight = 601;
    t->system.startScreen = 0;
    for (int i = 0; i < 2; ++i) {
      t->screens[size_t(i)].width = i == 0 ? 801 : 401;
      t->screens[size_t(i)].height = i == 0 ? 601 : 301;
    }
    path_ = e_.files / "system.qvhmi";
    test::WriteProjectFile(path_, *t, 2);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  bool Run(const std::function<void()>& open, int pages, const std::function<void(ui::PropertySheet&)>& act) {
    return test::RunSettingsSheet(open, pages, act);
  }
  std::vector<std::string> MessagesSince(size_t first) const { return test::MessagesSince(e_, first); }
  // The unit gets no property list here; a test that needs one sets the description itself.
  vx::VxUnit* AddUnit(int sheet, int32_t id, double left, double top, double width, double height) {
    vx::VxDocument& doc = *e_.view->Canvas().Document();
    auto* unit = new vx::VxUnit(&doc);
    unit->put_Id(id);
    unit->put_Left(left);
    unit->put_Top(top);
    unit->put_Width(width);
    unit->put_Height(height);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a pointer.
    EXPECT_TRUE(doc.GetSheet(sheet)->AppendUnit(unit));
    return unit;
  }
  Editor e_;
  // Kept so that a test can open the same file again after saving and closing.
  std::string path_;
};

TEST_F(SystemParameters, OkRefusesInOrderAndStoresNothing) {
  const project::SystemSettings before = Tables().system;
  // One refusal: `set` spoils a single setting and `message` is the only text that may follow. An
  // `edit` of 0 means that no correction of an edit is checked.
  struct Case {
    const char* name;
    std::function<void(ui::Dialog&)> set;
    const char* message;
    int edit = 0;  // an edit the refusal sets, and its text afterwards
    const char* text = "";
  };
  const Case cases[] = {
      {"vertical on model 0", [](ui::Dialog& p) { p.SetItemSel(sp::kDisplayMode, 1); }, "该型号HMI不允许以垂直模式组态"},
      {"a window to start", [](ui::Dialog& p) { p.SetItemSel(sp::kStartScreen, 1); }, "启动画面不能是窗口!"},
      {"saver 61", [](ui::Dialog& p) { p.SetItemText(sp::kSaverMinutes, "61"); },
       "屏幕保护时间超出范围!\r\n\r\n建议设置在0 - 60之间.", sp::kSaverMinutes, "60"},
      {"saver -1", [](ui::Dialog& p) { p.SetItemText(sp::kSaverMinutes, "-1"); },
       "屏幕保护时间超出范围!\r\n\r\n建议设置在0 - 60之间.", sp::kSaverMinutes, "60"},
      {"saver abc", [](ui::Dialog& p) { p.SetItemText(sp::kSaverMinutes, "abc"); },
       "屏幕保护时间超出范围!\r\n\r\n建议设置在0 - 60之间.", sp::kSaverMinutes, "60"},
      {"blink 51", [](ui::Dialog& p) { p.SetItemText(sp::kBlink, "51"); }, "闪烁频率超出范围!\r\n\r\n建议设置在0 - 50之间.",
       sp::kBlink, "50"},
      {"a 9-digit password", [](ui::Dialog& p) { p.SetItemText(sp::kLevelPasswords[0], "123456789"); },
       "用户等级1密码输入错误!"},
      {"an empty password", [](ui::Dialog& p) { p.SetItemText(sp::kLevelPasswords[7], ""); }, "用户等级8密码输入错误!"},
      {"top password empty",
       [](ui::Dialog& p) {
         p.Click(sp::kTopLevelOn);
         p.SetItemText(sp::kTopLevelPassword, "");
       },
       "最高权限密码输入错误!"},
      {"upload password of 11",
       [](ui::Dialog& p) {
         // Eleven characters, one more than the message allows.
         p.Click(sp::kUploadOn);
         p.SetItemText(sp::kUploadPassword, "12345678901");
       },
       "上载密码最大长度为10!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the sheet opens, so that MessagesSince returns this case's messages alone.
    const size_t shown = e_.answers.messageBoxes().size();
    ASSERT_TRUE(Run([&] { e_.frame->RunCommand(kCmdSystemParameters); }, 1, [&](ui::PropertySheet& sheet) {
      EXPECT_EQ(sheet.Caption(), "触摸屏 —— 系统参数设置");
      ui::Dialog& page = *sheet.Page(0);
      // A second, valid change in each case: if OK stored settings before all checks had passed,
      // this one would show up in the comparison with `before`.
      page.CheckItem(sp::kRetainHistoryData, 1);  // stored on OK only
      c.set(page);
      sheet.Click(ui::kIdOk);
      // A refusal leaves the sheet open. RunSettingsSheet cancels it after this callback, so the
      // edit's text must be read here.
      EXPECT_TRUE(sheet.InModalLoop());
      if (c.edit != 0) {
        EXPECT_EQ(page.ItemText(c.edit), c.text);
      }
    }));
    EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{c.message});
    EXPECT_EQ(Tables().system, before);
  }
  // Accepted unchanged: no resize, no message, the pages as they were.
  const project::ScreenTable screens = Tables().screens;
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&] { e_.frame->RunCommand(kCmdSystemParameters); }, 1, [&](ui::PropertySheet& sheet) {
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_TRUE(MessagesSince(shown).empty());
  EXPECT_EQ(Tables().screens, screens);
  EXPECT_EQ(Tables().system, before);
}

TEST_F(SystemParameters, AnotherModelFitsPagesAndUnitsAndSurvivesReopen) {
  // This one fits the new page after scaling and is only scaled. The next reaches past the right
  // edge: 700 becomes 420.35 and its width 300 would become 180.15, ending at 600.5 on a page 481
  // wide.
  vx::VxUnit* rect = AddUnit(0, 1, 100, 300, 200, 200);
  vx::VxUnit* wide = AddUnit(0, 1, 700, 500, 300, 300);
  vx::VxUnit* text = AddUnit(0, 56, 0, 0, 80, 30);
  vx::VxUnit* damaged = AddUnit(0, 56, 100, 100, 80, 30);  // no property list: its font stays
  parts::PartPropertyImage lines;
  for (size_t i = 0; i < size_t(parts::PropertyLineCount(56)); ++i) lines[i] = "0";
  lines[5] = "10";  // size 24
  text->SetDescription(gbk::ToUtf16(parts::JoinPropertyList(lines, size_t(parts::PropertyLineCount(56)))));
  // The model box counts list positions, not model indexes, so both the selection and the expected
  // value go through this conversion.
  const int qm08 = transfer::ListPositionFromModelIndex(7);  // 480 x 272
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&] { e_.frame->RunCommand(kCmdSystemParameters); }, 1, [&](ui::PropertySheet& sheet) {
    ui::Dialog& page = *sheet.Page(0);
    EXPECT_EQ(page.ItemSel(sp::kModel), transfer::ListPositionFromModelIndex(0));
    EXPECT_EQ(page.ItemCount(sp::kStartScreen), 2);
    EXPECT_FALSE(page.IsItemVisible(sp::kCustomWidth));
    page.SetItemSel(sp::kModel, qm08);
    // The values set from here on are looked for again in the tables after the reopen, on the
    // sheet of kind 71 or in the compiled bytes.
    page.SetItemText(sp::kSaverMinutes, "0");
    page.SetItemText(sp::kBlink, "7");
    page.SetItemText(sp::kLevelPasswords[1], "00042");
    page.Click(sp::kSaverScreenOn);
    page.SetItemSel(sp::kSaverScreen, 0);
    page.Click(sp::kTopLevelOn);
    page.SetItemText(sp::kTopLevelPassword, "1234");
    page.Click(sp::kTopLevelUpload);
    page.Click(sp::kPowerFailSave);
    page.Click(sp::kRetainRegisters);
    page.Click(sp::kEnglishKeyboard);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{"HMI型号更改会导致画面大小发生变化,请重新调整画面图形!"});
  const project::SystemSettings& s = Tables().system;
  // About 0.6005 across and 0.4542 down, so a mix-up of the two directions shows in the results.
  const double sx = 481.0 / 801, sy = 273.0 / 601;
  EXPECT_EQ(s.panelModel, 7);
  EXPECT_EQ(s.screenWidth, 481);
  EXPECT_EQ(s.screenHeight, 273);
  EXPECT_EQ(Tables().screens[0].width, 481);
  EXPECT_EQ(Tables().screens[0].height, 273);
  // The exact results are 240.8 and 136.7; rounding would give 241 and 137. Units, unlike pages,
  // keep their fractions.
  EXPECT_EQ(Tables().screens[1].width, 240);   // 401 x 481 / 801, truncated
  EXPECT_EQ(Tables().screens[1].height, 136);  // 301 x 273 / 601
  double left = 0, top = 0, height = 0, width = 0;
  rect->get_Top(top);
  rect->get_Height(height);
  EXPECT_DOUBLE_EQ(top, 300 * sy);  // unrounded
  EXPECT_DOUBLE_EQ(height, 200 * sy);
  wide->get_Left(left);
  wide->get_Width(width);
  EXPECT_DOUBLE_EQ(left, 700 * sx);
  EXPECT_DOUBLE_EQ(width, 481 - 700 * sx);  // cut at the page's right edge
  parts::PartPropertyImage after;
  ASSERT_EQ(parts::ReadPartProperties(*text, after), parts::PartListRead::kRead);
  // The height factor would give 24 x 0.4542 = 10.9 and thus size 10, so this index shows that
  // fonts follow the width.
  EXPECT_EQ(after[5], "5");  // 24 x 0.6005 = 14.4: size 14
  // A part whose list cannot be read keeps its description but is still moved and scaled like the
  // others.
  EXPECT_EQ(parts::ReadPartProperties(*damaged, after), parts::PartListRead::kDamaged);
  damaged->get_Left(left);
  EXPECT_DOUBLE_EQ(left, 100 * sx);
  EXPECT_TRUE(e_.view->IsProjectModified());

  // Saved and closed first, so that the tables checked below come from the file and not from the
  // sheet.
  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(Tables().system.panelModel, 7);
  // Level passwords are stored as numbers, so "00042" comes back as 42 without its zeros; the
  // top-level password is text and lies in the access table.
  EXPECT_EQ(Tables().system.levelPasswords[1], 42);
  EXPECT_EQ(Tables().system.retainInternalRegisters, 1);
  EXPECT_EQ(Tables().system.englishKeyboard, 1);
  EXPECT_EQ(Tables().access.topLevelPassword, "1234");
  // Kind 71 shows the same page and the level passwords as stored, not to be edited there.
  ASSERT_TRUE(Run([&] { e_.frame->dialogs.partSheet(71); }, 2, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.Caption(), "触摸屏一般设置");
    ui::Dialog& passwords = *sheet.Page(1);
    EXPECT_EQ(passwords.ResourceId(), project::kPageLevelPasswords);
    EXPECT_EQ(passwords.ItemText(sp::kLevelPasswords[1]), "42");
    EXPECT_FALSE(passwords.IsItemEnabled(sp::kLevelPasswords[1]));
    EXPECT_EQ(sheet.Page(0)->ItemText(sp::kSaverMinutes), "0");
    EXPECT_EQ(sheet.Page(0)->ItemCheck(sp::kBacklightOn), 1);
  }));

  std::string error;
  // The page count must match the open project, and the bytes are worth comparing only when
  // `error` is empty.
  const auto bytes = test::CompiledSystemPara(2, &error);
  ASSERT_TRUE(error.empty()) << error;
  const auto& b = bytes;
  EXPECT_EQ(b[2], 0);   // start screen
  EXPECT_EQ(b[3], 0);   // saver minutes
  EXPECT_EQ(b[4], 7);   // blink
  EXPECT_EQ(b[124 + 3], 42);  // level 2's password
  EXPECT_EQ(b[250], 1);  // saver screen on
  EXPECT_EQ(b[495], 1);  // top-level password on
  EXPECT_EQ(b[496], 1);  // with upload
  // 1234 is 0x4D2, so the byte expected here is its low one, 0xD2 or 210.
  EXPECT_EQ(b[501], 1234 & 0xFF);
  EXPECT_EQ(b[662], 1);  // internal registers retained
  EXPECT_EQ(b[667], 1);  // English keyboard
}

}  // namespace
}  // namespace kv
