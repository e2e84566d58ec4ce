// The text page "文字" of the multi-state sheets through the real main frame and view: it
// edits the text record of its owner page's current state and that state's text in the
// owner's preview at once, and the owner page writes the records on OK.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/api/model.h"
#include "pages/buttons/polymorphism_character.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "page_sheet_support.h"
#include "platform/ui/grid.h"

namespace kv::pages {
namespace {

using namespace test;
using ML = CPolymorphismLamp;
using T = CPolymorphismCharacter;

class MultiStateTextPage : public ::testing::Test, public PageSheets {
 protected:
  static void Leave(ui::Dialog& page, int edit, const std::string& text) {
    page.SetItemText(edit, text);
    page.SendCommand(edit, ui::Notify::KillFocus);
  }
  static ui::Grid& States(T& t) { return *t.ItemAs<ui::Grid>(T::kIdStates); }
};

TEST_F(MultiStateTextPage, ATypedTextGoesToItsStateInTheListThePreviewAndTheLines) {
  vx::VxUnit* lamp = Insert(53047, {{522, "4"}, {10 + 7 * 1 + 6, "ONE"}});
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    T* text = PageOf<T>(sheet, 1);
    ASSERT_NE(text, nullptr);
    T& t = *text;
    // A header row and one row per state.
    ASSERT_EQ(States(t).Rows(), 5);
    EXPECT_EQ(States(t).TextMatrix(T::RowOf(1), 0), "1");
    EXPECT_EQ(States(t).TextMatrix(T::RowOf(1), 1), "ONE");
    // A click on a row shows that state in every page.
    States(t).ClickCell(T::RowOf(3), 0);
    EXPECT_EQ(l.ItemText(ML::kIdState), "3");
    EXPECT_EQ(l.CurrentState(), 3);
    t.SetItemText(T::kIdText, "RUN");
    EXPECT_EQ(States(t).TextMatrix(T::RowOf(3), 1), "RUN");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE3.txt1.text"), u"RUN");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE3.Visible"), Property(*l.Part(), u"true"));
    t.SetItemSel(T::kIdSize, 8);
    t.SendCommand(T::kIdSize, ui::Notify::SelChange);
    t.SetItemColor(T::kIdColour, 0x0000FF);
    QCoreApplication::processEvents();
    t.Click(T::kAlignIds[8]);
    EXPECT_EQ(Property(*l.Part(), u"SHAPE3.txt1.fontsize"), u"96");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE3.txt1.TextAlign"), u"9");
    Leave(t, T::kIdWordSpacing, "007");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE3.txt1.WordInterval"), u"7");
    // The owner's state field, left, brings the text page to its state.
    l.SetItemText(ML::kIdState, "1");
    l.SendCommand(ML::kIdState, ui::Notify::KillFocus);
    EXPECT_EQ(t.ItemText(T::kIdText), "ONE");
    EXPECT_EQ(States(t).Row(), T::RowOf(1));
    // A new number of states refills the list.
    l.SetItemText(ML::kIdCount, "6");
    l.SendCommand(ML::kIdCount, ui::Notify::KillFocus);
    EXPECT_EQ(States(t).Rows(), 7);
    l.SetItemText(ML::kIdWatchAddress, "LW3");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 550u);
  const size_t three = 10 + 7 * 3;
  EXPECT_EQ(lines[three + 1], "96");
  EXPECT_EQ(lines[three + 2], "255");
  EXPECT_EQ(lines[three + 4], "7");
  EXPECT_EQ(lines[three + 5], "9");
  EXPECT_EQ(lines[three + 6], "RUN");
  EXPECT_EQ(Property(*Placed(), u"SHAPE3.txt1.text"), u"RUN");
  // Reopened on state 3, the page shows what OK wrote.
  ASSERT_TRUE(Edit(Placed(), [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    l.SetItemText(ML::kIdState, "3");
    l.SendCommand(ML::kIdState, ui::Notify::KillFocus);
    T& t = *PageOf<T>(sheet, 1);
    EXPECT_EQ(t.ItemText(T::kIdText), "RUN");
    EXPECT_EQ(t.ItemSel(T::kIdSize), 8);
    EXPECT_EQ(t.ItemCheck(T::kAlignIds[8]), 1);
    EXPECT_EQ(t.ItemText(T::kIdWordSpacing), "7");
  }));
}

TEST_F(MultiStateTextPage, SpacingsOutsideTheirRangeAndIllegalCharactersAreRefused) {
  vx::VxUnit* lamp = Insert(53047, {{10, "3"}, {16, "OLD"}});
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    T& t = *PageOf<T>(sheet, 1);
    l.SetItemText(ML::kIdState, "0");
    struct Case {
      const char* name;
      int edit;
      const char* text;
      const char* message;
    };
    const Case refused[] = {
        {"empty margin", T::kIdMargin, "", "请在0-10之间输入一整数：\n\n文字页面-边距"},
        {"margin 11", T::kIdMargin, "11", "请在0-10之间输入一整数：\n\n文字页面-边距"},
        {"line spacing 12", T::kIdLineSpacing, "12", "请在0-10之间输入一整数：\n\n行距"},
        {"empty word spacing", T::kIdWordSpacing, "", "请在0-10之间输入一整数：\n\n字距"},
    };
    for (const Case& c : refused) {
      const size_t seen = MessageCount();
      Leave(t, c.edit, c.text);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message}) << c.name;
      EXPECT_EQ(StateTextTable[0].margin, 3) << c.name;
    }
    // A line spacing sets the preview's border to 0; the record keeps its margin, which
    // comes back when the state is shown again.
    Leave(t, T::kIdLineSpacing, "4");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE0.txt1.LineInterval"), u"4");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE0.txt1.border"), u"0");
    EXPECT_EQ(StateTextTable[0].margin, 3);
    l.SetItemText(ML::kIdState, "1");
    l.SetItemText(ML::kIdState, "0");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE0.txt1.border"), u"3");
    // "<" or a double quote: the message, the text cut before it, the record as it was.
    const size_t seen = MessageCount();
    t.SetItemText(T::kIdText, "AB<C");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"不能输入非法字符:小于号(<)和双引号(\") "});
    EXPECT_EQ(t.ItemText(T::kIdText), "AB");
    EXPECT_EQ(StateTextTable[0].text, "OLD");
    EXPECT_EQ(Property(*l.Part(), u"SHAPE0.txt1.text"), u"OLD");
  }));
}

}  // namespace
}  // namespace kv::pages
