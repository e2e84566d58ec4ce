// The table's page through the real main frame and view: a table inserted with 15011 and
// double-clicked opens its one page; the preview is rebuilt as the counts, grid lines and
// colours change; OK writes the 30 lines and puts the rebuilt table on the screen; a count
// outside 1 to 100 is refused as it is typed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>

#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/shapes/shape_pages.h"
#include "pages/shapes/table_page.h"

namespace kv::pages {
namespace {

using namespace test;
using TB = CTable;

// Checks the table's page both in its preview and in the table that ends up on the screen. The
// tests fill the page's controls, count the grid lines of the preview with GridOf, and then read
// the lines and units of the placed table. Because OK replaces the table by a rebuilt one, the
// unit has to be fetched again through Placed before it is inspected or opened a second time. The
// refusal test cancels the sheet after a bad count and expects the table's lines unchanged.
class TablePage : public ::testing::Test, public PageSheets {
 protected:
  TablePage() { RegisterShapePages(); }
};

// Existing and visible lines are counted apart, since a grid line that is switched off stays in
// the table as a hidden unit.
struct GridLines {
  int rows = 0, columns = 0, shownRows = 0, shownColumns = 0;
  bool box = false;
};

// Sorts the table's child units by id: row lines run from kFirstRowLineId to just below
// kFirstColumnLineId, and an id from there on counts as a column line. A unit that is no element
// gives zero counts and no box.
GridLines GridOf(vx::VxUnit& table) {
  GridLines grid;
  auto* element = dynamic_cast<vx::VxElement*>(&table);
  if (element == nullptr) return grid;
  for (int i = 0; i < element->UnitCount(); ++i) {
    vx::VxUnit* unit = element->UnitAt(i);
    int32_t id = 0;
    bool shown = false;
    unit->get_Id(id);
    unit->get_Visible(shown);
    if (id == TB::kBoxId) grid.box = true;
    // Adding the bool raises the visible count by 1 or 0, so a hidden line still counts in rows.
    if (id >= TB::kFirstRowLineId && id < TB::kFirstColumnLineId) ++grid.rows, grid.shownRows += shown;
    if (id >= TB::kFirstColumnLineId) ++grid.columns, grid.shownColumns += shown;
  }
  return grid;
}

TEST_F(TablePage, CountsLinesAndColoursAreWrittenAndTheTableRebuilt) {
  vx::VxUnit* table = Insert(15011);
  ASSERT_NE(table, nullptr);
  const auto bounds = Bounds(*table);
  ASSERT_TRUE(OkOn<CTable>(table, [&](ui::PropertySheet& sheet, CTable& p) {
    EXPECT_EQ(sheet.Caption(), "表格");
    p.SetItemText(TB::kIdRows, "3");
    p.SetItemText(TB::kIdColumns, "5");
    // The box is set to the opposite state first, so that the click always ends in the wanted one
    // whatever the page had loaded: the outline goes from 0 to 1, and further down the horizontal
    // lines go from 1 to 0.
    p.CheckItem(TB::kIdOutline, 0);
    p.Click(TB::kIdOutline);
    EXPECT_TRUE(p.IsItemVisible(TB::kIdBorderColor));
    p.CheckItem(TB::kIdVertical, 0);
    p.Click(TB::kIdVertical);
    p.CheckItem(TB::kIdHorizontal, 1);
    p.Click(TB::kIdHorizontal);
    p.SetItemSel(TB::kIdStyle, 2);
    // The selection change is sent explicitly, so that the page's handler runs as it does for a
    // user's pick.
    p.SendCommand(TB::kIdStyle, ui::Notify::SelChange);
    p.SetItemColor(TB::kIdBackColor, draw::Color(0x00FF00));
    p.SetItemColor(TB::kIdBorderColor, draw::Color(0x0000FF));
    p.SetItemColor(TB::kIdLineColor, draw::Color(0xFF0000));
    QCoreApplication::processEvents();  // the pickers' queued commands
    const GridLines preview = GridOf(*p.Part());
    EXPECT_TRUE(preview.box);
    // Only inner lines are counted: 3 rows are parted by 2 lines and 5 columns by 4.
    EXPECT_EQ(preview.rows, 2);
    EXPECT_EQ(preview.columns, 4);
    // Both row lines exist but are hidden, because the horizontal box ended unticked.
    EXPECT_EQ(preview.shownRows, 0);
    EXPECT_EQ(preview.shownColumns, 4);
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, nullptr);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
            (std::vector<std::string>{"65280", "1", "255", "3", "5", "1", "0", "2", "16711680"}));
  for (size_t i = 9; i < 30; ++i) EXPECT_EQ(lines[i], "0") << i;
  // The rebuilt table has to keep the place and size of the one it replaces.
  EXPECT_EQ(Bounds(*placed), bounds);
  const GridLines grid = GridOf(*placed);
  EXPECT_EQ(grid.rows, 2);
  EXPECT_EQ(grid.columns, 4);
  EXPECT_EQ(Property(*placed, u"rect1.backcolor"), u"65280");
  EXPECT_EQ(Property(*placed, u"rect1.linecolor"), u"255");

  // Opened again, the page and its preview show what was written.
  ASSERT_TRUE(Edit(placed, [&](ui::PropertySheet& sheet) {
    auto* p = PageOf<CTable>(sheet, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ItemText(TB::kIdRows), "3");
    EXPECT_EQ(p->ItemText(TB::kIdColumns), "5");
    EXPECT_EQ(p->ItemSel(TB::kIdStyle), 2);
    EXPECT_EQ(p->ItemCheck(TB::kIdHorizontal), 0);
    EXPECT_EQ(GridOf(*p->Part()).columns, 4);
    sheet.Click(ui::kIdCancel);
  }));
}

TEST_F(TablePage, ACountOutsideOneToAHundredIsRefusedAsItIsTyped) {
  vx::VxUnit* table = Insert(15011);
  ASSERT_NE(table, nullptr);
  const std::vector<std::string> before = Lines(*table);
  // The texts 0 and 101 lie just outside the permitted range, so they catch a limit that is off by
  // one.
  const struct {
    const char* name;
    int edit;
    const char* text;
    const char* message;
  } cases[] = {
      {"no rows", TB::kIdRows, "0", "请输入一介于1和100之间的整数：\n\n横线个数"},
      {"rows that are no number", TB::kIdRows, "2x", "请输入一介于1和100之间的整数：\n\n横线个数"},
      {"too many columns", TB::kIdColumns, "101", "请输入一介于1和100之间的整数：\n\n纵线个数"},
      {"a thousand rows", TB::kIdRows, "1000", "请输入一介于1和100之间的整数：\n\n横线个数"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are counted before the sheet opens, so a message from an earlier case cannot
    // satisfy this one.
    const size_t from = MessageCount();
    ASSERT_TRUE(Edit(table, [&](ui::PropertySheet& sheet) {
      auto* p = PageOf<CTable>(sheet, 0);
      ASSERT_NE(p, nullptr);
      p->SetItemText(c.edit, c.text);
      // The refusal has to bring the focus back to the edit that holds the bad count.
      EXPECT_EQ(p->FocusedItem(), c.edit);
      sheet.Click(ui::kIdCancel);
    }));
    // Text that is no number is first reset by the entry clamp, with its own message.
    const std::vector<std::string> messages = MessagesFrom(from);
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end());
    EXPECT_EQ(Lines(*table), before);
  }
}

}  // namespace
}  // namespace kv::pages
