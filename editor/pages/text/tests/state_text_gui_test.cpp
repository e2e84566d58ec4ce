// The message display's and the weekday display's sheets through the real main frame and
// view: a part inserted with 53070 or 53056 and double-clicked opens its general page and
// its text page; the states' texts and styles set on the text page and the look set on the
// general page are written by OK, survive a save and a reopen and compile; refused entries
// write nothing; Cancel leaves the part alone.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "kept_through_save.h"
#include "page_sheet_support.h"
#include "pages/text/message_pages.h"
#include "pages/text/text_pages.h"
#include "pages/text/weekday_pages.h"
#include "platform/ui/grid.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"

namespace kv::pages {
namespace {

using namespace test;
using M = CMessageShow;
using MC = CMessagecharacter;
using W = CWeekdayDisplay;
using WC = CWeekdayCharacter;
using T = StateTextListPage;

template <class General, class Text>
struct StateSheet {
  ui::PropertySheet& sheet;
  General& general;
  Text& text;
};
using MessageSheet = StateSheet<M, MC>;
using WeekdaySheet = StateSheet<W, WC>;

// The line of a message state's field: 0 size, 1 colour, 2 text, 3 marquee, 4 speed.
size_t MessageLine(int state, int field) { return size_t(M::kFirstStateLine + 5 * state + field); }
// The line of a day's style field: 0 margin, 1 size, 2 colour, 3 blink, 4 alignment, 5, 6
// line and word spacing.
size_t DayLine(int day, int field) { return size_t(W::kFirstStyleLine + 7 * day + field); }

std::string Gbk(const char* utf8) { return gbk::FromUtf8(utf8); }

class StateTextPages : public ::testing::Test, public PageSheets {
 protected:
  StateTextPages() {
    RegisterTextPages();
    // The first link talks Modbus, whose holding registers are 4x.
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }

  template <class General, class Text>
  bool EditStates(vx::VxUnit* unit, const std::function<void(StateSheet<General, Text>&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<General>(sheet, 0);
      auto* text = PageOf<Text>(sheet, 1);
      ASSERT_TRUE(general != nullptr && text != nullptr);
      ASSERT_NE(general->Part(), nullptr);
      StateSheet<General, Text> s{sheet, *general, *text};
      edit(s);
    });
  }
  bool EditMessage(vx::VxUnit* unit, const std::function<void(MessageSheet&)>& edit) {
    return EditStates<M, MC>(unit, edit);
  }
  bool EditWeekday(vx::VxUnit* unit, const std::function<void(WeekdaySheet&)>& edit) {
    return EditStates<W, WC>(unit, edit);
  }

  static void Leave(ui::Dialog& page, int edit, const std::string& text) {
    page.SetItemText(edit, text);
    page.SendCommand(edit, ui::Notify::KillFocus);
  }
  static void Pick(ui::Dialog& page, int list, int index) {
    page.SetItemSel(list, index);
    page.SendCommand(list, ui::Notify::SelChange);
  }
  static ui::Grid& States(T& t) { return *t.ItemAs<ui::Grid>(T::kIdStates); }
  static std::u16string Shown(GeneralPage& g, const char16_t* path) { return Property(*g.Part(), path); }

  static compiler::EncodedPart Compile(int kind, const std::vector<std::string>& lines) {
    AddressConverters converters;
    return compiler::EncodePart(kind, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  }
};

TEST_F(StateTextPages, MessageStatesAreEditedWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53070, {{14, "3"},
                                    {15, "5"},
                                    {MessageLine(1, 0), "20"},
                                    {MessageLine(3, 2), Gbk("报警")},
                                    {MessageLine(4, 2), "FOUR"},
                                    {MessageLine(6, 2), "beyond"}});
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  ASSERT_EQ(before.size(), 670u);
  // Cancel first: nothing reaches the part.
  ASSERT_TRUE(EditMessage(part, [&](MessageSheet& s) {
    s.text.SetItemText(T::kIdText, "X");
    s.general.SetItemText(M::kIdMonitorAddress, "4x7");
    s.sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Lines(*Placed()), before);

  ASSERT_TRUE(EditMessage(part, [&](MessageSheet& s) {
    M& g = s.general;
    MC& t = s.text;
    EXPECT_EQ(s.sheet.Caption(), "消息显示");
    // The stored state is shown, on the preview and in the text page's list.
    EXPECT_EQ(g.ItemText(M::kIdState), "3");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.text"), u"报警");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.TextAlign"), u"5");
    ASSERT_EQ(States(t).Rows(), 1 + 5);
    EXPECT_EQ(States(t).Row(), T::RowOf(3));
    EXPECT_EQ(States(t).TextMatrix(T::RowOf(4), 1), "FOUR");
    EXPECT_EQ(t.ItemText(T::kIdText), "报警");
    EXPECT_FALSE(t.IsItemVisible(MC::kIdSpeed));
    // State 3: a new text, size, scrolling and speed.
    t.SetItemText(T::kIdText, "高温");
    EXPECT_EQ(States(t).TextMatrix(T::RowOf(3), 1), "高温");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.text"), u"高温");
    Pick(t, T::kIdSize, 3);
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.fontsize"), u"40");
    Pick(t, MC::kIdMarquee, 2);
    EXPECT_TRUE(t.IsItemVisible(MC::kIdSpeed));
    Pick(t, MC::kIdSpeed, 4);
    // A click on row 1 makes it the state; its size of 20 shows as "16" and is kept.
    States(t).ClickCell(T::RowOf(1), 0);
    EXPECT_EQ(g.ItemText(M::kIdState), "1");
    EXPECT_EQ(g.CurrentState(), 1);
    EXPECT_EQ(t.ItemSel(T::kIdSize), 0);
    // A state beyond the number of states goes to the last one.
    g.SetItemText(M::kIdState, "7");
    EXPECT_EQ(g.ItemText(M::kIdState), "4");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.text"), u"FOUR");
    // Fewer states: the list shortens, the state stays.
    Leave(g, M::kIdCount, "2");
    EXPECT_EQ(States(t).Rows(), 1 + 2);
    EXPECT_EQ(g.ItemText(M::kIdState), "4");
    Pick(g, M::kIdDataType, 1);
    g.SetItemText(M::kIdMonitorAddress, "4x100");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_EQ(IdOf(*placed), 7);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 670u);
  EXPECT_EQ(lines[14], "4");
  EXPECT_EQ(lines[15], "2");
  EXPECT_EQ(lines[16], "1");
  EXPECT_EQ(lines[MessageLine(1, 0)], "20");
  EXPECT_EQ(lines[MessageLine(3, 0)], "40");
  EXPECT_EQ(lines[MessageLine(3, 2)], Gbk("高温"));
  EXPECT_EQ(lines[MessageLine(3, 3)], "2");
  EXPECT_EQ(lines[MessageLine(3, 4)], "4");
  // A state beyond the number of states keeps its text.
  EXPECT_EQ(lines[MessageLine(6, 2)], "beyond");
  for (size_t i = 662; i < 670; ++i) EXPECT_EQ(lines[i], "0") << i;
  ExpectKeptThroughSave(*this, 7, lines);

  const compiler::EncodedPart record = Compile(7, lines);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 1);  // 32-bit
  EXPECT_EQ(record.record[2], 2);  // states
}

TEST_F(StateTextPages, MessageEntriesAreRefusedAsTheyAreTyped) {
  vx::VxUnit* part = Insert(53070, {{15, "5"}, {MessageLine(2, 2), "TWO"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditMessage(part, [&](MessageSheet& s) {
    M& g = s.general;
    MC& t = s.text;
    size_t seen = MessageCount();
    g.SetItemText(M::kIdState, "x");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一有效的整数：\n\n状态"});
    EXPECT_EQ(g.ItemText(M::kIdState), "0");
    for (const char* count : {"0", "129", ""}) {
      SCOPED_TRACE(count);
      seen = MessageCount();
      Leave(g, M::kIdCount, count);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一介于1和128之间的正整数：\n\n总状态数"});
      EXPECT_EQ(g.ItemText(M::kIdCount), count);
      EXPECT_EQ(States(t).Rows(), 1 + 5);
    }
    g.SetItemText(M::kIdCount, "5");
    // A less-than sign or a double quote is cut off; the state keeps its text.
    States(t).ClickCell(T::RowOf(2), 0);
    seen = MessageCount();
    t.SetItemText(T::kIdText, "TW\"O");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"不能输入非法字符:小于号(<)和双引号(\") "});
    EXPECT_EQ(t.ItemText(T::kIdText), "TW");
    EXPECT_EQ(MessageStates()[2].text, "TWO");
  }));
}

TEST_F(StateTextPages, MessageRefusalsWriteNothing) {
  vx::VxUnit* part = Insert(53070, {{15, "3"}, {17, "0"}, {18, "0"}, {19, "0"}, {20, "4x"}, {21, "1"}});
  ASSERT_NE(part, nullptr);
  const Refusal<MessageSheet> cases[] = {
      {"an empty monitor address",
       [](MessageSheet& s) { s.general.SetItemText(M::kIdMonitorAddress, ""); },
       {"监视地址不能为空"}},
      {"a line break in a listed state",
       [](MessageSheet& s) {
         States(s.text).ClickCell(T::RowOf(2), 0);
         s.text.SetItemText(T::kIdText, "a\nb");
       },
       {"文字页面-状态2文本不能含有回车换行!"}},
  };
  ExpectRefusals<MessageSheet>(*this, part,
                               [this](vx::VxUnit* p, const std::function<void(MessageSheet&)>& edit) {
                                 return EditMessage(p, edit);
                               },
                               cases);
  // A line break in a state beyond the number of states is no refusal.
  ASSERT_TRUE(EditMessage(part, [&](MessageSheet& s) {
    MessageStates()[5].text = "a\r\nb";
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
}

TEST_F(StateTextPages, WeekdayStylesAreEditedWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53056, {{1, "3"}, {W::kFirstTextLine + 3, Gbk("星期三")}, {DayLine(3, 1), "100"}});
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  ASSERT_EQ(before.size(), 80u);
  ASSERT_TRUE(EditWeekday(part, [&](WeekdaySheet& s) {
    s.text.SetItemText(T::kIdText, "X");
    s.sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Lines(*Placed()), before);

  ASSERT_TRUE(EditWeekday(part, [&](WeekdaySheet& s) {
    W& g = s.general;
    WC& t = s.text;
    EXPECT_EQ(s.sheet.Caption(), "星期显示");
    EXPECT_EQ(g.ItemText(W::kIdState), "3");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.text"), u"星期三");
    ASSERT_EQ(States(t).Rows(), 1 + 7);
    EXPECT_EQ(States(t).Row(), T::RowOf(3));
    EXPECT_EQ(t.ItemSel(T::kIdSize), 8);  // 100 shows as "96"
    // Wednesday: margin, blink, alignment, spacings.
    size_t seen = MessageCount();
    Leave(t, WC::kIdMargin, "11");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请在0-10之间输入一整数：\n\n边距"});
    EXPECT_EQ(g_weekdayStyles[3].margin, LineValue(before[DayLine(3, 0)]));
    Leave(t, WC::kIdMargin, "4");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.border"), u"4");
    t.Click(WC::kIdBlink);
    EXPECT_EQ(t.ItemCheck(WC::kIdBlink), 1);
    t.Click(WC::kAlignIds[8]);
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.TextAlign"), u"9");
    Leave(t, WC::kIdLineSpacing, "2");
    Leave(t, WC::kIdWordSpacing, "10");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.WordInterval"), u"10");
    // A day past Saturday falls back to Sunday.
    seen = MessageCount();
    g.SetItemText(W::kIdState, "7");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一有效的整数：\n\n状态"});
    EXPECT_EQ(g.ItemText(W::kIdState), "0");
    EXPECT_EQ(g.CurrentState(), 0);
    // Saturday picked from the list gets its own text and size.
    States(t).ClickCell(T::RowOf(6), 0);
    EXPECT_EQ(g.ItemText(W::kIdState), "6");
    t.SetItemText(T::kIdText, "周六");
    EXPECT_EQ(Shown(g, u"SHAPE0.txt1.text"), u"周六");
    Pick(t, T::kIdSize, 10);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0).size(), 2u);
  vx::VxUnit* placed = Placed();
  ASSERT_EQ(IdOf(*placed), 22);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[1], "6");
  EXPECT_EQ(lines[W::kFirstTextLine + 3], Gbk("星期三"));
  EXPECT_EQ(lines[W::kFirstTextLine + 6], Gbk("周六"));
  const std::vector<std::string> wednesday(lines.begin() + long(DayLine(3, 0)), lines.begin() + long(DayLine(4, 0)));
  EXPECT_EQ(wednesday, (std::vector<std::string>{"4", "100", before[DayLine(3, 2)], "1", "9", "2", "10"}));
  EXPECT_EQ(lines[DayLine(6, 1)], "128");
  for (size_t i = 62; i < 80; ++i) EXPECT_EQ(lines[i], "0") << i;
  ExpectKeptThroughSave(*this, 22, lines);

  const compiler::EncodedPart record = Compile(22, lines);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1 + 3], 1);  // Wednesday blinks
}

TEST_F(StateTextPages, WeekdayRefusalsWriteNothing) {
  vx::VxUnit* part = Insert(53056);
  ASSERT_NE(part, nullptr);
  const Refusal<WeekdaySheet> cases[] = {
      {"a line break in Saturday's text",
       [](WeekdaySheet& s) {
         States(s.text).ClickCell(T::RowOf(6), 0);
         s.text.SetItemText(T::kIdText, "a\nb");
       },
       {"文字页面-状态6文本不能含有回车换行!"}},
  };
  ExpectRefusals<WeekdaySheet>(*this, part,
                               [this](vx::VxUnit* p, const std::function<void(WeekdaySheet&)>& edit) {
                                 return EditWeekday(p, edit);
                               },
                               cases);
  ASSERT_TRUE(EditWeekday(part, [&](WeekdaySheet& s) {
    size_t seen = MessageCount();
    s.general.SetItemText(W::kIdState, "");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一正整数数给下列项目：\n\n状态"});
    EXPECT_EQ(s.general.ItemText(W::kIdState), "0");
  }));
}

}  // namespace
}  // namespace kv::pages
