// The drawn shapes' and lines' style pages through the real main frame and view: a drawn
// shape double-clicked opens its one-page sheet with the shape's lines; OK stores the lines
// and styles the shape; a bad transparency keeps the sheet open and writes nothing.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/shapes/shape_pages.h"
#include "platform/ui/spin_button.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv::pages {
namespace {

using namespace test;
using S = ShapeStylePage;

// Draw makes the shape a test works on and EditStyle opens its sheet and hands over the page. The
// stored lines are read once the sheet has closed, so a test sees what OK really wrote and not
// just what the controls showed.
class ShapePages : public ::testing::Test, public PageSheets {
 protected:
  // The page makers must be registered before a sheet is opened, so this is done for each test.
  ShapePages() { RegisterShapePages(); }

  // A shape drawn with the tool of `kind` (50 rectangle, 53 circle), as the drawing tools
  // finish it.
  vx::VxUnit* Draw(int32_t kind) {
    const ShapeTool* tool = FindShapeTool(kind);
    // Rectangle and circle name their engine class here; the other kinds take it from their tool.
    const std::u16string_view engineClass = kind == 50 ? u"rect" : kind == 53 ? u"circle" : tool->engineClass;
    vx::VxUnit* shape = vx::VxCreateUnit(Doc(), &Screen(), engineClass, 20, 20, 60, 40);
    if (shape != nullptr) e_.view->FinishShape(*tool, *shape);
    return shape;
  }

  // Runs `edit` on the shape's page; false when no sheet or no such page opened.
  template <class Page = S, class EditPage>
  bool EditStyle(vx::VxUnit* shape, const EditPage& edit) {
    // A fatal assertion inside the callback leaves only the callback, not the test. The flag tells
    // the caller that the page was really reached, so a sheet with the wrong page does not count
    // as success.
    bool paged = false;
    const bool opened = Edit(shape, [&](ui::PropertySheet& sheet) {
      ASSERT_EQ(sheet.PageCount(), 1);
      auto* page = PageOf<Page>(sheet, 0);
      ASSERT_NE(page, nullptr);
      paged = true;
      edit(sheet, *page);
    });
    return opened && paged;
  }
};

TEST_F(ShapePages, ADrawnShapeOpensWithItsLinesAndOkStylesIt) {
  struct Case {
    int32_t kind;
    const char* caption;
    int dialog;
  };
  for (const Case& c : {Case{50, "矩形", 355}, Case{53, "圆/椭圆", 358}, Case{54, "多边形", 359}}) {
    SCOPED_TRACE(c.caption);
    vx::VxUnit* shape = Draw(c.kind);
    ASSERT_NE(shape, nullptr);
    // Before the first edit this line holds the shape's name in GBK; after OK it is expected to be
    // "0", like the rest of the tail.
    ASSERT_EQ(Lines(*shape)[kClosedShapeNameLine], gbk::FromUtf16(shape->Name()));
    ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet& sheet, S& page) {
      EXPECT_EQ(sheet.Caption(), c.caption);
      EXPECT_EQ(page.ResourceId(), c.dialog);
      // A fresh shape: white fill colours, a black border, line type 1, width "1", the
      // solid fill and full transparency.
      EXPECT_EQ(page.ItemColor(S::kIdBackColor), 16777215u);
      EXPECT_EQ(page.ItemColor(S::kIdForeColor), 16777215u);
      EXPECT_EQ(page.ItemColor(S::kIdLineColor), 0u);
      EXPECT_EQ(page.ItemSel(S::kIdLineType), 1);
      EXPECT_EQ(page.ItemText(S::kIdLineWidth), "1");
      EXPECT_EQ(page.ItemSel(S::kIdPattern), 1);
      EXPECT_EQ(page.ItemText(S::kIdAlpha), "100");
      // Each value set here differs from the fresh one, so an edit that got lost would show in the
      // stored lines. The foreground colour is left alone and must come back as 16777215.
      page.SetItemColor(S::kIdLineColor, 0x0000FF);
      page.SetItemColor(S::kIdBackColor, 0x00FF00);
      page.SetItemSel(S::kIdLineWidth, 3);
      page.SetItemSel(S::kIdLineType, 2);
      page.SetItemSel(S::kIdPattern, 6);
      page.SetItemText(S::kIdAlpha, "40");
      sheet.Click(ui::kIdOk);
      // A sheet out of its modal loop has accepted OK; a refused one stays in it.
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    // Counting from message 0 covers the earlier cases as well, so none of them may have raised a
    // message.
    EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*shape);
    ASSERT_EQ(lines.size(), 20u);
    // The order is background, foreground, line colour, line type, line width, pattern,
    // transparency. Colours are stored in decimal: 0x00FF00 becomes 65280 and 0x0000FF becomes
    // 255.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"65280", "16777215", "255", "2", "3", "6", "40"}));
    for (size_t i = 7; i < lines.size(); ++i) EXPECT_EQ(lines[i], "0") << "line " << i;  // the name too
    // The lines are only the stored record; these checks make sure that the drawn unit took on the
    // same values.
    EXPECT_EQ(Property(*shape, u"BackColor"), u"65280");
    EXPECT_EQ(Property(*shape, u"linecolor"), u"255");
    EXPECT_EQ(Property(*shape, u"linewidth"), u"3");
    EXPECT_EQ(Property(*shape, u"linetype"), u"2");
    EXPECT_EQ(Property(*shape, u"pattern"), u"6");
    EXPECT_EQ(Property(*shape, u"alpha"), u"40");
  }
}

TEST_F(ShapePages, ABadTransparencyKeepsTheSheetOpenAndWritesNothing) {
  vx::VxUnit* shape = Draw(50);
  ASSERT_NE(shape, nullptr);
  const std::vector<std::string> before = Lines(*shape);
  // The list covers a trailing letter, a sign, empty text, a leading space and two numbers above
  // 100. One shape serves every case, which works because a refusal must leave its lines as they
  // were.
  for (const char* text : {"12a", "-5", "", "101", "1000", " 5"}) {
    SCOPED_TRACE(text);
    // Taken anew for each text, so that exactly one message is expected from this attempt.
    const size_t messages = MessageCount();
    ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet& sheet, S& page) {
      page.SetItemText(S::kIdAlpha, text);
      // A valid change made beside the bad one: it must not be stored either, which the comparison
      // with the earlier lines proves.
      page.SetItemSel(S::kIdPattern, 3);
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop());
      auto* edit = page.ItemAs<QLineEdit>(S::kIdAlpha);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(page.FocusedItem(), S::kIdAlpha);
      // The whole entry is selected, so typing replaces it at once. For the empty text both sides
      // are empty.
      EXPECT_EQ(edit->selectedText(), edit->text());
    }));
    EXPECT_EQ(MessagesFrom(messages), std::vector<std::string>{S::kAlphaRefused});
    EXPECT_EQ(Lines(*shape), before);
  }
  // The bounds themselves pass.
  for (const char* text : {"0", "100", "007"}) {
    ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet& sheet, S& page) {
      page.SetItemText(S::kIdAlpha, text);
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop()) << text;
    }));
    // The text is stored as typed, not as a number: "007" keeps its zeros.
    EXPECT_EQ(Lines(*shape)[6], text);
  }
}

TEST_F(ShapePages, TheTransparencySpinStopsAtItsBounds) {
  vx::VxUnit* shape = Draw(53);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet&, S& page) {
    auto* spin = page.ItemAs<ui::SpinButton>(S::kIdAlphaSpin);
    ASSERT_NE(spin, nullptr);
    // A fresh shape stands at 100, so the first step up is already at the bound and must change
    // nothing.
    spin->Step(+1);
    EXPECT_EQ(page.ItemText(S::kIdAlpha), "100");
    page.SetItemText(S::kIdAlpha, "0");
    spin->Step(-1);
    EXPECT_EQ(page.ItemText(S::kIdAlpha), "0");
    // Stepping up from 0 shows that the button still works after being held at the lower bound.
    spin->Step(+1);
    EXPECT_EQ(page.ItemText(S::kIdAlpha), "1");
  }));
}

// Kind 54 has no upper bound and may be left empty, where the rectangle refuses both. Characters
// other than digits are still refused, as the point in "5.0" shows.
TEST_F(ShapePages, APolygonTakesAnyDigitsAsItsTransparency) {
  vx::VxUnit* shape = Draw(54);
  ASSERT_NE(shape, nullptr);
  for (const char* text : {"", "150"}) {
    ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet& sheet, S& page) {
      page.SetItemText(S::kIdAlpha, text);
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop()) << text;
    }));
    EXPECT_EQ(Lines(*shape)[6], text);
  }
  // Read again here because the loop above has changed the stored transparency.
  const std::vector<std::string> before = Lines(*shape);
  ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet& sheet, S& page) {
    page.SetItemText(S::kIdAlpha, "5.0");
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*shape), before);
}

using L = LineStylePage;

TEST_F(ShapePages, ADrawnLineOpensWithItsLinesAndOkStylesIt) {
  struct Case {
    int32_t kind;
    const char* caption;
    int dialog;
  };
  // Four of the six kinds share dialog 356 and differ only in the caption, so caption and dialog
  // are both checked.
  const Case cases[] = {{51, "直线", 356}, {52, "连接线", 357}, {55, "曲线", 360},
                        {59, "自由直线", 356}, {60, "平直连接线", 356}, {61, "曲线连接线", 356}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    vx::VxUnit* line = Draw(c.kind);
    ASSERT_NE(line, nullptr);
    std::vector<std::string> stored = Lines(*line);
    ASSERT_EQ(stored.size(), 20u);
    // Known values go into the stored lines before the sheet opens: 16711680 is 0xFF0000, and cap
    // 1 is the entry whose text is 圆头.
    stored[0] = "16711680";
    stored[3] = "1";
    std::string list;
    // The description holds the lines as one text with each line ended by CR and LF, so the list
    // is joined that way before it is put back.
    for (const std::string& l : stored) list += l + "\r\n";
    line->SetDescription(gbk::ToUtf16(list));
    ASSERT_TRUE(EditStyle<L>(line, [&](ui::PropertySheet& sheet, L& page) {
      EXPECT_EQ(sheet.Caption(), c.caption);
      EXPECT_EQ(page.ResourceId(), c.dialog);
      EXPECT_EQ(page.ItemColor(L::kIdLineColor), 16711680u);
      EXPECT_EQ(page.ItemText(L::kIdCap), "圆头");
      // Compared with whatever the fresh line stores, so the test fixes no default transparency
      // for these kinds.
      EXPECT_EQ(page.ItemText(L::kIdAlpha), stored[5]);
      page.SetItemColor(L::kIdLineColor, 0x0000FF);
      page.SetItemSel(L::kIdLineType, 0);
      page.SetItemSel(L::kIdLineWidth, 4);
      page.SetItemSel(L::kIdCap, 0);
      page.SetItemSel(L::kIdArrow, 2);
      page.SetItemText(L::kIdAlpha, "40");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*line);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"255", "0", "4", "0", "2", "40"}));
    for (size_t i = 6; i < lines.size(); ++i) EXPECT_EQ(lines[i], "0") << "line " << i;
    EXPECT_EQ(Property(*line, u"linecolor"), u"255");
    EXPECT_EQ(Property(*line, u"linetype"), u"0");
    EXPECT_EQ(Property(*line, u"linewidth"), u"4");
    // The arrow chosen on the page ends up in the unit's EndArrow property.
    EXPECT_EQ(Property(*line, u"EndArrow"), u"2");
    EXPECT_EQ(Property(*line, u"alpha"), u"40");
  }
}

TEST_F(ShapePages, ALineRefusesATransparencyWithOtherThanDigits) {
  vx::VxUnit* line = Draw(52);
  ASSERT_NE(line, nullptr);
  const std::vector<std::string> before = Lines(*line);
  for (const char* text : {"-5", "5.0", " 5"}) {
    SCOPED_TRACE(text);
    const size_t messages = MessageCount();
    ASSERT_TRUE(EditStyle<L>(line, [&](ui::PropertySheet& sheet, L& page) {
      page.SetItemText(L::kIdAlpha, text);
      // The width is changed along with the bad transparency to show that a refusal stores nothing
      // at all.
      page.SetItemSel(L::kIdLineWidth, 7);
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop());
      EXPECT_EQ(page.FocusedItem(), L::kIdAlpha);
    }));
    // Lines refuse with the same message as the closed shapes, so the constant is taken from S.
    EXPECT_EQ(MessagesFrom(messages), std::vector<std::string>{S::kAlphaRefused});
    EXPECT_EQ(Lines(*line), before);
  }
  // Digits pass, past 100 or none at all.
  for (const char* text : {"150", ""}) {
    ASSERT_TRUE(EditStyle<L>(line, [&](ui::PropertySheet& sheet, L& page) {
      page.SetItemText(L::kIdAlpha, text);
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop()) << text;
    }));
    EXPECT_EQ(Lines(*line)[5], text);
  }
}

}  // namespace
}  // namespace kv::pages
