// The alarm bar and alarm table pages through the real frame and view: parts placed with
// their insert commands, their sheets opened by a double-click, controls set by id, OK;
// the lines written, the bar's preview placed on the screen, the table's look drawn from
// the lines; and the refusals.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/alarms/alarm_bar_page.h"
#include "pages/alarms/alarm_control_page.h"
#include "pages/alarms/alarm_pages.h"
#include "platform/ui/property_sheet.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using test::Lines;
using test::PageOf;
using test::Property;

// Works the open sheet from a callback given to Edit, then compares what the callback set with the
// part's stored lines and its drawn properties. Checks inside the callback see live controls;
// those after Edit see what OK or Cancel left behind. The accepted bar edit is read back through
// Placed(), while the table tests keep the pointer Insert gave them. The speed test stays inside
// the callback, since that field is checked on typing and needs no OK.
constexpr int kCmdAlarmControl = 53064;
constexpr int kCmdAlarmBar = 53065;
constexpr int kCmdHistoryAlarm = 53066;

// The selection is set first and SelChange sent after it, so a handler that reads the list finds
// the new item.
void Choose(ui::Dialog& d, int id, int item) {
  d.SetItemSel(id, item);
  d.SendCommand(id, ui::Notify::SelChange);
}

class AlarmPages : public ::testing::Test, public test::PageSheets {
 protected:
  // gtest builds a new fixture for each test, so the registration runs again every time and has to
  // bear repetition.
  AlarmPages() { RegisterAlarmPages(); }
};

TEST_F(AlarmPages, AlarmBarPageWritesItsLinesAndPlacesThePreview) {
  vx::VxUnit* bar = Insert(kCmdAlarmBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(Edit(bar, [&](ui::PropertySheet& s) {
    auto* g = PageOf<CAlarmBarBar>(s, 0);
    // A failed ASSERT leaves only this callback, not the test, so the sheet's remaining steps are
    // skipped but control still returns to Edit.
    ASSERT_NE(g, nullptr) << s.Caption();
    EXPECT_EQ(g->ItemText(CAlarmBarBar::kIdSpeed), "5");
    EXPECT_EQ(g->CheckedRadioButton(CAlarmBarBar::kIdLeft, CAlarmBarBar::kIdRight), CAlarmBarBar::kIdLeft);
    Choose(*g, CAlarmBarBar::kIdStyle, 1);
    g->SetItemColor(CAlarmBarBar::kIdBorderColor, draw::Color(0x0000FF));
    // The command after the colour stands in for the notification a user's choice would send, as
    // SelChange does in Choose.
    g->SendCommand(CAlarmBarBar::kIdBorderColor);
    g->SetItemColor(CAlarmBarBar::kIdTextColor, draw::Color(0x00FF00));
    g->SendCommand(CAlarmBarBar::kIdTextColor);
    Choose(*g, CAlarmBarBar::kIdFontSize, 3);
    g->SetItemText(CAlarmBarBar::kIdSpeed, "7");
    g->Click(CAlarmBarBar::kIdRight);
    g->Click(CAlarmBarBar::kIdReverseOrder);
    auto* visibility = dynamic_cast<VisibilityPage*>(s.Page(1));
    ASSERT_NE(visibility, nullptr);
    s.SetActivePage(1);
    visibility->Click(VisibilityPage::kIdLevelControl);
    Choose(*visibility, VisibilityPage::kIdLevel, 2);
    s.Click(ui::kIdOk);
    // A refused OK would keep the loop running; the messages printed then tell which check
    // refused.
    EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(MessagesFrom(0));
  }));
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(test::IdOf(*placed), 33);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.begin() + 19),
            (std::vector<std::string>{"1", "255", "14737632", "65280", "0", "7", "1", "1", "3"}));
  EXPECT_EQ(lines[3], "1") << "the visibility page's lines";
  EXPECT_EQ(lines[4], "2");
  for (size_t i = 19; i < 30; ++i) EXPECT_EQ(lines[i], "0") << i;
  EXPECT_EQ(Property(*placed, u"SHAPE0.rc1.backColor"), u"255") << "the preview's look is on the screen";
  // The stored line keeps the list index 3; the drawn text has the size that entry stands for, 40.
  EXPECT_EQ(Property(*placed, u"SHAPE0.txt1.fontsize"), u"40");
}

TEST_F(AlarmPages, AlarmBarSpeedIsCheckedAsItIsTyped) {
  struct Case {
    const char* typed;
    const char* message;  // "" for none
    const char* kept;
  };
  // 0 and 11 sit just outside the range and 10 on its upper end. Text that is no number gets a
  // different message from a number out of range, but both put the field back to 1.
  const Case cases[] = {
      {"", "请给移动速度输入一有效的整数,否则为1", "1"},
      {"3a", "请给移动速度输入一有效的整数,否则为1", "1"},
      {"11", "请给移动速度输入一个1-10之间的整数,否则为1", "1"},
      {"0", "请给移动速度输入一个1-10之间的整数,否则为1", "1"},
      {"10", "", "10"},
  };
  vx::VxUnit* bar = Insert(kCmdAlarmBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(Edit(bar, [&](ui::PropertySheet& s) {
    auto* g = PageOf<CAlarmBarBar>(s, 0);
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
      // Counting before the typing limits the comparison to this case's messages. A case without a
      // message expects an empty list, so a stray one fails too.
      const size_t seen = MessageCount();
      g->SetItemText(CAlarmBarBar::kIdSpeed, c.typed);
      EXPECT_EQ(MessagesFrom(seen), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
          << "typed " << c.typed;
      EXPECT_EQ(g->ItemText(CAlarmBarBar::kIdSpeed), c.kept) << "typed " << c.typed;
    }
  }));
}

TEST_F(AlarmPages, AlarmTablePageWritesItsLinesAndTheViewDrawsThem) {
  // Both insert commands lead to the same page class and the same line layout, so one body serves
  // them; each pass edits a part of its own.
  for (int command : {kCmdAlarmControl, kCmdHistoryAlarm}) {
    SCOPED_TRACE(command);
    vx::VxUnit* table = Insert(command);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(Edit(table, [&](ui::PropertySheet& s) {
      auto* g = PageOf<CAlarmControl>(s, 0);
      ASSERT_NE(g, nullptr) << s.Caption();
      using C = CAlarmControl;
      EXPECT_TRUE(g->ItemCheck(C::kIdDate));
      EXPECT_EQ(g->ItemText(C::kIdRows), "5");
      EXPECT_EQ(g->CheckedRadioButton(C::kIdReverseOrder, C::kIdTimeOrder), C::kIdReverseOrder);
      g->Click(C::kIdDate);
      EXPECT_FALSE(g->IsItemVisible(C::kIdDateTitle));
      g->SetItemText(C::kIdRows, "3");
      g->SetItemText(C::kIdTimeTitle, "时刻");
      g->SetItemColor(C::kIdTitleBackColor, draw::Color(0x0000FF));
      g->SetItemColor(C::kIdTitleTextColor, draw::Color(0x00FF00));
      g->SetItemColor(C::kIdGridColor, draw::Color(0xFF0000));
      Choose(*g, C::kIdTextSize, 1);
      g->Click(C::kIdTimeOrder);
      s.Click(ui::kIdOk);
      EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(MessagesFrom(0));
    }));
    const std::vector<std::string> lines = Lines(*table);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[19], "0");
    EXPECT_EQ(lines[23], "3");
    // Stored lines are GBK while the page takes UTF-8, hence the conversion; the drawn property
    // below is compared as UTF-16.
    EXPECT_EQ(lines[24], gbk::FromUtf8("时刻"));
    EXPECT_EQ(lines[17], "255");
    EXPECT_EQ(lines[18], "65280");
    EXPECT_EQ(lines[21], "1");
    EXPECT_EQ(lines[27], "1");
    // The view's look: three rows of 37 under a heading of 20, no date column, the colours.
    double height = 0;
    table->get_Height(height);
    EXPECT_DOUBLE_EQ(height, 3 * 37 + 20);
    EXPECT_EQ(Property(*table, u"text1.visible"), u"false");
    EXPECT_EQ(Property(*table, u"text2.text"), u"时刻");
    EXPECT_EQ(Property(*table, u"rect1.backcolor"), u"255");
    EXPECT_EQ(Property(*table, u"text2.fontcolor"), u"65280");
    // 0xFF0000 from the grid colour, written as a decimal number.
    EXPECT_EQ(Property(*table, u"L1.linecolor"), u"16711680");
  }
}

TEST_F(AlarmPages, AlarmTableRefusesARowCountThatIsNoNumber) {
  vx::VxUnit* table = Insert(kCmdAlarmControl);
  ASSERT_NE(table, nullptr);
  const std::vector<std::string> before = Lines(*table);
  ASSERT_TRUE(Edit(table, [&](ui::PropertySheet& s) {
    auto* g = PageOf<CAlarmControl>(s, 0);
    ASSERT_NE(g, nullptr);
    g->SetItemText(CAlarmControl::kIdRows, "2x");
    const size_t seen = MessageCount();
    s.Click(ui::kIdOk);
    // The loop must still run after OK, since the same open sheet is used for the second value.
    EXPECT_TRUE(s.InModalLoop());
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"行数输入不合法!"});
    // 25 is more than the spin offers, but digits pass.
    g->SetItemText(CAlarmControl::kIdRows, "25");
    // Cancel ends the sheet without putting 25 to the test of OK, so the lines must equal the copy
    // taken before it opened.
    s.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Lines(*table), before) << "nothing written";
}

}  // namespace
}  // namespace kv::pages
