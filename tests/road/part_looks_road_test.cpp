// Every part the toolbox places keeps its look through its sheet's first OK: in the real
// editor (offscreen) each kind is placed from the toolbox, painted, opened with a
// double-click and confirmed with OK unchanged, and painted again; the two paints are the
// same pixel for pixel. And the simulated panel (the real QVHMI, headless) draws each kind,
// compiled alone on a screen, as the editor paints that screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "parts/property_path.h"
#include "editor/app/startup.h"
#include "platform/draw/qt_access.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/task_panel.h"
#include "project/tables.h"
#include "road_support.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view/simulator_launcher.h"
#include "tests/support/input_events.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The toolbox's parts: placed where the user clicks (the engine hangs them on the cursor, a
// queued click drops them), pasted and dropped by the next click, set in their sheet first
// and then drawn, or drawn with their drawing tool in one drag (the shapes drawn point by
// point, the polyline, the curve and the polygon, are not among them).
enum class Way { kDrop, kClickAfter, kSheetThenDraw, kDraw };
// How the simulated panel's first frame shows the part beside the editor's paint: the same;
// with text of its own (the number, text or clock the panel writes, the bit parts' state 0
// where the editor shows the state their record names); or as the value of its word draws
// it (the bar, the dynamic shapes, the slider's knob), which the editor's sample look does
// not show. The history displays need a collector and the timer a macro, which a new project
// has not; the timer has no look on the panel.
enum class Panel { kSame, kOwnText, kFromValue, kNotCompiled };
struct ToolboxPart {
  const char* name;
  int command;
  Way way = Way::kDrop;
  Panel panel = Panel::kSame;
};
constexpr Way kDrop = Way::kDrop;
constexpr Panel kOwnText = Panel::kOwnText, kFromValue = Panel::kFromValue, kNotCompiled = Panel::kNotCompiled;
constexpr ToolboxPart kParts[] = {
    {"位按钮", 53042, kDrop, kOwnText},
    {"字按钮", 53043},
    {"画面按钮", 53044},
    {"功能按钮", 53045},
    {"位指示灯", 53046, kDrop, kOwnText},
    {"多状态灯", 53047},
    {"多态按钮", 53048},
    {"数值显示", 53049, kDrop, kOwnText},
    {"数值输入", 53050, kDrop, kOwnText},
    {"ASC码显示", 53051, kDrop, kOwnText},
    {"ASC码输入", 53052, kDrop, kOwnText},
    {"柱状图", 53053, kDrop, kFromValue},
    {"时间显示", 53054, kDrop, kOwnText},
    {"日期显示", 53055, kDrop, kOwnText},
    {"星期显示", 53056, kDrop, kOwnText},
    {"静态图片", 53057, Way::kClickAfter},
    {"图片显示器", 53058},
    {"GIF动画", 53059},
    {"趋势图", 53060, kDrop, kOwnText},
    {"XY曲线图", 53061, kDrop, kOwnText},
    {"动态圆", 53062, kDrop, kFromValue},
    {"动态矩形", 53063, kDrop, kFromValue},
    {"报警显示器", 53064},
    {"动态报警条", 53065, kDrop, kOwnText},
    {"历史报警", 53066},
    {"图形移动", 53067},
    {"仪表", 53068, kDrop, kOwnText},
    {"历史数据显示器", 53069, kDrop, kNotCompiled},
    {"消息显示", 53070, kDrop, kOwnText},
    {"多功能键", 53071},
    {"流动块", 53072},
    {"历史趋势图", 53073, kDrop, kNotCompiled},
    {"定时器", 53074, Way::kSheetThenDraw, kNotCompiled},
    {"罐体控件", 53075, kDrop, kFromValue},
    {"滑动模拟量开关", 53076, kDrop, kFromValue},
    {"静态文字", 15010},
    {"表格", 15011},
    {"刻度", 15012},
    {"矩形", 15007, Way::kDraw},
    {"椭圆(圆)", 15008, Way::kDraw},
    {"直线", 15001, Way::kDraw},
    {"自由直线", 15004, Way::kDraw},
    {"直线连接", 15005, Way::kDraw},
    {"曲线连接线", 15006, Way::kDraw},
};

// Where the paint looks: the part's place with a margin.
constexpr int kMargin = 16;

// The editor's paint of the part alone on white, over its box and the margin around it
// (`box` as the part was placed, so that a part that moves or grows shows it).
QImage Paint(vx::VxDocument& doc, vx::VxUnit& part, const road::Place& box) {
  draw::Bitmap painted;
  const draw::Color blank = draw::Rgb(255, 255, 255);
  if (!painted.Create(int(std::ceil(box.w)) + 2 * kMargin, int(std::ceil(box.h)) + 2 * kMargin, blank)) return {};
  vx::VxGraphics dc(painted);
  dc.SetViewportOrigin({kMargin - int(std::floor(box.x)), kMargin - int(std::floor(box.y))});
  doc.PaintTo(dc, &part);
  return draw::QtImage(painted).copy();
}

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

class PartLooksRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartEditor();
    if (HasFatalFailure()) return;
    RegisterEditorPages();
  }
  vx::VxDocument& Doc() { return *editor_->view->Canvas().Document(); }
  static road::Place BoxOf(vx::VxUnit& part) {
    road::Place p{};
    part.get_Left(p.x);
    part.get_Top(p.y);
    part.get_Width(p.w);
    part.get_Height(p.h);
    return p;
  }
  // The kind placed from the toolbox on screen 0 as the user places it; null, with a
  // failure, when nothing was placed.
  vx::VxUnit* PlaceKind(const ToolboxPart& kind, QWidget* canvas) {
    vx::VxSheet& screen = Screen(0);
    const int before = screen.UnitCount();
    editor_->view->Canvas().SetActiveSheetIndex(0);
    QToolButton* button = Frame().Toolbox()->ItemButton(kind.command);
    if (button == nullptr) {
      ADD_FAILURE() << "no toolbox button";
      return nullptr;
    }
    if (kind.way == Way::kDrop) editor_->DropNextPart();
    if (kind.way == Way::kDraw) test::QueueDrawing(canvas, canvas->rect().center(), canvas->rect().center() + QPoint(60, 40));
    if (kind.way == Way::kSheetThenDraw) {
      ui::QueueModalActionForTesting([](QWidget* window) {
        if (auto* sheet = dynamic_cast<ui::PropertySheet*>(window)) sheet->Click(ui::kIdOk);
      });
    }
    button->click();
    if (kind.way == Way::kClickAfter) test::MouseClick(canvas, canvas->rect().center());
    if (kind.way == Way::kSheetThenDraw) {
      test::QueueDrawing(canvas, canvas->rect().center(), canvas->rect().center() + QPoint(40, 40));
      editor_->timers.Advance(100);
    }
    road::Pump();
    if (screen.UnitCount() != before + 1) {
      ADD_FAILURE() << "nothing placed";
      return nullptr;
    }
    return screen.UnitAt(before);
  }
  // Where a failing kind's two paints go, for whoever mends it.
  void Keep(const std::string& name, const QImage& before, const QImage& after) {
    const char* dir = std::getenv("KV_TEST_PICTURES");
    if (dir == nullptr) return;
    before.save(QString::fromStdString((fs::path(dir) / (name + "_placed.png")).string()));
    after.save(QString::fromStdString((fs::path(dir) / (name + "_ok.png")).string()));
  }
};

TEST_F(PartLooksRoad, EveryToolboxPartLooksTheSameAfterAnUntouchedOk) {
  ASSERT_TRUE(NewProjectWithWizard("looks")) << ::testing::PrintToString(Messages());
  // The history displays show the project's collector.
  project::Tables().system.collectorCount = 1;
  // The timer asks for a macro.
  project::Tables().macros.compiledCount = 1;
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  editor_->view->Canvas().Execute(u"SystemParams.ShowGrid = false", nullptr);
  for (const ToolboxPart& kind : kParts) {
    SCOPED_TRACE(kind.name);
    vx::VxSheet& screen = Screen(0);
    const size_t shown = Messages().size();
    const int before = screen.UnitCount();
    vx::VxUnit* placed = PlaceKind(kind, canvas);
    if (placed == nullptr) continue;
    const road::Place box = BoxOf(*placed);
    const QImage painted = Paint(Doc(), *placed, box);
    ASSERT_FALSE(painted.isNull());
    bool closed = false;
    vx::VxUnit* edited = EditWithSheet(0, placed, [&](ui::PropertySheet& sheet) {
      sheet.Click(ui::kIdOk);
      closed = !sheet.InModalLoop();
    });
    if (edited == nullptr) {
      ADD_FAILURE() << "no sheet opened";
      continue;
    }
    const std::vector<std::string> all = Messages();
    EXPECT_TRUE(closed) << ::testing::PrintToString(std::vector<std::string>(all.begin() + long(shown), all.end()));
    EXPECT_EQ(screen.UnitCount(), before + 1);
    const QImage again = Paint(Doc(), *edited, box);
    const int differing = Differing(painted, again);
    EXPECT_EQ(differing, 0) << "pixels that changed";
    if (differing != 0) Keep(std::to_string(kind.command), painted, again);
    // The next kind has the screen to itself.
    screen.ClearSelection();
    screen.DeleteUnit(edited);
  }
}

// The share of a region's pixels in which the simulated panel's first frame differs from the
// editor's paint of the screen taken to the panel's 16-bit colours; the panel draws the
// parts one pixel left of and below where the editor paints them.
double DifferingShare(const QImage& frame, const QImage& painted, const road::Place& area) {
  constexpr int kShiftX = -1, kShiftY = 1;
  int differing = 0, all = 0;
  for (int y = int(area.y); y < int(area.y + area.h); ++y)
    for (int x = int(area.x); x < int(area.x + area.w); ++x) {
      const QRgb p = painted.pixel(x, y);
      const QRgb rounded = qRgb(qRed(p) & 0xF8, qGreen(p) & 0xFC, qBlue(p) & 0xF8);
      const QRgb q = frame.pixel(road::kLcdX + x + kShiftX, road::kLcdY + y + kShiftY);
      differing += qRgb(qRed(q) & 0xF8, qGreen(q) & 0xFC, qBlue(q) & 0xF8) != rounded;
      ++all;
    }
  return all == 0 ? 1.0 : double(differing) / all;
}

TEST_F(PartLooksRoad, EveryToolboxPartShowsOnThePanelAsTheEditorPaintsIt) {
  ASSERT_TRUE(NewProjectWithWizard("panel")) << ::testing::PrintToString(Messages());
  editor_->view->Canvas().Execute(u"SystemParams.ShowGrid = false", nullptr);
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  int run = 0;
  for (const ToolboxPart& kind : kParts) {
    if (kind.panel == Panel::kNotCompiled) continue;
    SCOPED_TRACE(kind.name);
    vx::VxUnit* placed = PlaceKind(kind, canvas);
    if (placed == nullptr) continue;
    placed->MoveBy(10 - placed->Left(), 10 - placed->Top());
    const road::Place box = BoxOf(*placed);
    Screen(0).ClearSelection();
    road::Pump();
    const QImage painted = canvas->grab().toImage();
    CompileProject();
    if (HasFatalFailure()) return;
    const fs::path frames = dir_.path() / ("frames" + std::to_string(run++));
    HeadlessRun(frames, test::ScriptAnswer::AwaitLine(frames / "shown") + "png start.png\nquit\n");
    QImage start;
    {
      // The screen shows once a corner away from the part has the screen's colour.
      const auto rounded = [](QRgb p) { return qRgb(qRed(p) & 0xF8, qGreen(p) & 0xFC, qBlue(p) & 0xF8); };
      const QRgb corner = rounded(painted.pixel(470, 312));
      test::ScriptAnswer shown(frames / "shown", test::FrameShows(frames, [&](const QImage& frame) {
        return rounded(frame.pixel(road::kLcdX + 470, road::kLcdY + 312)) == corner;
      }));
      ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
      road::Pump();
      start = road::AwaitPicture(frames / "start.png");
    }
    editor_->view->CompileCommands().Launcher().Join();
    road::Pump();
    ASSERT_FALSE(start.isNull()) << "the first picture";
    const road::Place area{box.x, box.y, std::min(box.w, 470.0 - box.x), std::min(box.h, 310.0 - box.y)};
    // Text the panel writes covers a part of the box, never most of it; what a value
    // draws is the panel's own.
    if (kind.panel != Panel::kFromValue) {
      const double share = DifferingShare(start, painted, area);
      const double bound = kind.panel == Panel::kSame ? 0.01 : 0.25;
      EXPECT_LT(share, bound) << "of the part's pixels differ";
      if (share >= bound)
        Keep("panel_" + std::to_string(kind.command), painted.copy(int(box.x), int(box.y), int(area.w), int(area.h)),
             start.copy(road::kLcdX + int(box.x) - 1, road::kLcdY + int(box.y) + 1, int(area.w), int(area.h)));
    }
    Screen(0).DeleteUnit(placed);
  }
}

// A multi-state lamp of three states whose states get background colours of their own,
// filled solid ("纯色"), shows each state's colour in its sheet's preview and on the canvas.
TEST_F(PartLooksRoad, AMultiStateLampShowsEachStatesColour) {
  using P = pages::CPolymorphismLamp;
  ASSERT_TRUE(NewProjectWithWizard("states")) << ::testing::PrintToString(Messages());
  editor_->view->Canvas().Execute(u"SystemParams.ShowGrid = false", nullptr);
  const uint32_t colours[] = {0x00C000, 0x00FFFF, 0x0000FF};  // 0x00BBGGRR: green, yellow, red
  vx::VxUnit* lamp = PlaceFromToolbox(0, 53047, {40, 40, 60, 60});
  ASSERT_NE(lamp, nullptr);
  std::vector<QRgb> previewed;
  ASSERT_TRUE(SetWithSheet<P>(0, lamp, [&](P& page) {
    // Three states (总状态数), checked as the field is left.
    page.SetItemText(P::kIdCount, "3");
    page.SendCommand(P::kIdCount, ui::Notify::KillFocus);
    road::Pump();
    for (int s = 0; s < 3; ++s) {
      page.SetItemText(P::kIdState, std::to_string(s));
      road::Pump();
      page.SetItemColor(P::kIdBackColour, draw::Color(colours[s]));
      road::Pump();
      page.SetItemSel(P::kIdPattern, 1);  // 纯色
      page.SendCommand(P::kIdPattern, ui::Notify::SelChange);
      road::Pump();
      QWidget* preview = page.Item(1002);
      ASSERT_NE(preview, nullptr);
      const QImage shown = preview->grab().toImage();
      previewed.push_back(shown.pixel(shown.width() / 2, shown.height() / 2 + 12));
    }
  }));
  for (int s = 0; s < 3; ++s) {
    const QColor want(int(colours[s] & 0xFF), int((colours[s] >> 8) & 0xFF), int((colours[s] >> 16) & 0xFF));
    EXPECT_EQ(QColor(previewed[size_t(s)]).name().toStdString(), want.name().toStdString()) << "preview of state " << s;
  }
  vx::VxUnit* placed = Screen(0).UnitAt(Screen(0).UnitCount() - 1);
  for (int s = 0; s < 3; ++s) {
    const std::string shape = "SHAPE" + std::to_string(s);
    for (int k = 0; k < 32; ++k) parts::SetPropertyByPath(*placed, "SHAPE" + std::to_string(k) + ".Visible", k == s);
    const QImage painted = Paint(Doc(), *placed, BoxOf(*placed));
    const QColor want(int(colours[s] & 0xFF), int((colours[s] >> 8) & 0xFF), int((colours[s] >> 16) & 0xFF));
    EXPECT_EQ(QColor(painted.pixel(kMargin + 8, kMargin + 8)).name().toStdString(), want.name().toStdString())
        << "canvas, state " << s;
  }
  // The panel shows state 0 while its word is 0, in the panel's 16-bit colours.
  for (int k = 0; k < 32; ++k) parts::SetPropertyByPath(*placed, "SHAPE" + std::to_string(k) + ".Visible", k == 0);
  CompileProject();
  if (HasFatalFailure()) return;
  const auto green = [](QRgb p) { return (qRed(p) & 0xF8) == 0x00 && (qGreen(p) & 0xFC) == 0xC0 && (qBlue(p) & 0xF8) == 0x00; };
  // Inside the lamp's fill, with room for the panel's one-pixel shift.
  const auto fillOf = [](const QImage& frame) { return frame.pixel(road::kLcdX + 40 + 10, road::kLcdY + 40 + 10); };
  const fs::path frames = dir_.path() / "frames";
  HeadlessRun(frames, test::ScriptAnswer::AwaitLine(frames / "booted") + "png start.png\nquit\n");
  QImage start;
  {
    test::ScriptAnswer booted(frames / "booted",
                              test::FrameShows(frames, [&](const QImage& frame) { return green(fillOf(frame)); }));
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    road::Pump();
    start = road::AwaitPicture(frames / "start.png");
  }
  ASSERT_FALSE(start.isNull()) << "the first picture";
  EXPECT_TRUE(green(fillOf(start))) << QColor(fillOf(start)).name().toStdString();
  editor_->view->CompileCommands().Launcher().Join();
  road::Pump();
}

}  // namespace
}  // namespace kv
