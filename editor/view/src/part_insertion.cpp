// CSmView: placing parts. Most kinds come from their template document, loaded into the
// template canvas as the library the editor canvas places units from; the drawn shapes
// come from the engine's drawing tools; the static picture and the picture display are
// assembled in the template canvas and pasted. A timer made by its sheet waits on the
// clipboard until the view's timer lets the user draw where it goes.
#include <filesystem>
#include <memory>

#include <QMouseEvent>
#include <QWidget>

#include "common/format.h"
#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/unit_counts.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/default_record.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "project/tables.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "view/edit_commands.h"
#include "view/sm_view.h"
#include "widgets/style_combos.h"

namespace kv {

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int32_t Integer(const std::string& line) { return int32_t(std::atol(line.c_str())); }

// A fill style's pattern code, through the one table the style combos use.
int32_t PatternCode(int32_t index) { return kv::IndexToPattern(index); }

void SelectAlone(vx::VxSheet& sheet, vx::VxUnit* unit) {
  sheet.ClearSelection();
  if (unit != nullptr) sheet.Select(unit);
}

// The left button's press and release on the canvas while the user draws a part's place.
// The engine draws no rectangle for a click without a drag; the click still says where
// the part goes. A drawing ended by Esc or the right button has no release.
class ClickWatch : public QObject {
 public:
  explicit ClickWatch(QWidget* viewport) : viewport_(viewport) {
    if (viewport_ != nullptr) viewport_->installEventFilter(this);
  }
  bool Clicked() const { return released_; }
  QPoint Press() const { return press_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != viewport_ || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
      return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      pressed_ = true;
      released_ = false;
      press_ = mouse->position().toPoint();
    } else if (pressed_) {
      released_ = true;
    }
    return false;
  }

 private:
  QWidget* viewport_;
  bool pressed_ = false, released_ = false;
  QPoint press_;
};

}  // namespace

void CSmView::ShowMissingFile(int number) {
  ShowShellMessage(Format("[%d] 缺少文件，请重新安装软件！", number), mb::kOk | mb::kIconExclamation);
}

void CSmView::InsertPart(int kind) {
  // The history displays show the project's collector: without one (0) they say so and
  // nothing is placed; a count that is neither 0 nor 1 places nothing either.
  if (kind == 77 || kind == 80) {
    const int32_t collectors = project::Tables().system.collectorCount;
    if (collectors == 0) ShowShellMessage("历史数据资料未建立!", mb::kOk | mb::kIconExclamation);
    if (collectors != 1) return;
  }
  // The static picture has no template: it is assembled from the program's picture, on
  // whichever road it is asked for (the toolbox or the insert menu).
  if (kind == 57) {
    OnInsertStaticPicture();
    return;
  }
  // The timer is set in its sheet first; only its OK lets the user draw where it goes.
  if (kind == kKindTimer) {
    OnInsertTimer();
    return;
  }
  if (BeginShapeTool(kind)) return;
  if (LoadPartTemplate(kind) != nullptr) canvas_.NewUnit(templateCanvas_.ActiveSheet()->Name(), 1);
}

vx::VxUnit* CSmView::LoadPartTemplate(int kind) {
  const std::string path = GetPartTemplatePath(kind);
  if (!FileExists(path)) {
    ShowMissingFile(10008);
    return nullptr;
  }
  templateCanvas_.Design(Utf8ToUtf16(path));
  templateCanvas_.SetLibrary(true);
  vx::VxSheet* sheet = templateCanvas_.ActiveSheet();
  vx::VxUnit* part = sheet != nullptr ? sheet->UnitAt(0) : nullptr;
  if (part == nullptr) {
    ShowMissingFile(10008);
    return nullptr;
  }
  // The record counts the parts of the screen before the new one joins it.
  part->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(kind, {canvas_.ActiveSheet()})));
  part->put_Protect(kind == 19 || kind == 23 ? 128 : kind == 81 ? 236 : 0);
  part->put_SelectMode(0);
  part->put_Locked(0);
  part->put_Id(kind);
  if (kind == 81) {
    part->put_Width(30.0);
    part->put_Height(30.0);
  }
  SelectAlone(*sheet, part);
  return part;
}

void CSmView::OnInsertTimer() {
  g_currentKind = kKindTimer;
  g_editExisting = 0;
  // The sheet's page sets the new timer's lines, starting from the kind's default record.
  auto lines = std::make_unique<parts::PartPropertyImage>();
  parts::SplitPropertyList(parts::BuildDefaultPartRecord(kKindTimer, {canvas_.ActiveSheet()}),
                           size_t(parts::PropertyLineCount(kKindTimer)), *lines);
  if (RunSettingsSheet(kKindTimer, lines.get()) != kv::ui::kIdOk) return;
  // The new timer the sheet's OK hands over: the kind's template with the sheet's lines.
  vx::VxUnit* timer = LoadPartTemplate(kKindTimer);
  if (timer == nullptr) return;
  timer->SetDescription(gbk::ToUtf16(parts::JoinPropertyList(*lines, size_t(parts::PropertyLineCount(kKindTimer)))));
  templateCanvas_.CopyToClipboard();
  placePartRequest_ = true;
}

vx::VxUnit* CSmView::PasteOnDrawnRect(PartBox* drawn) {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return nullptr;
  vx::VxDocument* doc = canvas_.Document();
  ui::Window* window = doc != nullptr && doc->HasWindow() ? doc->Window().Widget() : nullptr;
  canvas_.BeginUpdate();
  ClickWatch click(window != nullptr ? window->viewport() : nullptr);
  if (vx::VxUnit* rect = canvas_.NewUnit(u"Rect", 0)) {
    rect->get_Left(drawn->left);
    rect->get_Top(drawn->top);
    rect->get_Width(drawn->width);
    rect->get_Height(drawn->height);
    sheet->DeleteUnit(rect);
  } else if (click.Clicked()) {
    // Where the drawing would have started: the press, on the grid when it shows.
    vx::VxPoint at{double(click.Press().x()), double(click.Press().y())};
    doc->ClientToSheet(at);
    doc->SnapPointToGrid(at);
    *drawn = {at.x, at.y, 0, 0};
  } else {
    canvas_.EndUpdate();
    return nullptr;
  }
  sheet->ClearSelection();
  canvas_.PasteFromClipboard();
  if (sheet->Selection().empty()) {
    canvas_.EndUpdate();
    return nullptr;
  }
  vx::VxUnit* part = sheet->Selection().front();
  // A box drawn by a click has no size: the unit keeps its own.
  if (drawn->width <= 0 || drawn->height <= 0) {
    part->get_Width(drawn->width);
    part->get_Height(drawn->height);
  }
  part->put_Locked(0);
  part->put_Protect(0);
  part->put_SelectMode(0);
  return part;
}

void CSmView::PlaceNewPart() {
  placePartRequest_ = false;
  PartBox drawn;
  vx::VxUnit* part = PasteOnDrawnRect(&drawn);
  if (part == nullptr) return;
  const int32_t kind = g_currentKind;
  PartBox box = drawn;
  if (kind == 23) {
    box.height = drawn.width;
    part->put_Protect(128);
  } else if (kind == 19) {
    double w = 0, h = 0;
    part->get_Width(w);
    part->get_Height(h);
    // The pasted meter's own proportions; a flat one keeps the drawn height.
    box.height = w > 0 && h > 0 ? drawn.width / (w / h) : drawn.height;
    part->put_Protect(128);
  } else if (kind == kKindTimer) {
    box.width = box.height = 30.0;
    part->put_Protect(236);
  }
  part->put_Left(box.left);
  part->put_Top(box.top);
  part->put_Width(box.width);
  part->put_Height(box.height);
  g_currentUnit = part;
  part->put_Id(kind);
  frame_.ShowPositionBoxes(box.left, box.top, box.width, box.height);
  canvas_.EndUpdate();
  // The list the part came with goes back as it is.
  ReadPartProperties();
  if (damagedPart_) {
    damagedPart_ = false;
    return;
  }
  WritePartProperties();
  canvas_.CopyToClipboard();
  UpdateStateCombo(part);
}

bool CSmView::BeginShapeTool(int kind) {
  setFocus();
  canvas_.setFocus();
  g_drawingToolActive = 1;
  const ShapeTool* tool = FindShapeTool(kind);
  if (tool == nullptr) return false;
  // The engine draws the shape while the user drags; no unit means the tool was cancelled.
  // The drawing and the part's name and style are one undo step.
  vx::VxCommit commit(canvas_.Document());
  vx::VxUnit* shape = canvas_.NewUnit(tool->engineClass, tool->param);
  if (shape == nullptr) {
    commit.Revert();
    g_drawingToolActive = 0;
    return true;
  }
  FinishShape(*tool, *shape);
  commit.Push();
  g_drawingToolActive = tool->staysActive ? 1 : 0;
  return true;
}

void CSmView::FinishShape(const ShapeTool& tool, vx::VxUnit& shape) {
  shape.put_Id(tool.kind);
  const vx::VxSheet* sheet = canvas_.ActiveSheet();
  const std::string name = RunningPartName(sheet, tool.prefix, CountUnitsNamed(sheet, tool.prefix));
  shape.SetName(gbk::ToUtf16(name));
  parts::PartPropertyImage& image = parts::PropertyImage();
  // The lines after the name are as the image holds them: a new shape starts from empty ones.
  for (std::string& line : image) line.clear();
  if (tool.closed) {
    const char* lines[] = {"16777215", "16777215", "0", "1", "1", "1", "100"};
    for (size_t i = 0; i < std::size(lines); ++i) image[i] = lines[i];
    image[kClosedShapeNameLine] = name;
    ApplyShapeStyle(shape);
  } else {
    const char* lines[] = {"16777215", "1", "1", "0", "0", "100"};
    for (size_t i = 0; i < std::size(lines); ++i) image[i] = lines[i];
    image[kLineShapeNameLine] = name;
    ApplyLineStyle(shape);
  }
}

void CSmView::ApplyShapeStyle(vx::VxUnit& shape) {
  const parts::PartPropertyImage& image = parts::PropertyImage();
  const char* members[] = {"BackColor", "frontcolor", "linecolor", "linetype", "linewidth", "pattern", "alpha"};
  for (size_t i = 0; i < std::size(members); ++i) {
    const int32_t value = Integer(image[i]);
    parts::SetPropertyByPath(shape, members[i], i == 5 ? PatternCode(value) : value);
  }
  g_currentUnit = &shape;
  WritePartProperties();
}

void CSmView::ApplyLineStyle(vx::VxUnit& line) {
  const parts::PartPropertyImage& image = parts::PropertyImage();
  const char* members[] = {"linecolor", "linetype", "linewidth", "EndCap", "EndArrow", "alpha"};
  for (size_t i = 0; i < std::size(members); ++i) parts::SetPropertyByPath(line, members[i], Integer(image[i]));
  g_currentUnit = &line;
  WritePartProperties();
}

void CSmView::ApplyStaticTextProperties(vx::VxUnit& text) {
  const parts::PartPropertyImage& image = parts::PropertyImage();
  // A static text placed from its template is a box rc1 holding the text txt1: the fill
  // goes to the box, the rest to the text. Drawn with the text tool it is one text unit.
  vx::VxUnit* box = parts::FindUnitByPath(text, "rc1");
  vx::VxUnit* label = parts::FindUnitByPath(text, "txt1");
  auto set = [&](const char* member, const parts::PropertyValue& value) {
    parts::SetPropertyByPath(label != nullptr ? *label : text, member, value);
  };
  auto fill = [&](const char* member, const parts::PropertyValue& value) {
    parts::SetPropertyByPath(box != nullptr && label != nullptr ? *box : text, member, value);
  };
  fill("backcolor", Integer(image[0]));
  fill("frontcolor", Integer(image[1]));
  set("fontcolor", Integer(image[2]));
  set("fontbold", Integer(image[3]) == 1);
  set("fontitalic", Integer(image[4]) == 1);
  set("fontsize", int32_t(FontSizeFromIndex(Integer(image[5]))));
  set("fontunderline", Integer(image[6]));
  set("lineinterval", Integer(image[7]));
  fill("pattern", PatternCode(Integer(image[8])));
  set("textalign", Integer(image[9]) + 1);
  set("wordinterval", Integer(image[10]));
  fill("alpha", Integer(image[11]));
  set("text", gbk::ToUtf16(image[13]));
  set("fontstyle", Integer(image[4]));
  set("fontname", gbk::ToUtf16(image[12]));
}

void CSmView::OnInsertStaticPicture() {
  const std::string picture = GetAppDirectory() + "/log.jpg";
  if (!FileExists(picture)) {
    ShowMissingFile(10012);
    return;
  }
  templateCanvas_.Run(u"");
  vx::VxSheet* sheet = templateCanvas_.ActiveSheet();
  vx::VxUnit* rect = sheet ? vx::VxCreateUnit(*templateCanvas_.Document(), sheet, u"Rect", 0, 0, 100.0, 100.0) : nullptr;
  if (rect == nullptr) return;
  parts::SetPropertyByPath(*rect, "Pattern", int32_t{254});
  parts::SetPropertyByPath(*rect, "LineType", int32_t{0});
  parts::SetPropertyByPath(*rect, "Picture", Utf8ToUtf16(picture));
  rect->put_Id(57);
  rect->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(57, {canvas_.ActiveSheet()})));
  SelectAlone(*sheet, rect);
  templateCanvas_.CopyToClipboard();
  canvas_.Paste();
}

void CSmView::OnInsertPictureDisplay() {
  const std::string picture = GetAppDirectory() + "/log.jpg";
  const std::string path = GetPartTemplatePath(26);
  if (!FileExists(picture) || !FileExists(path)) {
    ShowMissingFile(10009);
    return;
  }
  templateCanvas_.Run(Utf8ToUtf16(path));
  vx::VxSheet* sheet = templateCanvas_.ActiveSheet();
  if (sheet == nullptr) {
    ShowMissingFile(10010);
    return;
  }
  vx::VxUnit* part = sheet->UnitAt(0);
  if (part == nullptr) {
    ShowMissingFile(10011);
    return;
  }
  for (const char* path : {"rect1.Picture", "rect2.Picture"}) parts::SetPropertyByPath(*part, path, Utf8ToUtf16(picture));
  part->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(26, {canvas_.ActiveSheet()})));
  SelectAlone(*sheet, part);
  templateCanvas_.CopyToClipboard();
  canvas_.Paste();
}

void CSmView::AddPartCommands() {
  auto& commands = frame_.Commands();
  const auto projectOpen = frame_.ProjectOpenRule();
  // A row the frame's menus declared already gets the view's handler.
  auto bind = [&](int id, std::function<void()> handler) {
    if (!commands.Add({.id = id, .handler = handler, .update = projectOpen})) commands.SetHandler(id, handler);
  };
  for (const InsertCommand& c : InsertCommands()) bind(c.command, [this, kind = c.kind] { InsertPart(kind); });
  for (const ShapeTool& t : ShapeTools()) bind(t.command, [this, kind = t.kind] { InsertPart(kind); });
  bind(kCmdInsertStaticPicture, [this] { OnInsertStaticPicture(); });
  bind(kCmdInsertPictureDisplay, [this] { OnInsertPictureDisplay(); });
  bind(53073, [this] { OnInsertHistoryTrend(); });
  bind(53069, [this] { OnInsertHistoryDataDisplay(); });
  // The timer's sheet comes first; its OK lets the user draw where the timer goes.
  if (!commands.Add({.id = kCmdInsertTimer, .handler = [this] { OnInsertTimer(); }, .update = projectOpen}))
    commands.SetHandler(kCmdInsertTimer, [this] { OnInsertTimer(); });
  bind(kCmdProperties, [this] { OnOpenProperties(); });
  frame_.dialogs.partSheet = [this](int32_t code) { RunSettingsSheet(code); };
}

}  // namespace kv
