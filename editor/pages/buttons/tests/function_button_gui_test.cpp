// The function button's sheet through the real main frame and view: a function button
// inserted with 53045 and double-clicked opens "功能按钮"; its general page is set by control
// id, OK writes the 70 lines and replaces the part, the list survives a save and a reopen
// and compiles to a record with the chosen function. Stored lines the page does not expect
// come back as the page reads them; a refused address or a cancel writes nothing.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "page_sheet_support.h"
#include "pages/buttons/functionbutton.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark_word.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using F = CFunctionButton;

// Fixture for the function button's tests. It fixes the general page's type for OkOn and
// translates function codes into list rows.
class FunctionButtonPage : public ::testing::Test, public PageSheets {
 protected:
  // The macro table is shared project state, and one of the tests fills it. Emptying it here keeps
  // those macros from showing up in the tests that follow.
  ~FunctionButtonPage() override { project::Tables().macros = {}; }

  // Hides the base's OkOn, hence the qualified call. Pass false for closes when the OK is expected
  // to be refused and the sheet to stay open.
  bool OkOn(vx::VxUnit* part, const std::function<void(ui::PropertySheet&, F&)>& edit, bool closes = true) {
    return PageSheets::OkOn<F>(part, edit, closes);
  }
  // Rows and codes differ because codes 23 and 25 have no entry: code 22 is row 22, code 24 is row
  // 23 and code 33 is row 31. A code without an entry gives -1, which is also the list's value for
  // no selection.
  static int RowOf(int code) {
    for (size_t i = 0; i < F::kPanelFunctions.size(); ++i)
      if (F::kPanelFunctions[i].code == code) return int(i);
    return -1;
  }
};

TEST_F(FunctionButtonPage, RunsTheChosenFunctionWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53045);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(OkOn(part, [&](ui::PropertySheet& sheet, F& g) {
    EXPECT_EQ(sheet.Caption(), "功能按钮");
    ASSERT_EQ(sheet.PageCount(), 4);
    EXPECT_NE(PageOf<CMark_Word>(sheet, 1), nullptr);
    EXPECT_NE(PageOf<CHighpage>(sheet, 2), nullptr);
    EXPECT_NE(PageOf<VisibilityPage>(sheet, 3), nullptr);
    ASSERT_NE(g.Part(), nullptr);
    double width = 0;
    g.Part()->get_Width(width);
    EXPECT_EQ(width, 82);
    // The panel's functions in the list's order, codes 23 and 25 left out.
    ASSERT_EQ(g.ItemCount(F::kIdFunction), 32);
    EXPECT_EQ(g.ItemString(F::kIdFunction, 0), "关背景灯");
    EXPECT_EQ(g.ItemString(F::kIdFunction, 23), "配方读取&保存");
    EXPECT_EQ(g.ItemString(F::kIdFunction, 31), "历史数据上翻页");
    // Code 32 stands in row 30. The selection alone does not notify the page, so the change notice
    // is sent after it.
    g.SetItemSel(F::kIdFunction, RowOf(32));
    g.SendCommand(F::kIdFunction, ui::Notify::SelChange);
    g.SetItemColor(F::kIdBackColor, 0x00FF00);
    g.SetItemColor(F::kIdPatternColor, 0x0000FF);
    // The colours are read from the preview part next, so the events they raised have to run
    // first.
    QCoreApplication::processEvents();
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.rc2.backColor"), u"65280");
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.rc2.frontColor"), u"255");
    g.SetItemSel(F::kIdPattern, 3);
    g.SendCommand(F::kIdPattern, ui::Notify::SelChange);
    PageOf<CMark_Word>(sheet, 1)->SetItemText(CMark_Word::kIdText, "下翻");
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 4);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 70u);
  // The page takes the label as UTF-8 text, while the stored line is GBK, so the expected text is
  // converted.
  EXPECT_EQ(lines[27], gbk::FromUtf8("下翻"));
  EXPECT_EQ(lines[42], "255");
  EXPECT_EQ(lines[43], "65280");
  EXPECT_EQ(lines[44], "3");
  // The function's code is stored, not its row: 32 here, where the row would be 30.
  EXPECT_EQ(lines[45], "32");
  EXPECT_EQ(lines[46], "0");
  for (size_t i = 48; i < 70; ++i) EXPECT_EQ(lines[i], "0") << i;

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  ASSERT_EQ(IdOf(*Placed()), 4);
  EXPECT_EQ(Lines(*Placed()), lines);
  // Opens the reopened part just to read the controls, which shows that code 32 is turned back
  // into its row.
  ASSERT_TRUE(Edit(Placed(), [&](ui::PropertySheet& sheet) {
    F& g = *PageOf<F>(sheet, 0);
    EXPECT_EQ(g.ItemSel(F::kIdFunction), RowOf(32));
    EXPECT_EQ(g.ItemSel(F::kIdPattern), 3);
    EXPECT_EQ(PageOf<CMark_Word>(sheet, 1)->ItemText(CMark_Word::kIdText), "下翻");
  }));

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(4, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[0], 4);
}

// Opens parts with odd stored lines, presses OK without an edit and looks at what is written back.
TEST_F(FunctionButtonPage, StoredLinesThePageDoesNotExpect) {
  const struct {
    const char* name;
    // Pairs of a line number and its text: stored is put into the new part's list, written is what
    // those lines must hold after OK.
    std::vector<std::pair<size_t, std::string>> stored;
    std::vector<std::pair<size_t, std::string>> written;
    int row;  // the function list's selection on opening
  } cases[] = {
      {"a code of no entry", {{45, "23"}}, {{45, "-1"}}, -1},
      {"no number for the function", {{45, "x"}}, {{45, "0"}}, 0},
      {"the last code", {{45, "33"}}, {{45, "33"}}, 31},
      {"macro kept while not used", {{46, "0"}, {47, "6"}}, {{46, "0"}, {47, "6"}}, 0},
      {"no number in a colour", {{41, "red"}}, {{41, "0"}}, 0},
      {"reserved lines", {{48, "5"}, {69, "x"}}, {{48, "0"}, {69, "0"}}, 0},
  };
  // Code 23 has no row, so nothing is selected and -1 goes back. Text that is no number, such as x
  // or red, reads as 0, which for the function means the first row. A macro line of 6 survives
  // although the macro is not in use, and reserved lines are reset to 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx::VxUnit* part = Insert(53045, c.stored);
    ASSERT_NE(part, nullptr);
    const size_t seen = MessageCount();
    // The callback changes nothing, so any line that differs afterwards was changed by the page's
    // own reading and writing.
    ASSERT_TRUE(OkOn(part, [&](ui::PropertySheet&, F& g) { EXPECT_EQ(g.ItemSel(F::kIdFunction), c.row); }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*Placed());
    for (const auto& [line, text] : c.written) EXPECT_EQ(lines[line], text) << "line " << line;
  }
}

// Tries a refused OK and then an accepted one on the same part. The second opening also shows
// whether the first left anything behind.
TEST_F(FunctionButtonPage, MacroListAndRefusedAddress) {
  project::MacroTable& macros = project::Tables().macros;
  // Two entries are counted and the list has two rows. The numbers 3 and 7 are chosen unlike the
  // rows 0 and 1, so the two cannot be mixed up below.
  macros.compiledCount = 2;
  macros.entries[0].number = 3;
  macros.entries[0].name = "Pump";
  macros.entries[1].number = 7;
  macros.entries[1].name = "Fan";
  vx::VxUnit* part = Insert(53045);
  ASSERT_NE(part, nullptr);
  const std::u16string before = part->Description();
  size_t seen = MessageCount();
  // A notify bit that is no address keeps the sheet open with nothing written.
  ASSERT_TRUE(OkOn(
      part,
      [&](ui::PropertySheet& sheet, F& g) {
        // A valid change on the general page goes along with the bad notify bit, so the refusal
        // has something to hold back.
        g.Click(F::kIdUseMacro);
        CHighpage& high = *PageOf<CHighpage>(sheet, 2);
        high.Click(CHighpage::kIdNotify);
        high.SetItemText(CHighpage::kIdNotifyBit, "QQ");
      },
      false));
  EXPECT_EQ(MessagesFrom(seen).size(), 1u);
  EXPECT_EQ(part->Description(), before);
  seen = MessageCount();
  ASSERT_TRUE(OkOn(part, [&](ui::PropertySheet&, F& g) {
    // The box ticked in the refused sheet has not stuck: the macro list is hidden again until the
    // click.
    EXPECT_FALSE(g.IsItemVisible(F::kIdMacro));
    g.Click(F::kIdUseMacro);
    EXPECT_TRUE(g.IsItemVisible(F::kIdMacro));
    ASSERT_EQ(g.ItemCount(F::kIdMacro), 2);
    EXPECT_EQ(g.ItemString(F::kIdMacro, 1), "Fan (ID : 7)");
    EXPECT_EQ(g.ItemSel(F::kIdMacro), 0);
    g.SetItemSel(F::kIdMacro, 1);
  }));
  EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[46], "1");
  EXPECT_EQ(lines[47], "1");
}

// Swaps the button's outline after the label and border colour were set, and checks that both pass
// to the new unit and from there to the screen.
TEST_F(FunctionButtonPage, AnOutlineFromTheGalleryKeepsTheLabel) {
  vx::VxUnit* part = Insert(53045);
  ASSERT_NE(part, nullptr);
  TemplateGallery gallery(e_.program.path(), 4);
  ASSERT_TRUE(gallery.Loaded());
  // Set before the click, so the gallery counts as confirmed and not cancelled.
  gallery.answer = true;
  ASSERT_TRUE(OkOn(part, [&](ui::PropertySheet& sheet, F& g) {
    PageOf<CMark_Word>(sheet, 1)->SetItemText(CMark_Word::kIdText, "报警");
    g.SetItemColor(F::kIdBorderColor, 0x00FF00);
    QCoreApplication::processEvents();
    vx::VxUnit* before = g.Part();
    g.Click(F::kIdAppearance);
    vx::VxUnit* outline = g.Part();
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(outline, before);
    EXPECT_EQ(IdOf(*outline), 4);
    // Bounds gives left, top, width and height, so index 2 is the width. It is the preview's width
    // now, where a freshly opened button is 82 wide.
    EXPECT_EQ(Bounds(*outline)[2], kPreviewWidth) << "80 wide after a look from the gallery";
    EXPECT_EQ(Property(*outline, u"SHAPE0.rc1.backColor"), u"65280");
    EXPECT_EQ(Property(*outline, u"SHAPE0.txt1.text"), u"报警");
  }));
  EXPECT_EQ(Lines(*Placed())[41], "65280");
  EXPECT_EQ(Property(*Placed(), u"SHAPE0.txt1.text"), u"报警");
}

// Changes two pages and cancels; the list and the number of units on the screen must both stay the
// same.
TEST_F(FunctionButtonPage, CancelChangesNothing) {
  vx::VxUnit* part = Insert(53045);
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  // The count would show a unit added or lost by the sheet even if the list still matched.
  const int units = Screen().UnitCount();
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    F& g = *PageOf<F>(sheet, 0);
    g.SetItemSel(F::kIdFunction, 5);
    g.SendCommand(F::kIdFunction, ui::Notify::SelChange);
    PageOf<CMark_Word>(sheet, 1)->SetItemText(CMark_Word::kIdText, "X");
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Screen().UnitCount(), units);
  EXPECT_EQ(Lines(*Placed()), before);
}

}  // namespace
}  // namespace kv::pages
