// The word button's sheet through the real main frame and view: a word button inserted with
// 53043 and double-clicked opens "字按钮" with its general, label, advanced and visibility
// pages; set by control id, OK writes the 80 lines and replaces the part, the list survives
// a save and a reopen and compiles. Entries OK refuses, in the sheet's order, write
// nothing; digit counts are corrected as they are typed; stored lines the page does not
// expect come back as the page reads them.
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
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark_word.h"
#include "pages/numbers/charcommon.h"
#include "pages/numbers/number_pages.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using C = CCharcommon;

// Each test runs on a fresh fixture, so a part inserted by one test is not there for the next. The
// sheet helpers come from PageSheets; this class adds the page registration and the fixed general
// page type.
class WordButtonPage : public ::testing::Test, public PageSheets {
 protected:
  // Runs before the body of each test, so the number pages are registered by the time a sheet is
  // opened.
  WordButtonPage() { RegisterNumberPages(); }

  // Fixes the general page's type, so the edit function gets it beside the sheet. The tests pass
  // closes as false where OK has to be refused.
  bool OkOn(vx::VxUnit* part, const std::function<void(ui::PropertySheet&, C&)>& edit, bool closes = true) {
    return PageSheets::OkOn<C>(part, edit, closes);
  }
  static const int kRadios[5];
};

const int WordButtonPage::kRadios[5] = {C::kIdSetConstant, C::kIdInputValue, C::kIdInputPassword, C::kIdAdd,
                                        C::kIdSubtract};

TEST_F(WordButtonPage, AddsToAWordWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53043);
  ASSERT_NE(part, nullptr);
  // An ASSERT that fails inside this lambda leaves only the lambda, not the test; the checks after
  // OkOn can therefore still run and fail as well.
  ASSERT_TRUE(OkOn(part, [&](ui::PropertySheet& sheet, C& g) {
    EXPECT_EQ(sheet.Caption(), "字按钮");
    ASSERT_EQ(sheet.PageCount(), 4);
    EXPECT_NE(PageOf<CMark_Word>(sheet, 1), nullptr);
    EXPECT_NE(PageOf<CHighpage>(sheet, 2), nullptr);
    EXPECT_NE(PageOf<VisibilityPage>(sheet, 3), nullptr);
    ASSERT_NE(g.Part(), nullptr);
    ASSERT_EQ(g.ItemCount(C::kIdDataType), 7);
    // The selection change is sent explicitly so that the page reacts to the type. The maximum of
    // 65535 checked below belongs to type 0 and is read before 100 is typed over it.
    g.SetItemSel(C::kIdDataType, 0);
    g.SendCommand(C::kIdDataType, ui::Notify::SelChange);
    g.Click(C::kIdAdd);
    // Adding shows the constant and the maximum, nothing else.
    EXPECT_TRUE(g.IsItemVisible(C::kIdConstant));
    EXPECT_TRUE(g.IsItemVisible(C::kIdMax));
    EXPECT_FALSE(g.IsItemVisible(C::kIdMin));
    EXPECT_FALSE(g.IsItemVisible(C::kIdTotal));
    EXPECT_EQ(g.ItemText(C::kIdMax), "65535") << "the type's range";
    g.SetItemText(C::kIdConstant, "5");
    g.SetItemText(C::kIdMax, "100");
    g.SetItemText(C::kIdWriteAddress, "LW10");
    g.SetItemText(C::kIdTitle, "");
    g.SetItemColor(C::kIdForeColor, 0x0000FF);
    // Pending events are handled first, so that a preview update that was queued has arrived
    // before its colour is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.rc2.frontColor"), u"255");
    PageOf<CMark_Word>(sheet, 1)->SetItemText(CMark_Word::kIdText, "加五");
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.text"), u"加五");
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  // OK has put another part in place of the edited one, so the part is fetched again; the old
  // pointer is not used from here on.
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 2);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[27], gbk::FromUtf8("加五"));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 41, lines.begin() + 46),
            (std::vector<std::string>{"3", "0", "5", lines[44], "100"}));
  EXPECT_EQ(lines[51], "255");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 52, lines.begin() + 57),
            (std::vector<std::string>{"0", "100", lines[54], "LW", "10"}));
  EXPECT_EQ(lines[59], gbk::FromUtf8(C::kDefaultTitle)) << "an empty title";
  for (size_t i = 60; i < 80; ++i) EXPECT_EQ(lines[i], "0") << i;

  // The lines were copied as strings before the reopen, so they can be compared with the part that
  // is read back. The part itself is looked up again after the sheet index is set.
  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  ASSERT_EQ(IdOf(*Placed()), 2);
  EXPECT_EQ(Lines(*Placed()), lines);
  // Nothing is changed here; the controls must show what the page reads back from the saved lines.
  ASSERT_TRUE(Edit(Placed(), [&](ui::PropertySheet& sheet) {
    C& g = *PageOf<C>(sheet, 0);
    EXPECT_EQ(g.ItemCheck(C::kIdAdd), 1);
    EXPECT_EQ(g.ItemText(C::kIdConstant), "5");
    EXPECT_EQ(g.ItemText(C::kIdMax), "100");
    EXPECT_EQ(g.ItemText(C::kIdWriteAddress), "LW10");
    EXPECT_EQ(PageOf<CMark_Word>(sheet, 1)->ItemText(CMark_Word::kIdText), "加五");
  }));

  AddressConverters converters;
  // These are the lines from before the save, but they were found equal to the reopened part's, so
  // the result holds for both.
  const compiler::EncodedPart record = compiler::EncodePart(2, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[0], 2);
}

TEST_F(WordButtonPage, RefusedEntriesWriteNothing) {
  // The stored lines are in the part before the sheet opens, and set runs on the open page. The
  // messages must match exactly, so a second box after the first refusal would fail the case.
  const struct {
    const char* name;
    int operation;
    std::vector<std::pair<size_t, std::string>> stored;
    std::function<void(ui::PropertySheet&, C&)> set;
    std::vector<std::string> messages;
    int focused;  // on the general page, 0 for none asked
  } cases[] = {
      {"an empty write address", C::kSetConstant, {}, [](ui::PropertySheet&, C& g) { g.SetItemText(C::kIdWriteAddress, ""); },
       {"写入地址不能为空"}, C::kIdWriteAddress},
      {"a line break before an empty constant", C::kSetConstant, {},
       [](ui::PropertySheet& s, C& g) {
         // Two entries are wrong at once, but only the text's message is expected: the label
         // page's text is checked before the constant.
         g.SetItemText(C::kIdConstant, "");
         PageOf<CMark_Word>(s, 1)->SetItemText(CMark_Word::kIdText, "A\r\nB");
       },
       {"标识页面-文本不能含有回车换行!"}, 0},
      {"subtract with an empty minimum", C::kSubtract, {},
       [](ui::PropertySheet&, C& g) {
         // A valid constant is needed to get past its own check and reach the minimum.
         g.SetItemText(C::kIdConstant, "1");
         g.SetItemText(C::kIdMin, "");
       },
       {"请输入一正确数给下列项目：\n\n最小值"}, C::kIdMin},
      {"add with a maximum that is no number", C::kAdd, {},
       [](ui::PropertySheet&, C& g) {
         g.SetItemText(C::kIdConstant, "1");
         g.SetItemText(C::kIdMax, "1x");
       },
       {"请输入一正整数给下列项目：\n\n最大值"}, C::kIdMax},
      {"input with the minimum above the maximum", C::kInputValue, {},
       [](ui::PropertySheet&, C& g) {
         g.SetItemText(C::kIdMin, "50");
         g.SetItemText(C::kIdMax, "40");
       },
       {"最小值大于最大值!"}, C::kIdMin},
      {"stored decimals above the total, digits hidden", C::kSetConstant, {{46, "2"}, {47, "3"}},
       [](ui::PropertySheet&, C& g) { g.SetItemText(C::kIdConstant, "1"); },
       {"小数位数不能大于总位数，请重新输入总数位数!! \n\n总位数"}, C::kIdTotal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx::VxUnit* part = Insert(53043, c.stored);
    ASSERT_NE(part, nullptr);
    // Taken before the sheet opens and compared as a whole afterwards, so a change to any part of
    // the description is noticed.
    const std::u16string before = part->Description();
    const size_t seen = MessageCount();
    ASSERT_TRUE(OkOn(
        part,
        [&](ui::PropertySheet& sheet, C& g) {
          g.SetItemSel(C::kIdDataType, 0);
          g.SendCommand(C::kIdDataType, ui::Notify::SelChange);
          g.Click(kRadios[c.operation]);
          g.SetItemText(C::kIdWriteAddress, "LW10");
          // Runs last so that it can undo the valid entries made above; the first case empties the
          // address just set to LW10.
          c.set(sheet, g);
        },
        false));
    EXPECT_EQ(MessagesFrom(seen), c.messages);
    EXPECT_EQ(part->Description(), before) << "nothing written";
  }
}

TEST_F(WordButtonPage, DigitCountsAreCorrectedAsTheyAreTyped) {
  const struct {
    const char* name;
    int type;
    int edit;
    const char* typed;
    const char* message;  // null: none
    const char* shown;
  } cases[] = {
      {"total emptied", 0, C::kIdTotal, "", "请输入总字数!", "4"},
      {"total no number", 0, C::kIdTotal, "3x", "请输入一个正确的总字数!", "4"},
      {"five digits of a 16-bit BCD", 4, C::kIdTotal, "5", "请输入一个正确的总字数!", "4"},
      {"ten digits of a 32-bit integer", 1, C::kIdTotal, "10", nullptr, "10"},
      {"decimals emptied", 0, C::kIdDecimals, "", "请输入小数位数!", "0"},
      {"decimals no number", 0, C::kIdDecimals, "x", "请输入一个正确的小数位数!", "0"},
      {"decimals above the total", 0, C::kIdDecimals, "5", "请在总字数输入一个小于总位数的数!", "0"},
  };
  // No case presses OK, so one part serves them all and each sheet starts again from 4 digits and
  // 0 decimals, the values a refused entry falls back to.
  vx::VxUnit* part = Insert(53043, {{46, "4"}, {47, "0"}});
  ASSERT_NE(part, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t seen = MessageCount();
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      C& g = *PageOf<C>(sheet, 0);
      // The type comes before the typed text because the limit depends on it: 5 digits are refused
      // for type 4, while 10 are accepted for type 1.
      g.SetItemSel(C::kIdDataType, c.type);
      g.SendCommand(C::kIdDataType, ui::Notify::SelChange);
      g.SetItemText(c.edit, c.typed);
      EXPECT_EQ(g.ItemText(c.edit), c.shown);
      // 16-bit BCD has no decimals.
      EXPECT_EQ(g.IsItemEnabled(C::kIdDecimals), c.type != 4);
    }));
    EXPECT_EQ(MessagesFrom(seen), c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(WordButtonPage, StoredLinesThePageDoesNotExpect) {
  // Twelve characters of two bytes each in GBK. The cut at 20 bytes keeps ten whole characters and
  // splits none.
  const std::string longTitle = gbk::FromUtf8("数值输入数值输入数值输入");  // 24 bytes
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> stored;
    std::vector<std::pair<size_t, std::string>> written;
  } cases[] = {
      {"title 0", {{59, "0"}}, {{59, gbk::FromUtf8(C::kDefaultTitle)}}},
      {"title over 20 bytes", {{59, longTitle}}, {{59, longTitle.substr(0, 20)}}},
      {"an operation of no radio", {{41, "9"}}, {{41, "9"}}},
      {"set constant keeps the stored limits", {{41, "0"}, {43, "7"}, {44, "-3"}, {45, "88"}},
       {{43, "7"}, {44, "-3"}, {45, "88"}}},
      {"macro kept while not used", {{57, "0"}, {58, "6"}}, {{57, "0"}, {58, "6"}}},
      {"reserved lines", {{60, "5"}, {79, "x"}}, {{60, "0"}, {79, "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The address lines are appended after the case's own, so front() below is still the line that
    // the case is about. They give the address LW3, since OK refuses an empty one.
    std::vector<std::pair<size_t, std::string>> stored = c.stored;
    stored.push_back({52, "0"});
    stored.push_back({53, "100"});
    stored.push_back({54, "1"});
    stored.push_back({55, "LW"});
    stored.push_back({56, "3"});
    vx::VxUnit* part = Insert(53043, stored);
    ASSERT_NE(part, nullptr);
    const size_t seen = MessageCount();
    ASSERT_TRUE(OkOn(part, [&](ui::PropertySheet&, C& g) {
      if (c.stored.front().first == 59 && c.stored.front().second == "0") {
        EXPECT_EQ(g.ItemText(C::kIdTitle), C::kDefaultTitle);
      }
      // An operation without a radio leaves all five unchecked, and OK must write the 9 back
      // rather than replace it with a valid operation.
      if (g.Operation() == 9) {
        for (int id : kRadios) EXPECT_EQ(g.ItemCheck(id), 0) << id;
      }
    }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*Placed());
    // Only the lines listed for the case are compared; the others may differ from what was stored.
    for (const auto& [line, text] : c.written) EXPECT_EQ(lines[line], text) << "line " << line;
  }
}

TEST_F(WordButtonPage, CancelChangesNothing) {
  vx::VxUnit* part = Insert(53043);
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  // The count would show a part added or removed by a cancelled sheet, which comparing the lines
  // alone could miss.
  const int units = Screen().UnitCount();
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    C& g = *PageOf<C>(sheet, 0);
    g.Click(C::kIdSubtract);
    g.SetItemText(C::kIdWriteAddress, "LW20");
    PageOf<CMark_Word>(sheet, 1)->SetItemText(CMark_Word::kIdText, "X");
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Screen().UnitCount(), units);
  EXPECT_EQ(Lines(*Placed()), before);
}

}  // namespace
}  // namespace kv::pages
