// What the static text, line and table pages set, on the simulated panel: in the real
// editor (offscreen) a 480 x 320 project gets a static text from the toolbox, its text, font
// size, colours and position set on its page, a drawn line whose colour, width and type its
// page sets, and a table from the toolbox with its rows, columns and colours; it is compiled
// and run in the real simulator (headless), and the frame shows each as set, against golden
// regions and against the editor's own paint of the screen in the panel's 16-bit colours.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/shapes/shape_pages.h"
#include "pages/shapes/static_text_page.h"
#include "pages/shapes/table_page.h"
#include "platform/ui/window.h"
#include "road_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view/part_editing.h"
#include "view/simulator_launcher.h"
#include "view/sm_view.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::Place;
using road::Region;

constexpr Place kText = {40, 40, 200, 60};
constexpr Place kLine = {40, 160, 300, 20};
// The text's box on the LCD, with room for its border.
constexpr Place kTextArea = {36, 36, 210, 70};
// The line's box on the LCD, with room for its width.
constexpr Place kLineArea = {36, 150, 308, 40};
constexpr Place kTable = {40, 210, 240, 90};
// The table's box on the LCD, with room for its border.
constexpr Place kTableArea = {36, 206, 248, 98};

// Pixels of the panel's area that differ from the editor's paint taken to the panel's 16-bit
// colours. The panel draws the parts one pixel left of and below where the editor paints
// them.
int DiffersFromPaint(const QImage& frame, const QImage& painted, const Place& area) {
  constexpr int kShiftX = -1, kShiftY = 1;
  int differing = 0;
  for (int y = int(area.y); y < int(area.y + area.h); ++y)
    for (int x = int(area.x); x < int(area.x + area.w); ++x) {
      const QRgb p = painted.pixel(x, y);
      const QRgb rounded = qRgb(qRed(p) & 0xF8, qGreen(p) & 0xFC, qBlue(p) & 0xF8);
      differing += frame.pixel(road::kLcdX + x + kShiftX, road::kLcdY + y + kShiftY) != rounded;
    }
  return differing;
}

class StaticPartsRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartEditor();
    if (HasFatalFailure()) return;
    pages::RegisterShapePages();
  }
};

TEST_F(StaticPartsRoad, AStaticTextALineAndATableAsTheirPagesSetThem) {
  using TS = pages::CTextShape;
  using L = pages::LineStylePage;
  std::vector<std::string> link;
  ASSERT_TRUE(editor_->NewProject("statics", "480x320 Pixels (VGA)", 19, &link))
      << ::testing::PrintToString(editor_->Messages());
  ASSERT_TRUE(PlaceAndSet<TS>(0, 15010, kText, [](TS& p) {
    p.SetItemText(TS::kIdText, "泵站 A");
    p.SetItemSel(TS::kIdSize, 10);  // 24
    p.SetItemColor(TS::kIdFontColor, draw::Color(0xFF0000));
    p.SetItemColor(TS::kIdBackColor, draw::Color(0xFFFF00));
    p.SetItemSel(TS::kIdPattern, 1);  // solid
    p.Click(TS::kPositionIds[4]);
  }));
  // A line drawn with the line tool.
  const ShapeTool* tool = FindShapeTool(51);
  ASSERT_NE(tool, nullptr);
  vx::VxUnit* line = vx::VxCreateUnit(*editor_->view->Canvas().Document(), &Screen(0), tool->engineClass, kLine.x,
                                      kLine.y, kLine.w, kLine.h);
  ASSERT_NE(line, nullptr);
  editor_->view->FinishShape(*tool, *line);
  ASSERT_TRUE(SetWithSheet<L>(0, line, [](L& p) {
    p.SetItemColor(L::kIdLineColor, draw::Color(0x0000FF));
    p.SetItemSel(L::kIdLineType, 1);
    p.SetItemSel(L::kIdLineWidth, 4);
    p.SetItemText(L::kIdAlpha, "100");
  }));
  using TB = pages::CTable;
  ASSERT_TRUE(PlaceAndSet<TB>(0, 15011, kTable, [](TB& p) {
    p.SetItemText(TB::kIdRows, "2");
    p.SetItemText(TB::kIdColumns, "3");
    p.CheckItem(TB::kIdOutline, 0);
    p.Click(TB::kIdOutline);
    p.CheckItem(TB::kIdVertical, 0);
    p.Click(TB::kIdVertical);
    p.CheckItem(TB::kIdHorizontal, 0);
    p.Click(TB::kIdHorizontal);
    p.SetItemSel(TB::kIdStyle, 1);  // 2 pixels wide
    p.SendCommand(TB::kIdStyle, ui::Notify::SelChange);
    p.SetItemColor(TB::kIdBackColor, draw::Color(0xFFFFFF));
    p.SetItemColor(TB::kIdBorderColor, draw::Color(0x000000));
    p.SetItemColor(TB::kIdLineColor, draw::Color(0x0000FF));  // red
    QCoreApplication::processEvents();  // the pickers' queued commands
  }));
  EXPECT_EQ(editor_->Messages(), std::vector<std::string>{});

  // The editor's own paint of the screen.
  editor_->view->Canvas().Execute(u"SystemParams.ShowGrid = false", nullptr);
  Screen(0).ClearSelection();
  vx::VxDocument* doc = editor_->view->Canvas().Document();
  ui::Window* window = doc->Window().Widget();
  ASSERT_NE(window, nullptr);
  window->window()->resize(1200, 900);
  window->window()->show();
  road::Pump();
  const QImage painted = window->viewport()->grab().toImage();
  vx::VxPoint origin{0, 0};
  doc->SheetToClient(origin);
  ASSERT_EQ(origin.x, 0);
  ASSERT_EQ(origin.y, 0);
  CompileProject();
  if (HasFatalFailure()) return;
  const fs::path frames = dir_.path() / "frames";
  HeadlessRun(frames, test::ScriptAnswer::AwaitLine(frames / "booted") + "png start.png\nquit\n");
  QImage start;
  {
    test::ScriptAnswer booted(frames / "booted", test::FrameShows(frames, [](const QImage& frame) {
      // The boot picture leaves the text's place blank.
      return road::Drawn(Region(frame, kText));
    }));
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    road::Pump();
    start = road::AwaitPicture(frames / "start.png");
    ASSERT_FALSE(start.isNull()) << "the first picture";
  }
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "golden";
  test::ExpectMatchesGolden(Region(start, kText), golden / "static_text_pump.png", 0);
  test::ExpectMatchesGolden(Region(start, kLineArea), golden / "static_line_blue.png", 0);
  test::ExpectMatchesGolden(Region(start, kTableArea), golden / "static_table_red_grid.png", 0);
  // And the panel draws them as the editor does.
  for (const Place& area : {kTextArea, kLineArea, kTableArea}) {
    SCOPED_TRACE(::testing::Message() << "area at " << area.x << "," << area.y);
    EXPECT_EQ(DiffersFromPaint(start, painted, area), 0);
  }
  editor_->view->CompileCommands().Launcher().Join();
  road::Pump();
}

}  // namespace
}  // namespace kv
