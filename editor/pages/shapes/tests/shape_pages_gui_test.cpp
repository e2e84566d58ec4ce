// The rectangle's and the circle's style pages through the real main frame and view: a
// drawn shape double-clicked opens its one-page sheet with the shape's lines; OK stores the
// lines and styles the shape; a bad transparency keeps the sheet open and writes nothing.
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

class ShapePages : public ::testing::Test, public PageSheets {
 protected:
  ShapePages() { RegisterShapePages(); }

  // A shape drawn with the tool of `kind` (50 rectangle, 53 circle), as the drawing tools
  // finish it.
  vx::VxUnit* Draw(int32_t kind) {
    vx::VxUnit* shape = vx::VxCreateUnit(Doc(), &Screen(), kind == 50 ? u"rect" : u"circle", 20, 20, 60, 40);
    if (shape != nullptr) e_.view->FinishShape(*FindShapeTool(kind), *shape);
    return shape;
  }

  // Runs `edit` on the shape's page; false when no sheet or no such page opened.
  bool EditStyle(vx::VxUnit* shape, const std::function<void(ui::PropertySheet&, S&)>& edit) {
    bool paged = false;
    const bool opened = Edit(shape, [&](ui::PropertySheet& sheet) {
      ASSERT_EQ(sheet.PageCount(), 1);
      auto* page = PageOf<S>(sheet, 0);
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
  for (const Case& c : {Case{50, "矩形", 355}, Case{53, "圆/椭圆", 358}}) {
    SCOPED_TRACE(c.caption);
    vx::VxUnit* shape = Draw(c.kind);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(Lines(*shape)[7], gbk::FromUtf16(shape->Name()));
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
      page.SetItemColor(S::kIdLineColor, 0x0000FF);
      page.SetItemColor(S::kIdBackColor, 0x00FF00);
      page.SetItemSel(S::kIdLineWidth, 3);
      page.SetItemSel(S::kIdLineType, 2);
      page.SetItemSel(S::kIdPattern, 6);
      page.SetItemText(S::kIdAlpha, "40");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*shape);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"65280", "16777215", "255", "2", "3", "6", "40"}));
    for (size_t i = 7; i < lines.size(); ++i) EXPECT_EQ(lines[i], "0") << "line " << i;  // the name too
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
  for (const char* text : {"12a", "-5", "", "101", "1000", " 5"}) {
    SCOPED_TRACE(text);
    const size_t messages = MessageCount();
    ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet& sheet, S& page) {
      page.SetItemText(S::kIdAlpha, text);
      page.SetItemSel(S::kIdPattern, 3);
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop());
      auto* edit = page.ItemAs<QLineEdit>(S::kIdAlpha);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(page.FocusedItem(), S::kIdAlpha);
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
    EXPECT_EQ(Lines(*shape)[6], text);
  }
}

TEST_F(ShapePages, TheTransparencySpinStopsAtItsBounds) {
  vx::VxUnit* shape = Draw(53);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(EditStyle(shape, [&](ui::PropertySheet&, S& page) {
    auto* spin = page.ItemAs<ui::SpinButton>(S::kIdAlphaSpin);
    ASSERT_NE(spin, nullptr);
    spin->Step(+1);
    EXPECT_EQ(page.ItemText(S::kIdAlpha), "100");
    page.SetItemText(S::kIdAlpha, "0");
    spin->Step(-1);
    EXPECT_EQ(page.ItemText(S::kIdAlpha), "0");
    spin->Step(+1);
    EXPECT_EQ(page.ItemText(S::kIdAlpha), "1");
  }));
}

}  // namespace
}  // namespace kv::pages
