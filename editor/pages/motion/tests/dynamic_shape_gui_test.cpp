// The dynamic circle and dynamic rectangle sheets through the real main frame and view: a
// part inserted with 53062 (53063) and double-clicked opens "动态圆" ("动态矩形") with its
// general and visibility pages; OK writes the 40 lines and replaces the part, which reopens
// as it was set and compiles; the fill and outline checks show on the preview's shape; the
// rectangle offers its fixed corner while only the size follows the word.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/motion/dynamic_shape.h"
#include "pages/motion/motion_pages.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using D = DynamicShapePage;

// The tests drive the shape sheets as a user would: insert a part, open its sheet, change
// controls, press a button, then read the stored lines of the part left in the drawing. The
// fixture hands each edit callback the sheet with its general and visibility pages. Since OK
// replaces the part, each step fetches it anew before checking it or opening it again. Together
// the tests cover stored defaults, changed values, saving and reopening, Cancel, the corner choice
// and refused input.
struct ShapeSheet {
  ui::PropertySheet& sheet;
  DynamicShapePage& general;
  VisibilityPage& visibility;
};

class DynamicShapePages : public ::testing::Test, public PageSheets {
 protected:
  DynamicShapePages() {
    // The makers have to be registered before a sheet is opened, as the sheet's pages come from
    // them.
    RegisterMotionPages();
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }

  // Expects the general page at index 0 and the visibility page at index 1. A failed assertion
  // leaves only the inner lambda, so edit is then not called. The references in ShapeSheet are
  // meant for use inside the callback only.
  bool EditShape(vx::VxUnit* unit, const std::function<void(ShapeSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<DynamicShapePage>(sheet, 0);
      auto* visibility = PageOf<VisibilityPage>(sheet, 1);
      ASSERT_TRUE(general != nullptr && visibility != nullptr);
      ShapeSheet s{sheet, *general, *visibility};
      edit(s);
    });
  }

  // kind is the id of the placed part, 23 or 24, not the command number it was inserted with. A
  // failure prints the encoder's own error text.
  void ExpectCompiles(int kind, const std::vector<std::string>& lines) {
    AddressConverters converters;
    const compiler::EncodedPart record =
        compiler::EncodePart(kind, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
    EXPECT_TRUE(record.Ok()) << record.error;
  }
};

// A property of the shape as its script reads it, as a number.
int ShapeNumber(vx::VxUnit& unit, const char16_t* name) {
  const std::u16string value = Property(unit, name);
  // The narrowing copy is enough for digits; text that does not start with a number makes stoi
  // throw and fails the test.
  return std::stoi(std::string(value.begin(), value.end()));
}

std::vector<std::string> Zeros(size_t n) { return std::vector<std::string>(n, "0"); }

std::vector<std::string> Slice(const std::vector<std::string>& lines, size_t from, size_t to) {
  return {lines.begin() + long(from), lines.begin() + long(to)};
}

TEST_F(DynamicShapePages, ANewCircleStoresItsDefaultsAndReopensAsSet) {
  // A stray corner in line 22 is no circle's: it is written back as "0".
  vx::VxUnit* part = Insert(53062, {{22, "2"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditShape(part, [&](ShapeSheet& s) {
    DynamicShapePage& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "动态圆");
    // The callback sees only the base class, so the cast is what tells the circle's page from the
    // rectangle's.
    EXPECT_EQ(dynamic_cast<CMovingCircle*>(&g) != nullptr, true);
    EXPECT_EQ(g.ItemText(D::kIdPlace), "圆心");
    EXPECT_EQ(g.ItemText(D::kIdSize), "半径");
    ASSERT_EQ(g.ItemCount(D::kIdDataType), 2);
    EXPECT_EQ(g.ItemSel(D::kIdDataType), 0);
    // The circle has no corner controls at all, whereas the rectangle has them and hides them.
    EXPECT_EQ(g.Item(D::kIdCornerGroup), nullptr);
    EXPECT_TRUE(g.IsItemVisible(D::kIdFillColor));
    EXPECT_EQ(g.ItemColor(D::kIdFillColor), 255u);
    EXPECT_EQ(g.ItemColor(D::kIdLineColor), 0u);
    EXPECT_DOUBLE_EQ(Bounds(*g.Part())[3], 80);
    // An address is needed here, since OK refuses an empty one.
    g.SetItemText(D::kIdAddress, "4x100");
    s.sheet.Click(ui::kIdOk);
    // Having left the modal loop shows that OK was accepted.
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  // OK put a new part in place of the old one; the old pointer is only compared here, not
  // followed.
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 23);
  int32_t protect = 0;
  placed->get_Protect(protect);
  EXPECT_EQ(protect, 128);
  std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(Slice(lines, 10, 13), Zeros(3));
  EXPECT_EQ(Slice(lines, 13, 18), (std::vector<std::string>{"1", "0", "1", "4x", "100"}));
  // Fill check, fill colour, outline check and outline colour, in that order.
  EXPECT_EQ(Slice(lines, 18, 22), (std::vector<std::string>{"1", "255", "1", "0"}));
  EXPECT_EQ(Slice(lines, 22, 40), Zeros(18));
  ExpectCompiles(23, lines);

  // Centre and radius follow a 32-bit word; the fill is turned off and keeps its colour.
  ASSERT_TRUE(EditShape(placed, [&](ShapeSheet& s) {
    DynamicShapePage& g = s.general;
    EXPECT_EQ(g.ItemText(D::kIdAddress), "4x100");
    g.Click(D::kIdPlace);
    g.Click(D::kIdSize);
    g.SetItemSel(D::kIdDataType, 1);
    g.SetItemColor(D::kIdFillColor, 0x00FF00);
    // Pending events are handled before the preview's shape is read, so that it shows the new
    // colour.
    QCoreApplication::processEvents();
    EXPECT_EQ(ShapeNumber(*g.Part(), u"BackColor"), 0x00FF00);
    g.Click(D::kIdFilled);
    EXPECT_FALSE(g.IsItemVisible(D::kIdFillColor));
    EXPECT_FALSE(g.IsItemVisible(D::kIdFillLabel));
    // Turning the fill off shows as pattern 0, while the colour stays stored for turning it on
    // again.
    EXPECT_EQ(ShapeNumber(*g.Part(), u"Pattern"), 0);
    g.SetItemColor(D::kIdLineColor, 0x0000FF);
    QCoreApplication::processEvents();
    EXPECT_EQ(ShapeNumber(*g.Part(), u"LineColor"), 0x0000FF);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  placed = Placed();
  lines = Lines(*placed);
  EXPECT_EQ(Slice(lines, 10, 13), (std::vector<std::string>{"1", "1", "1"}));
  // The colours are stored as decimal text: 0x00FF00 is "65280" and 0x0000FF is "255".
  EXPECT_EQ(Slice(lines, 18, 22), (std::vector<std::string>{"0", std::to_string(0x00FF00), "1", std::to_string(0x0000FF)}));
  EXPECT_EQ(ShapeNumber(*placed, u"Pattern"), 0);
  EXPECT_EQ(ShapeNumber(*placed, u"LineColor"), 0x0000FF);
  ExpectCompiles(23, lines);

  // Saved and opened again: the sheet shows what was set; Cancel keeps the list.
  e_.view->SaveProject();
  // Opening the project again loads new parts, so the part is fetched anew below rather than
  // through placed.
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = Placed();
  EXPECT_EQ(Lines(*reopened), lines);
  ASSERT_TRUE(EditShape(reopened, [&](ShapeSheet& s) {
    DynamicShapePage& g = s.general;
    EXPECT_EQ(g.ItemCheck(D::kIdPlace), 1);
    EXPECT_EQ(g.ItemSel(D::kIdDataType), 1);
    EXPECT_EQ(g.ItemCheck(D::kIdFilled), 0);
    EXPECT_FALSE(g.IsItemVisible(D::kIdFillColor));
    EXPECT_EQ(g.ItemColor(D::kIdFillColor), 0x00FF00u);
    // Both a check and the address are changed before Cancel, so a leak of either into the part
    // would show in its lines.
    g.Click(D::kIdPlace);
    g.SetItemText(D::kIdAddress, "4x7");
    s.sheet.Click(ui::kIdCancel);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed()), lines);
}

TEST_F(DynamicShapePages, TheRectangleOffersItsFixedCornerWhileOnlyTheSizeFollows) {
  vx::VxUnit* part = Insert(53063);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditShape(part, [&](ShapeSheet& s) {
    DynamicShapePage& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "动态矩形");
    EXPECT_EQ(dynamic_cast<CMovingRect*>(&g) != nullptr, true);
    EXPECT_EQ(g.ItemText(D::kIdPlace), "位置");
    EXPECT_EQ(g.ItemText(D::kIdSize), "大小");
    EXPECT_DOUBLE_EQ(Bounds(*g.Part())[3], 82);
    EXPECT_EQ(g.ItemCheck(D::kIdTopLeft), 1);
    // The top left corner is checked from the start although its group is still hidden.
    EXPECT_FALSE(g.IsItemVisible(D::kIdCornerGroup));
    g.Click(D::kIdSize);
    EXPECT_TRUE(g.IsItemVisible(D::kIdCornerGroup));
    EXPECT_TRUE(g.IsItemVisible(D::kIdBottomRight));
    // The clicks walk through the combinations: size alone shows the corners, both hide them,
    // place alone hides them, and size alone shows them again.
    g.Click(D::kIdPlace);
    EXPECT_FALSE(g.IsItemVisible(D::kIdCornerGroup));
    g.Click(D::kIdSize);
    EXPECT_FALSE(g.IsItemVisible(D::kIdCornerGroup));
    g.Click(D::kIdPlace);
    g.Click(D::kIdSize);
    EXPECT_TRUE(g.IsItemVisible(D::kIdCornerGroup));
    g.Click(D::kIdBottomRight);
    EXPECT_EQ(g.Corner(), 3);
    g.Click(D::kIdOutlined);
    EXPECT_FALSE(g.IsItemVisible(D::kIdLineColor));
    EXPECT_EQ(ShapeNumber(*g.Part(), u"LineType"), 0);
    g.SetItemText(D::kIdAddress, "LW5");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 24);
  int32_t protect = -1;
  placed->get_Protect(protect);
  EXPECT_EQ(protect, 0);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 40u);
  // The place check is 0 and the size check 1, the one combination in which the corner is offered.
  EXPECT_EQ(Slice(lines, 10, 12), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(lines[20], "0");
  EXPECT_EQ(lines[22], "3");
  EXPECT_EQ(Slice(lines, 23, 40), Zeros(17));
  ExpectCompiles(24, lines);

  // OK without any change has to write the same 40 lines again, the chosen corner and the missing
  // outline included.
  ASSERT_TRUE(EditShape(placed, [&](ShapeSheet& s) {
    DynamicShapePage& g = s.general;
    EXPECT_EQ(g.ItemCheck(D::kIdBottomRight), 1);
    EXPECT_EQ(g.ItemCheck(D::kIdTopLeft), 0);
    EXPECT_TRUE(g.IsItemVisible(D::kIdCornerGroup));
    EXPECT_FALSE(g.IsItemVisible(D::kIdLineLabel));
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed()), lines);
}

TEST_F(DynamicShapePages, ARefusedOkWritesNothing) {
  vx::VxUnit* part = Insert(53063);
  ASSERT_NE(part, nullptr);
  // Each case has a name, the edit that spoils the sheet and the messages expected when OK is
  // pressed.
  const Refusal<ShapeSheet> cases[] = {
      {"empty watch address", [](ShapeSheet& s) { s.general.SetItemText(D::kIdAddress, ""); },
       {"监视地址不能为空"}},
      {"wrong watch address", [](ShapeSheet& s) { s.general.SetItemText(D::kIdAddress, "QQ"); },
       {"监视地址输入有误，请重新输入!"}},
      {"wrong control bit", [](ShapeSheet& s) {
         // A valid watch address comes first, because an empty one would be refused before the
         // visibility page's control bit is reported.
         s.general.SetItemText(D::kIdAddress, "LW1");
         s.visibility.Click(VisibilityPage::kIdBitControl);
         s.visibility.SetItemText(VisibilityPage::kIdAddress, "QQ");
       },
       {"显现页面-受控位地址输入有误，请重新输入!"}},
  };
  // The lambda passes EditShape on as a plain callable, since the helper cannot know this
  // fixture's sheet type.
  ExpectRefusals<ShapeSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(ShapeSheet&)>& e) { return EditShape(unit, e); },
      cases);
}

}  // namespace
}  // namespace kv::pages
