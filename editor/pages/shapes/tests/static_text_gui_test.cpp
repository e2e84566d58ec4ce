// The static text's page through the real main frame and view: a static text inserted with
// 15010 and double-clicked opens its one page with the part's lines; OK writes the 30 lines
// and the view gives the text its look; refused entries write nothing; Cancel changes
// nothing.
#include <gtest/gtest.h>

#include <QLabel>

#include "common/gbk.h"
#include "editor/shell/shell_state.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/shapes/shape_pages.h"
#include "pages/shapes/static_text_page.h"
#include "refusals.h"

namespace kv::pages {
namespace {

using namespace test;
using TS = CTextShape;

// Drives the static text's page as a user would and judges it by what reaches the inserted unit. A
// test inserts the unit, hands EditText a lambda that works on the open sheet, and after the sheet
// has closed reads the unit's lines and shape properties. TextSheet carries the sheet and its
// single page together, so that one lambda can both fill controls and press OK or Cancel. Its
// references are usable only inside that lambda.
struct TextSheet {
  ui::PropertySheet& sheet;
  CTextShape& page;
};

class StaticTextPage : public ::testing::Test, public PageSheets {
 protected:
  StaticTextPage() { RegisterShapePages(); }

  // The ASSERT lines return from the inner lambda only: a wrong page count or page type records a
  // failure and skips the edit, but the calling test still runs on.
  bool EditText(vx::VxUnit* unit, const std::function<void(TextSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      ASSERT_EQ(sheet.PageCount(), 1);
      auto* page = PageOf<CTextShape>(sheet, 0);
      ASSERT_NE(page, nullptr);
      TextSheet s{sheet, *page};
      edit(s);
    });
  }
};

TEST_F(StaticTextPage, TextFontAndBoxAreWrittenAndShownOnTheText) {
  ASSERT_FALSE(FontNameList.empty());
  vx::VxUnit* text = Insert(15010, {{4, "6"}, {9, "2"}, {12, "NoSuchFace"}});
  ASSERT_NE(text, nullptr);
  const std::vector<std::string> before = Lines(*text);
  ASSERT_EQ(before.size(), 30u);
  // The text is changed before Cancel is pressed, so equal lines afterwards prove that the entry
  // was dropped, not merely that nothing was entered.
  ASSERT_TRUE(EditText(text, [&](TextSheet& s) {
    s.page.SetItemText(TS::kIdText, "X");
    s.sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Lines(*text), before);

  ASSERT_TRUE(EditText(text, [&](TextSheet& s) {
    CTextShape& p = s.page;
    EXPECT_EQ(s.sheet.Caption(), "静态文本");
    // The style bits win over the bold line; a face the font list lacks is shown as it is,
    // after the mapped faces, 宋体 first.
    EXPECT_EQ(p.ItemCheck(TS::kIdBold), 0);
    EXPECT_EQ(p.ItemCheck(TS::kIdItalic), 1);
    EXPECT_EQ(p.ItemCheck(TS::kIdUnderline), 1);
    EXPECT_EQ(p.ItemCheck(TS::kPositionIds[2]), 1);
    EXPECT_EQ(p.ItemString(TS::kIdFont, p.ItemSel(TS::kIdFont)), "NoSuchFace");
    EXPECT_EQ(p.ItemCount(TS::kIdFont), int(FontNameList.size()) + 1);
    EXPECT_EQ(p.ItemString(TS::kIdFont, 0), "宋体");
    EXPECT_EQ(p.ItemCount(TS::kIdSize), 21);
    p.SetItemText(TS::kIdText, "泵站A");
    EXPECT_EQ(p.ItemAs<QLabel>(TS::kIdSample)->text().toStdString(), "泵站A");
    p.Click(TS::kIdBold);
    EXPECT_TRUE(p.ItemAs<QLabel>(TS::kIdSample)->font().bold());
    p.SetItemSel(TS::kIdSize, 10);
    p.SetItemColor(TS::kIdFontColor, draw::Color(0x0000FF));
    p.SetItemColor(TS::kIdBackColor, draw::Color(0x00FF00));
    p.SetItemText(TS::kIdCharSpacing, "3");
    p.SetItemText(TS::kIdLineSpacing, "2");
    p.SetItemText(TS::kIdAlpha, "80");
    p.Click(TS::kPositionIds[4]);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(*text);
  ASSERT_EQ(lines.size(), 30u);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 16);
  EXPECT_EQ(head, (std::vector<std::string>{"65280", before[1], "255", "1", "7", "10", before[6], "2", before[8], "4",
                                            "3", "80", "NoSuchFace", gbk::FromUtf8("泵站A"), std::to_string(FontNameList.size()),
                                            "2"}));
  for (size_t i = 16; i < 30; ++i) EXPECT_EQ(lines[i], "0") << i;
  // The view's look from the lines: the text on the template's txt1, the fill on its box.
  EXPECT_EQ(Property(*text, u"txt1.text"), u"泵站A");
  EXPECT_EQ(Property(*text, u"txt1.fontsize"), u"24");
  EXPECT_EQ(Property(*text, u"txt1.fontcolor"), u"255");
  EXPECT_EQ(Property(*text, u"txt1.textalign"), u"5");
  EXPECT_EQ(Property(*text, u"rc1.backcolor"), u"65280");
  // Opened again, the page shows the text the part shows.
  ASSERT_TRUE(EditText(text, [&](TextSheet& s) { EXPECT_EQ(s.page.ItemText(TS::kIdText), "泵站A"); }));
}

TEST_F(StaticTextPage, ATextOfTenThousandCharactersIsKeptWhole) {
  vx::VxUnit* text = Insert(15010);
  ASSERT_NE(text, nullptr);
  const std::string typed(10000, 'a');
  ASSERT_TRUE(EditText(text, [&](TextSheet& s) {
    s.page.SetItemText(TS::kIdText, typed);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  EXPECT_EQ(Lines(*text)[13], typed);
  // Widening char by char gives correct UTF-16 only because the text is pure ASCII.
  EXPECT_EQ(Property(*text, u"txt1.text"), std::u16string(typed.begin(), typed.end()));
}

TEST_F(StaticTextPage, RefusalsWriteNothing) {
  vx::VxUnit* text = Insert(15010);
  ASSERT_NE(text, nullptr);
  // An entry names the case, makes the bad edit and lists the expected messages; the last
  // function, where given, looks at the page afterwards. The quote case expects the text to be cut
  // at the quote, "a\"b" to "a". The spacing "1a" starts with a digit, so a check that read only
  // the leading number would take it as 1.
  const Refusal<TextSheet> cases[] = {
      {"a double quote in the text",
       [](TextSheet& s) { s.page.SetItemText(TS::kIdText, "a\"b"); },
       {"不能输入非法字符:小于号(<)和双引号(\") "},
       [](TextSheet& s) { EXPECT_EQ(s.page.ItemText(TS::kIdText), "a"); }},
      {"a line break in the text",
       [](TextSheet& s) { s.page.SetItemText(TS::kIdText, "a\nb"); },
       {"文本不能含有回车换行!"}},
      {"a line spacing that is no number",
       [](TextSheet& s) { s.page.SetItemText(TS::kIdLineSpacing, "1a"); },
       {"行数输入不合法!"},
       [](TextSheet& s) { EXPECT_EQ(s.page.FocusedItem(), TS::kIdLineSpacing); }},
      {"no font size",
       [](TextSheet& s) { s.page.SetItemSel(TS::kIdSize, -1); },
       {"请选择字体大小!"}},
  };
  ExpectRefusals<TextSheet>(*this, text,
                            [this](vx::VxUnit* p, const std::function<void(TextSheet&)>& edit) {
                              return EditText(p, edit);
                            },
                            cases);
}

}  // namespace
}  // namespace kv::pages
