// CSmView: what the user does on the editor canvas. A selection change shows the one
// selected part's kind, position and size in the status bar and fills the state combo; a
// drag keeps the selection on the page; the view's keys copy, paste, delete and nudge;
// a right click on the page opens the canvas menu.
#include <QContextMenuEvent>
#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>


#include "editor/frame/command_layout.h"
#include "editor/shell/debug_log.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "engine/api/window.h"
#include "platform/ui/button_up_hook.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/window.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv {

int g_nudgeDirection = 0;

namespace {

// The status pane of messages, and the one that names the selected part's kind.
constexpr int kPaneMessage = 0;
constexpr int kPanePartKind = 1;
constexpr const char* kPasteHintText = "单击画面放置粘贴的对象（右键取消）";
// The canvas's tool while it waits for the click that pastes (the control's Paste).
constexpr int32_t kPasteTool = 116;

// Units a drag may take off the page: the line kinds, the border units and 200.
bool StaysUnclamped(int32_t id) {
  switch (id) {
    case 51: case 52: case 55: case 59: case 60: case 61: case 100: case 200: return true;
    default: return false;
  }
}

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};
Box BoxOf(const vx::VxUnit& unit) {
  Box b;
  unit.get_Left(b.left);
  unit.get_Top(b.top);
  unit.get_Width(b.width);
  unit.get_Height(b.height);
  return b;
}

vx::VxUnit* LastNamed(const vx::VxSheet& sheet, std::u16string_view name) {
  vx::VxUnit* found = nullptr;
  for (int i = 0; i < sheet.UnitCount(); ++i)
    if (vx::VxUnit* u = sheet.UnitAt(i); u != nullptr && u->Name() == name) found = u;
  return found;
}

kv::ui::MenuItem Cmd(int id, const char* caption = "") { return {caption, id, {}}; }
kv::ui::MenuItem Sep() { return {}; }
kv::ui::MenuItem Sub(const char* caption, std::vector<kv::ui::MenuItem> items) { return {caption, 0, std::move(items)}; }

}  // namespace

const std::vector<kv::ui::MenuItem>& CanvasMenu() {
  static const std::vector<kv::ui::MenuItem> menu = [] {
    // The insert commands, a separator after each but inside two runs.
    const int inserts[] = {53042, 53043, 53044, 53045, 53046, 53047, 53049, 53050, 53051, 53052, 53053, 53054,
                           53055, 53056, 53057, 53058, 53059, 53060, 53061, 53062, 53063, 53064, 53065, 53066,
                           53067, 53068, 53069, 53070, 53071, 53072, 53073, 53074, 53076, 53048};
    std::vector<kv::ui::MenuItem> insert;
    for (size_t i = 0; i < std::size(inserts); ++i) {
      insert.push_back(Cmd(inserts[i]));
      const bool joined = inserts[i] == 53062 || inserts[i] == 53064 || inserts[i] == 53065;
      if (i + 1 < std::size(inserts) && !joined) insert.push_back(Sep());
    }
    std::vector<kv::ui::MenuItem> gridSizes;
    for (int n = kGridWidthSmallest; n <= kGridWidthLargest; ++n)
      gridSizes.push_back(Cmd(kCmdGridWidthFirst + n - kGridWidthSmallest));
    return std::vector<kv::ui::MenuItem>{
        Cmd(kCmdProperties, "属性(&P)"),
        Sep(),
        Sub("插入", insert),
        Sub("图库", {Cmd(kCmdOpenGallery, "打开图库(&O)"), Cmd(kCmdMakeGallery, "生成图库(&N)")}),
        Sep(),
        Cmd(kCmdCut, "剪切(&T)         \tCtrl+X"),
        Cmd(kCmdCopy, "复制(&C)\tCtrl+C"),
        Cmd(kCmdMultiCopy, "多重复制(&D)\tCtrl+D"),
        Cmd(kCmdPaste, "粘贴(&P)\tCtrl+V"),
        Cmd(kCmdDelete, "删除(&D)\tDel"),
        Sep(),
        Cmd(kCmdSelectAll, "全选(&A)\tCtrl+A"),
        Sep(),
        Sub("对齐", {Cmd(kCmdAlignTop, "上对齐(&U)"), Cmd(kCmdAlignBottom, "下对齐(&D)"), Cmd(kCmdAlignVCenter, "垂直居中(&V)"),
                     Cmd(kCmdAlignLeft, "左对齐(&L)"), Cmd(kCmdAlignRight, "右对齐(&R)"), Cmd(kCmdAlignHCenter, "水平居中(&H)"),
                     Cmd(kCmdSameWidth, "宽度相同"), Cmd(kCmdSameHeight, "高度相同"), Cmd(kCmdSameSize, "高度宽度相同"), Sep(),
                     Cmd(kCmdSpaceHorizontally, "水平等间距"), Cmd(kCmdSpaceVertically, "垂直等间距")}),
        Sub("层次", {Cmd(kCmdBringToTop, "对象移到最前层(&F)"), Cmd(kCmdBringForward, "对象前移一层"),
                     Cmd(kCmdSendToBottom, "对象移到最后层(&B)"), Cmd(kCmdSendBackward, "对象后移一层")}),
        Sub("旋转", {Cmd(kCmdFreeRotate, "自由旋转(&F)"), Cmd(kCmdMirrorHorizontal, "水平翻转(&H)"),
                     Cmd(kCmdMirrorVertical, "垂直翻转(&V)")}),
        Sep(),
        Sub("组合", {Cmd(kCmdGroup, "组合(&G)"), Cmd(kCmdUngroup, "取消组合(&U)")}),
        Sep(),
        Sub("图象比例", {Cmd(kCmdZoomIn, "图象放大(&B)"), Cmd(kCmdZoomReset, "图象复原(&R)"), Cmd(kCmdZoomOut, "图象缩小(&S)")}),
        Sep(),
        Cmd(kCmdGrid, "网格"),
        Sub("网格宽度", gridSizes),
        Sep(),
        Sub("模拟状态", {Cmd(kCmdStateOn, "ON"), Cmd(kCmdStateOff, "OFF")}),
        Sep(),
        Sub("画面", {Cmd(kCmdNewScreen, "新建画面"), Cmd(kCmdScreenSettings, "画面属性(&P)"), Cmd(kCmdRemoveScreen, "删除画面(&D)")}),
    };
  }();
  return menu;
}

void CSmView::ShowPasteHint() {
  const vx::VxDocument* doc = canvas_.Document();
  if (doc == nullptr || doc->Tool() != kPasteTool) return;
  frame_.SetPaneText(kPaneMessage, kPasteHintText);
  pasteHint_ = true;
}

void CSmView::UpdatePasteHint() {
  const vx::VxDocument* doc = canvas_.Document();
  if (!pasteHint_ || (doc != nullptr && doc->Tool() == kPasteTool)) return;
  frame_.SetPaneText(kPaneMessage, "");
  pasteHint_ = false;
}

void CSmView::OnSelectChange() {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return;
  QComboBox* combo = frame_.StateCombo();
  const std::vector<vx::VxUnit*>& selection = sheet->Selection();
  if (selection.size() != 1) {
    frame_.HidePositionBoxes();
    frame_.SetPaneText(kPanePartKind, "");
    if (combo != nullptr) combo->setEnabled(false);
    frame_.singleSelection = 0;
    return;
  }
  if (combo != nullptr) combo->setEnabled(true);
  frame_.singleSelection = 1;
  vx::VxUnit* unit = selection.front();
  if (unit == nullptr) return;
  UpdateStateCombo(unit);
  int32_t kind = 0;
  double left = 0, top = 0;
  if (unit->get_Id(kind) != 0 || unit->get_Left(left) != 0 || unit->get_Top(top) != 0 ||
      unit->get_Height(selHeight_) != 0 || unit->get_Width(selWidth_) != 0) {
    WriteDebugLog("OnOnSelectChangeVxctrl1 ERROR.");
    return;
  }
  frame_.SetPaneText(kPanePartKind, GetPartKindName(kind));
  frame_.ShowPositionBoxes(left, top, selWidth_, selHeight_);
}

bool CSmView::PageSize(double* width, double* height) const {
  const int index = canvas_.ActiveSheetIndex();
  if (index < 0 || index >= project::kScreenTableEntries) return false;
  const project::ScreenTableEntry& entry = project::Tables().screens[size_t(index)];
  *width = entry.width;
  *height = entry.height;
  return entry.width > 0 && entry.height > 0;
}

void CSmView::OnMouseMove(double x, double y) {
  (void)x;
  (void)y;
  UpdatePasteHint();
  if (g_drawingToolActive != 0) return;
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr || sheet->Selection().empty()) return;
  vx::VxUnit* first = sheet->Selection().front();
  double W = 0, H = 0;
  if (first == nullptr || StaysUnclamped(parts::PartKindOf(*first)) || !PageSize(&W, &H)) return;
  // The selection as a whole, then its first unit alone.
  vx::VxGroup* group = sheet->SelectionGroup();
  const Box all = BoxOf(*group);
  double left = all.left, top = all.top;
  if (left <= 0) left = 0;
  if (top <= 0) top = 0;
  if (left + all.width >= W) left = W - all.width;
  if (top + all.height >= H) top = H - all.height;
  if (left != all.left || top != all.top) group->MoveTo(left, top);
  const Box one = BoxOf(*first);
  if (one.left + one.width >= W && one.left != W - one.width) first->put_Left(W - one.width);
  if (one.top + one.height >= H && one.top != H - one.height) first->put_Top(H - one.height);
  const Box now = BoxOf(*first);
  if (now.left < 0) first->put_Left(0);
  if (now.top < 0) first->put_Top(0);
  if (now.width > W) first->put_Width(W);
  if (now.height > H) first->put_Height(H);
}

void CSmView::OnAddUnit(vx::VxUnit* unit) {
  (void)unit;
  g_drawingToolActive = 0;
}

void CSmView::OnDeleteUnit(vx::VxUnit* unit) {
  // A piece of a split animation part that goes (undo, delete) is no longer held.
  if (unit != nullptr && (unit == anim_.path || unit == anim_.mover)) anim_.path = anim_.mover = nullptr;
}

void CSmView::OnLButtonDown(double x, double y) {
  char line[96];
  std::snprintf(line, sizeof line, "OnLButtonDown %.1f, %.1f", x, y);
  TraceView(line);
}

void CSmView::OnLButtonUp(double x, double y) {
  (void)x;
  (void)y;
  g_drawingToolActive = 0;
}

void CSmView::OnSheetChange(vx::VxSheet* sheet) {
  (void)sheet;
  // A split animation part is whole again before its page is left.
  if (anim_.split) MergeAnimationPart();
  ReleaseHeldUnits();
}

// --- the path of an animation part ----------------------------------------------------------
// A second button-up on one selected animation part splits it into its path line and its
// moving unit and leaves the path selected for editing; the next button-up joins them again
// under the part's name, list and kind.

namespace {
constexpr std::u16string_view kAnimationPrefix = u"MEveAnimate";
}  // namespace

void CSmView::WatchButtonUps() {
  mouseUps_ = kv::ui::HookButtonUps(this, [this] {
    g_drawingToolActive = 0;
    UpdatePasteHint();  // the press pasted
    // The release that ends a drag belongs to the drag: the path can be dragged as often as
    // needed while split, and the units the drag moves stay as they are until it ends.
    vx::VxDocument* doc = canvas_.Document();
    if (doc != nullptr && doc->HasWindow() && doc->Window().InGesture()) return false;
    return AnimationPathEdit();
  });
}

bool CSmView::AnimationPathEdit() {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return false;
  if (anim_.split) {
    MergeAnimationPart();
    anim_.armed = false;
    return false;
  }
  const std::vector<vx::VxUnit*> selection = sheet->Selection();
  if (selection.size() != 1) {
    anim_.armed = false;
    return false;
  }
  vx::VxUnit* part = selection.front();
  if (part == nullptr) return true;
  const std::u16string& name = part->Name();
  vx::VxUnit* path = parts::FindUnitByPath(*part, "MoveLine2");
  vx::VxUnit* mover = parts::FindUnitByPath(*part, "MoveMoveUnit2");
  if (name.compare(0, kAnimationPrefix.size(), kAnimationPrefix) != 0 || path == nullptr || mover == nullptr) {
    anim_.armed = false;
    return false;
  }
  if (!anim_.armed) {
    anim_.armed = true;
    return false;
  }
  anim_.armed = false;
  anim_.name = name;
  anim_.description = part->Description();
  anim_.kind = parts::PartKindOf(*part);
  anim_.pathName = path->Name();
  anim_.moverName = mover->Name();
  canvas_.SplitElement();
  const std::vector<vx::VxUnit*> pieces = sheet->Selection();
  if (pieces.size() < 2) return false;
  anim_.sheet = sheet;
  anim_.path = pieces[0];
  anim_.mover = pieces[1];
  sheet->ClearSelection();
  sheet->Select(anim_.path);
  anim_.split = true;
  return false;
}

void CSmView::MergeAnimationPart() {
  anim_.split = false;
  vx::VxSheet* sheet = anim_.sheet;
  vx::VxUnit* path = anim_.path;
  vx::VxUnit* mover = anim_.mover;
  anim_.sheet = nullptr;
  anim_.path = anim_.mover = nullptr;
  // Only units still on their page are joined: a page or a unit that went is no longer held.
  if (sheet == nullptr || canvas_.FindSheet(sheet) < 0 || sheet->IndexOfUnit(path) < 0 || sheet->IndexOfUnit(mover) < 0)
    return;
  const std::vector<vx::VxUnit*> before = sheet->Selection();
  vx::VxUnit* kept = before.empty() || before.front() == path || before.front() == mover ? nullptr : before.front();
  vx::VxCommit commit(canvas_.Document(), true);
  path->SetName(anim_.pathName);
  mover->SetName(anim_.moverName);
  sheet->ClearSelection();
  sheet->Select(path);
  sheet->Select(mover);
  vx::VxElement* part = vx::VxMergeElement(*canvas_.Document(), sheet);
  if (part == nullptr) return commit.Revert();
  part->SetName(anim_.name);
  part->SetDescription(anim_.description);
  part->put_Id(anim_.kind);
  sheet->ClearSelection();
  if (kept != nullptr) sheet->Select(kept);
  commit.Push();
}

void CSmView::NudgeSelection() {
  const int direction = g_nudgeDirection;
  g_nudgeDirection = 0;
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  double W = 0, H = 0;
  if (sheet == nullptr || sheet->Selection().empty() || !PageSize(&W, &H)) return;
  // A locked unit holds the selection where it is, as the engine's own moves do.
  for (const vx::VxUnit* unit : sheet->Selection()) {
    int32_t protect = 0;
    unit->get_Protect(protect);
    if ((protect & kLockBits) != 0) return;
  }
  vx::VxGroup* group = sheet->SelectionGroup();
  const Box box = BoxOf(*group);
  const double step = 1.0 / double(g_zoomFactor);
  double left = box.left, top = box.top;
  switch (direction) {
    case 1: left -= step; break;
    case 2: left += step; break;
    case 3: top -= step; break;
    case 4: top += step; break;
    default: return;
  }
  if (left <= 0) left = 0;
  if (top <= 0) top = 0;
  if (left + box.width >= W) left = W - box.width - 1;
  if (top + box.height >= H - 1) top = H - box.height - 2;
  if (left != box.left || top != box.top) group->MoveTo(left, top);
}

bool CSmView::PreTranslateKey(QWidget* target, const QKeyEvent& key) {
  // Keys typed into the status bar's boxes, the tree or a text being edited on the page
  // are theirs.
  if (target == nullptr || !(target == this || isAncestorOf(target)) || vx::TextFocus().text != nullptr) return false;
  const int vkey = kv::ui::VirtualKeyOf(key);
  const unsigned modifiers = kv::ui::KeyModifiersOf(key);
  const bool control = (modifiers & kv::ui::km::kControl) != 0;
  const bool shift = (modifiers & kv::ui::km::kShift) != 0;
  auto& commands = frame_.Commands();
  if (control) {
    switch (vkey) {
      case 'A': commands.Run(kCmdSelectAll); return true;
      case 'D': commands.Run(kCmdMultiCopy); return true;
      case 'C': commands.Run(kCmdCopy); return true;
      case 'V': commands.Run(kCmdPaste); return true;
      case 'X': commands.Run(kCmdCut); return true;
      case 'Z':
        if (!shift) commands.Run(kCmdUndo);
        else if (g_redoEnabled == 1) commands.Run(kCmdRedo);
        return true;
      default: break;
    }
  }
  if (shift && control) return false;  // the engine's grid-step nudge
  switch (vkey) {
    case kv::ui::vk::kLeft: g_nudgeDirection = 1; break;
    case kv::ui::vk::kRight: g_nudgeDirection = 2; break;
    case kv::ui::vk::kUp: g_nudgeDirection = 3; break;
    case kv::ui::vk::kDown: g_nudgeDirection = 4; break;
    case kv::ui::vk::kDelete:
      commands.Run(kCmdDelete);
      g_nudgeDirection = 0;
      return true;
    default: return false;
  }
  const bool selection = !Selected().empty();
  if (frame_.IsProjectOpen()) NudgeSelection();
  g_nudgeDirection = 0;
  return selection;  // without a selection the arrows scroll the page
}

void CSmView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  UpdatePasteHint();  // the right button ended a wait for the paste click
  OnContextMenu(event->globalPos());
}

void CSmView::OnContextMenu(const QPoint& globalPos) {
  vx::VxDocument* doc = canvas_.Document();
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (!frame_.IsProjectOpen() || doc == nullptr || sheet == nullptr || doc->Window().Widget() == nullptr) return;
  // The page ends where the border units stand (else where the screen table says).
  double W = 0, H = 0;
  PageSize(&W, &H);
  if (const vx::VxUnit* right = LastNamed(*sheet, u"Lock4")) right->get_Left(W);
  if (const vx::VxUnit* bottom = LastNamed(*sheet, u"Lock3")) bottom->get_Top(H);
  const QPoint client = doc->Window().Widget()->viewport()->mapFromGlobal(globalPos);
  vx::VxPoint p{double(client.x()), double(client.y())};
  doc->ClientToSheet(p);
  if (!(p.x < W && p.y < H)) return;
  OnSelectChange();
  // The timer's row is off by its rule: the toolbox places timers.
  const std::vector<kv::ui::PopupMenuItem> items = frame_.Commands().PopupItems(CanvasMenu());
  if (const int chosen = kv::ui::TrackPopupMenu(this, globalPos, items); chosen != 0) frame_.Commands().Run(chosen);
}

}  // namespace kv
