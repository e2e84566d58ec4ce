// CSmView: the editing of a screen. Delete, cut, copy and paste through the engine's
// clipboard, undo and redo, select all and invert, zoom, grid and pan, rotation and
// mirroring, groups, alignment and equal spacing, layers, locks and equal sizes, each with
// the rule that enables it in menus, bars and the right-click menu.
#include "view/edit_commands.h"

#include <algorithm>
#include <string>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/unit_counts.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "view/sm_view.h"

namespace kv {

// The zoom handlers change this factor and ApplyZoom hands it to the canvas; 1.0 is the reset
// value.
float g_zoomFactor = 1.0f;
int g_gridSize = 8;
// Stored the other way round: 0 means the grid is shown, so the menu item is checked at 0.
// g_borderScaleOff below works the same way and starts unchecked.
int g_gridHidden = 0;
int g_borderScaleOff = 1;
// A copy of the redo rule's last result, written as a side effect when that rule runs, so it is no
// fresher than the last update of the redo command.
int g_redoEnabled = 0;

// Resets the variables alone. The canvas keeps its zoom and grid until ApplyZoom, ApplyGridSetting
// or OnGridWidth passes the values on.
void ResetEditingState() {
  g_zoomFactor = 1.0f;
  g_gridSize = 8;
  g_gridHidden = 0;
  g_borderScaleOff = 1;
  g_redoEnabled = 0;
}

// Keeps the two outermost entries in place and moves those between them so that the gaps are
// equal. Positions 0, 30, 90 with sizes 10, 20, 10 leave a span of 80, less the inner 20, over two
// gaps: 30 each, so the middle entry goes to 40. Fewer than three entries return false untouched;
// otherwise the caller's vector comes back sorted by position.
bool SpaceEvenly(std::vector<SpacingEntry>& entries) {
  const size_t n = entries.size();
  if (n <= 2) return false;
  // Stable, so entries at the same position keep the order the caller gave them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SpacingEntry& a, const SpacingEntry& b) { return a.position < b.position; });
  // The span runs from the end of the first entry to the start of the last. When the inner sizes
  // add up to more than it, the gap turns negative and the entries overlap evenly.
  const double span = entries[n - 1].position - (entries[0].position + entries[0].size);
  double inner = 0;
  for (size_t i = 1; i + 1 < n; ++i) inner += entries[i].size;
  const double gap = (span - inner) / double(n - 1);
  // Each position builds on the one set just before it, so the loop must run upwards. It stops
  // short of the last entry, which already sits where the equal gaps end.
  for (size_t i = 0; i + 2 < n; ++i) entries[i + 1].position = entries[i].position + entries[i].size + gap;
  return true;
}

// Index of the smallest top; the strict comparison lets the first of equal tops win, so 40, 10, 10
// gives 1. An empty list also gives 0, so callers must rule that out before indexing.
size_t SameSizeReference(const std::vector<double>& tops) {
  size_t best = 0;
  for (size_t i = 1; i < tops.size(); ++i)
    if (tops[i] < tops[best]) best = i;
  return best;
}

namespace {

bool IsBorderName(const std::u16string& name) {
  return name == u"Lock1" || name == u"Lock2" || name == u"Lock3" || name == u"Lock4";
}

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// A border unit among the units: deleting, cutting or copying it would lose the page's
// frame and the project records it carries.
bool HoldsBorderUnit(const std::vector<vx::VxUnit*>& units) {
  // Either test is enough, and a single border unit makes the callers refuse the whole selection.
  return std::any_of(units.begin(), units.end(),
                     [](const vx::VxUnit* u) { return parts::PartKindOf(*u) == kBorderUnitKind || IsBorderName(u->Name()); });
}

int32_t ProtectOf(const vx::VxUnit& unit) {
  int32_t value = 0;
  unit.get_Protect(value);
  return value;
}

}  // namespace

// The vector is the caller's own copy and stays unchanged while the selection changes, but its
// pointers are not owned and must not be used once their units are deleted. No active sheet gives
// an empty vector.
std::vector<vx::VxUnit*> CSmView::Selected() const {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  return sheet != nullptr ? sheet->Selection() : std::vector<vx::VxUnit*>{};
}

// The rules and handlers are stored and run after this method has returned, so they capture the
// local helpers by copy. They also hold this view, which must outlive their use. Counts are read
// anew at each update.
void CSmView::AddEditCommands() {
  auto& commands = frame_.Commands();
  using State = kv::ui::CommandState;
  auto open = [this] { return frame_.IsProjectOpen(); };
  auto count = [this] { return Selected().size(); };
  auto units = [this] {
    vx::VxSheet* sheet = canvas_.ActiveSheet();
    return sheet != nullptr ? size_t(sheet->UnitCount()) : 0;
  };
  const auto P = frame_.ProjectOpenRule();
  const auto SEL = [=](State& s) { s.enabled = open() && count() > 0; };
  // Judged by the first selected unit's kind; the kinds of the others are not looked at.
  const auto ROT = [=, this](State& s) {
    const std::vector<vx::VxUnit*> selection = Selected();
    const int32_t id = selection.empty() ? 0 : parts::PartKindOf(*selection.front());
    s.enabled = open() && !selection.empty() && id != 19 && id != 30 && id != 31 && id != 32 && id != 34;
  };
  // With every unit selected there is nothing left to move past, so 2 of 3 units enables the layer
  // commands and 3 of 3 does not.
  const auto LAYER = [=](State& s) { s.enabled = open() && count() > 0 && count() < units(); };
  const auto MULTI = [=](State& s) { s.enabled = count() > 1; };
  const auto GROUP = [=](State& s) { s.enabled = open() && count() > 1; };
  const auto UNGROUP = [=](State& s) { s.enabled = open() && count() > 0; };
  const auto ONE = [=](State& s) { s.enabled = count() == 1; };
  const auto PASTE = [=, this](State& s) { s.enabled = open() && canvas_.CanPaste(); };
  const auto UNDO = [=, this](State& s) { s.enabled = open() && canvas_.CanUndo(); };
  const auto REDO = [=, this](State& s) {
    s.enabled = open() && canvas_.CanRedo();
    g_redoEnabled = s.enabled ? 1 : 0;
  };
  // Makes the rule for one direction: one unit in the wanted state is enough, so a mixed selection
  // enables both lock and unlock. Any one of the kLockBits counts as locked.
  auto lockRule = [=, this](bool locked) {
    return [=, this](State& s) {
      const std::vector<vx::VxUnit*> selection = Selected();
      s.enabled = open() && std::any_of(selection.begin(), selection.end(), [&](const vx::VxUnit* u) {
                    return ((ProtectOf(*u) & kLockBits) != 0) == locked;
                  });
    };
  };
  // When Add returns false, the handler is set on the id through SetHandler and the rule given
  // here is not passed on.
  auto bind = [&](int id, std::function<void()> handler, std::function<void(State&)> rule) {
    if (!commands.Add({.id = id, .handler = handler, .update = rule})) commands.SetHandler(id, handler);
  };
  bind(kCmdUndo, [this] { OnEditUndo(); }, UNDO);
  bind(kCmdRedo, [this] { OnEditRedo(); }, REDO);
  bind(kCmdCut, [this] { OnEditCut(); }, SEL);
  bind(kCmdCopy, [this] { OnEditCopy(); }, SEL);
  bind(kCmdPaste, [this] { OnEditPaste(); }, PASTE);
  bind(kCmdDelete, [this] { OnEditDelete(); }, SEL);
  bind(kCmdSelectAll, [this] { OnSelectAll(); }, P);
  // Bound without a rule; the handler itself does nothing when there is no active sheet.
  bind(kCmdInvertSelection, [this] { OnInvertSelection(); }, {});
  // Pairs each command with the number AlignSelection takes for it.
  const std::pair<int, int32_t> aligns[] = {{kCmdAlignLeft, 0},   {kCmdAlignTop, 1},     {kCmdAlignRight, 2},
                                            {kCmdAlignBottom, 3}, {kCmdAlignVCenter, 4}, {kCmdAlignHCenter, 5}};
  // The init capture copies the structured binding into a variable of the lambda's own, since
  // C++17 does not let a lambda capture a structured binding directly.
  for (const auto& [id, type] : aligns) bind(id, [this, type = type] { canvas_.AlignSelection(type); }, MULTI);
  bind(kCmdSpaceHorizontally, [this] { OnEqualHorizontalSpacing(); }, MULTI);
  bind(kCmdSpaceVertically, [this] { OnEqualVerticalSpacing(); }, MULTI);
  bind(kCmdSameWidth, [this] { OnSameSize(true, false); }, MULTI);
  bind(kCmdSameHeight, [this] { OnSameSize(false, true); }, MULTI);
  bind(kCmdSameSize, [this] { OnSameSize(true, true); }, MULTI);
  bind(kCmdBringToTop, [this] { ReorderSelection(true, true); }, LAYER);
  bind(kCmdBringForward, [this] { ReorderSelection(true, false); }, LAYER);
  // Has a handler of its own because the units must end above the border units, not at the very
  // bottom.
  bind(kCmdSendToBottom, [this] { OnSendToBottom(); }, LAYER);
  bind(kCmdSendBackward, [this] { ReorderSelection(false, false); }, LAYER);
  bind(kCmdFreeRotate, [this] { OnFreeRotate(); }, ROT);
  bind(kCmdMirrorHorizontal, [this] { canvas_.Mirror(1); }, ROT);
  bind(kCmdMirrorVertical, [this] { canvas_.Mirror(2); }, ROT);
  bind(kCmdGroup, [this] { OnGroup(); }, GROUP);
  bind(kCmdUngroup, [this] { OnUngroup(); }, UNGROUP);
  bind(kCmdZoomIn, [this] { OnZoomIn(); }, P);
  bind(kCmdZoomReset, [this] { ResetZoom(); }, P);
  bind(kCmdZoomOut, [this] { OnZoomOut(); }, P);
  bind(kCmdPanView, [this] { canvas_.MoveSheet(); }, P);
  bind(kCmdGrid, [this] { OnToggleGrid(); }, [open](State& s) {
    s.enabled = open();
    s.checked = g_gridHidden == 0;
  });
  // One command per width, with consecutive ids starting at kCmdGridWidthFirst for the smallest.
  // Widening the range uses more ids, which must be free.
  for (int n = kGridWidthSmallest; n <= kGridWidthLargest; ++n)
    bind(kCmdGridWidthFirst + n - kGridWidthSmallest, [this, n] { OnGridWidth(n); }, [open, n](State& s) {
      s.enabled = open();
      s.checked = g_gridSize == n;
    });
  bind(kCmdBorderScale, [] { g_borderScaleOff = g_borderScaleOff != 0 ? 0 : 1; }, [open](State& s) {
    s.enabled = open();
    s.checked = g_borderScaleOff == 0;
  });
  bind(kCmdLockUnits, [this] { SetLockBits(true); }, lockRule(false));
  bind(kCmdUnlockUnits, [this] { SetLockBits(false); }, lockRule(true));
  // Added without bind, which has no way to pass a shortcut.
  if (!commands.Add({.id = kCmdMultiCopy, .handler = [this] { OnMultiCopy(); }, .update = ONE, .shortcut = "Ctrl+D"}))
    commands.SetHandler(kCmdMultiCopy, [this] { OnMultiCopy(); });
  bind(kCmdInsertAlarmBar, [this] { InsertPart(33); }, P);
}

// --- clipboard, delete, undo -----------------------------------------------------------

void CSmView::ReleaseHeldUnits() {
  // Forgets the pointers and frees nothing. Delete and cut call this because the view may still
  // hold units they have just removed.
  g_currentUnit = nullptr;
  editedUnit_ = nullptr;
  selectedUnits_.clear();
  anim_.sheet = nullptr;
  anim_.path = anim_.mover = nullptr;
}

void CSmView::OnEditDelete() {
  const std::vector<vx::VxUnit*> selection = Selected();
  if (selection.empty() || HoldsBorderUnit(selection)) return;
  // Opened before the first change and pushed after the last, so the cleared protection and the
  // deletion belong to one commit.
  vx::VxCommit commit(canvas_.Document(), true);
  vx::VxUnit* first = selection.front();
  first->put_Protect(0);
  first->put_SelectMode(0);
  first->put_Locked(0);
  canvas_.DeleteSelection();
  commit.Push();
  ReleaseHeldUnits();
}

void CSmView::OnEditCut() {
  if (!frame_.IsProjectOpen()) return;
  const std::vector<vx::VxUnit*> selection = Selected();
  if (selection.empty() || HoldsBorderUnit(selection)) return;
  const std::u16string& name = selection.front()->Name();
  // The working units of an animation part's path edit stay.
  if (StartsWith(name, u"CreateNew") || StartsWith(name, u"MoveLine") || StartsWith(name, u"MoveMoveUnit")) return;
  vx::VxCommit commit(canvas_.Document(), true);
  // Copying must come first, as deleting takes away the selection it copies from.
  canvas_.CopyToClipboard();
  canvas_.DeleteSelection();
  commit.Push();
  ReleaseHeldUnits();
}

void CSmView::OnEditCopy() {
  if (!frame_.IsProjectOpen()) return;
  const std::vector<vx::VxUnit*> selection = Selected();
  if (selection.empty() || HoldsBorderUnit(selection)) return;
  canvas_.CopyToClipboard();
}

void CSmView::OnEditPaste() {
  if (!frame_.IsProjectOpen()) return;
  canvas_.Paste();
  ShowPasteHint();
}

void CSmView::OnEditUndo() { canvas_.Undo(); }
void CSmView::OnEditRedo() { canvas_.Redo(); }
void CSmView::OnSelectAll() { canvas_.SelectAll(); }

void InvertSelection(vx::VxDocument& doc, vx::VxSheet& sheet) {
  // Collected before the selection is cleared; afterwards every unit would look unselected. Border
  // units are left out, so with A of A, B, C and Lock1 selected, B and C become selected.
  std::vector<vx::VxUnit*> chosen;
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    if (unit != nullptr && !IsBorderName(unit->Name()) && !unit->IsSelected()) chosen.push_back(unit);
  }
  vx::VxCommit commit(doc, true);
  sheet.ClearSelection();
  for (vx::VxUnit* unit : chosen) {
    sheet.Select(unit);
    unit->put_SelectMode(0);
  }
  commit.Push();
}

void CSmView::OnInvertSelection() {
  if (vx::VxSheet* sheet = canvas_.ActiveSheet()) InvertSelection(*canvas_.Document(), *sheet);
}

// --- zoom and grid -------------------------------------------------------------------------

void CSmView::ApplyZoom() {
  KeepModified([this] {
    // Scrolls to the origin after setting the zoom, so a zoom command gives up the scroll
    // position.
    canvas_.SetZoom(g_zoomFactor);
    canvas_.ScrollTo(0, 0);
  });
}

void CSmView::OnZoomIn() {
  // The limit is compared before the step is added, so it bounds the starting factor and not the
  // result. OnZoomOut does the same at the lower end.
  if (g_zoomFactor > kZoomLargest) return;
  g_zoomFactor += kZoomStep;
  ApplyZoom();
}

void CSmView::OnZoomOut() {
  if (g_zoomFactor < kZoomSmallest) return;
  g_zoomFactor -= kZoomStep;
  ApplyZoom();
}

void CSmView::ResetZoom() {
  g_zoomFactor = 1.0f;
  ApplyZoom();
}

void CSmView::OnToggleGrid() {
  g_gridHidden = g_gridHidden != 0 ? 0 : 1;
  ApplyGridSetting();
}

void CSmView::ApplyGridSetting() {
  // The engine's setting says shown where the flag says hidden, hence the reversed test.
  canvas_.Execute(g_gridHidden == 0 ? u"SystemParams.ShowGrid = true" : u"SystemParams.ShowGrid = false", nullptr);
  if (vx::VxSheet* sheet = canvas_.ActiveSheet()) sheet->Refresh();
}

void CSmView::OnGridWidth(int size) {
  g_gridSize = size;
  KeepModified([&] { canvas_.SetGridSize(size); });
}

// --- rotation, groups ----------------------------------------------------------------------

void CSmView::OnFreeRotate() {
  canvas_.Rotate();
  const std::vector<vx::VxUnit*> selection = Selected();
  if (selection.empty()) return;
  vx::VxUnit& unit = *selection.front();
  double left = 0, top = 0, width = 0, height = 0;
  unit.get_Left(left);
  unit.get_Top(top);
  unit.get_Width(width);
  unit.get_Height(height);
  // Puts the origin at the centre of the unit's box: left 100 and width 40 give 120. The box is
  // read after the canvas has rotated.
  unit.SetOrigin(left + width / 2, top + height / 2);
}

void CSmView::OnGroup() {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr || sheet->Selection().size() < 2) return;
  // The name is worked out before the merge, while the new group is not yet among the units
  // counted.
  const std::string name = RunningPartName(sheet, "GP", CountUnitsNamed(sheet, "GP"));
  vx::VxCommit commit(canvas_.Document(), true);
  canvas_.MergeElement();
  // A merge that worked leaves the group as the one selected unit; any other count takes the whole
  // commit back.
  if (sheet->Selection().size() != 1) return commit.Revert();
  vx::VxUnit* group = sheet->Selection().front();
  // This id is what OnUngroup recognises a group by.
  group->put_Id(kGroupUnitId);
  group->SetName(gbk::ToUtf16(name));
  commit.Push();
}

void CSmView::OnUngroup() {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return;
  // A copy, because the loop below changes the sheet's selection while walking through it.
  const std::vector<vx::VxUnit*> selection = sheet->Selection();
  if (selection.empty()) return;
  if (selection.size() == 1) {
    if (parts::PartKindOf(*selection.front()) == kGroupUnitId) canvas_.SplitElement();
    else Dialogs().MessageBox("选择对象为图库控件，不能拆分!", "提示", mb::kOk | mb::kIconExclamation);
    return;
  }
  vx::VxCommit commit(canvas_.Document(), true);
  for (vx::VxUnit* unit : selection) {
    // An earlier split may have taken a unit off the sheet, so its presence is checked before its
    // kind is read. Units that are not groups are skipped without a message.
    if (sheet->IndexOfUnit(unit) < 0 || parts::PartKindOf(*unit) != kGroupUnitId) continue;
    // SplitElement works on the selection, so each group is selected alone first.
    sheet->ClearSelection();
    sheet->Select(unit);
    canvas_.SplitElement();
  }
  commit.Push();
}

// --- layers, locks, sizes, spacing ---------------------------------------------------------

void CSmView::ReorderSelection(bool front, bool all) {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  vx::VxDocument* doc = canvas_.Document();
  if (sheet == nullptr || doc == nullptr || sheet->Selection().empty()) return;
  // In drawing order, so the selected units keep their order among themselves: the one
  // nearest the end they go to moves first.
  std::vector<vx::VxUnit*> units = sheet->Selection();
  std::sort(units.begin(), units.end(),
            [&](const vx::VxUnit* a, const vx::VxUnit* b) { return sheet->IndexOfUnit(a) < sheet->IndexOfUnit(b); });
  // Bring to top and send backward run from the back, the other two from the front. With A and B
  // of A B C D selected, bring to top moves A, then B, giving C D A B; bring forward moves B, then
  // A, giving C A B D.
  if (front != all) std::reverse(units.begin(), units.end());
  vx::VxCommit commit(doc, true);
  for (vx::VxUnit* unit : units) {
    if (!all) {
      // A step never passes another selected unit that could not move.
      const vx::VxUnit* next = sheet->UnitAt(sheet->IndexOfUnit(unit) + (front ? 1 : -1));
      // With C and D selected at the front of A B C D, D has nothing to pass and C is skipped
      // because D is still next to it, so the two do not swap.
      if (next != nullptr && next->IsSelected()) continue;
    }
    if (front) doc->BringToFront(unit, all);
    else doc->SendToBack(unit, all);
  }
  commit.Push();
}

void CSmView::OnSendToBottom() {
  // Encloses the commits that the five ReorderSelection calls open themselves.
  vx::VxCommit commit(canvas_.Document(), true);
  // Relies on the four border units lying lowest. Sending A to the bottom puts it below them, and
  // four single steps lift it just above; several selected units rise together, one place per
  // call.
  ReorderSelection(false, true);
  // Back above the page's four border units.
  for (int i = 0; i < 4; ++i) ReorderSelection(true, false);
  commit.Push();
}

void CSmView::SetLockBits(bool lock) {
  const std::vector<vx::VxUnit*> selection = Selected();
  if (selection.empty()) return;
  vx::VxCommit commit(canvas_.Document(), true);
  // Each unit's own protect value is the starting point, so locking adds kLockBits and keeps the
  // other bits, and unlocking keeps those in kUnlockMask.
  for (vx::VxUnit* unit : selection)
    unit->put_Protect(lock ? (ProtectOf(*unit) | kLockBits) : (ProtectOf(*unit) & kUnlockMask));
  commit.Push();
}

void CSmView::OnSameSize(bool width, bool height) {
  const std::vector<vx::VxUnit*> selection = Selected();
  if (selection.empty()) return;
  std::vector<double> tops;
  for (const vx::VxUnit* unit : selection) {
    double top = 0;
    unit->get_Top(top);
    tops.push_back(top);
  }
  // The topmost unit sets the size: tops 80, 20, 50 choose the second. Its width and height are
  // read before the loop, which writes to it as well.
  const vx::VxUnit& reference = *selection[SameSizeReference(tops)];
  double w = 0, h = 0;
  reference.get_Width(w);
  reference.get_Height(h);
  vx::VxCommit commit(canvas_.Document(), true);
  for (vx::VxUnit* unit : selection) {
    if (height) unit->put_Height(h);
    if (width) unit->put_Width(w);
  }
  commit.Push();
}

// Lays the units out along one axis. Each entry carries its unit, so the pairing survives the sort
// in SpaceEvenly, and no commit is opened when there are fewer than three units.
void SpaceUnitsEvenly(vx::VxDocument& doc, const std::vector<vx::VxUnit*>& units, bool vertical) {
  std::vector<SpacingEntry> entries;
  entries.reserve(units.size());
  for (vx::VxUnit* unit : units) {
    SpacingEntry e;
    e.unit = unit;
    if (vertical) {
      unit->get_Top(e.position);
      unit->get_Height(e.size);
    } else {
      unit->get_Left(e.position);
      unit->get_Width(e.size);
    }
    entries.push_back(e);
  }
  if (!SpaceEvenly(entries)) return;
  vx::VxCommit commit(doc, true);
  // The first and last entries after sorting are the outermost units, which stay put and are not
  // written.
  for (size_t i = 1; i + 1 < entries.size(); ++i) {
    if (vertical) entries[i].unit->put_Top(entries[i].position);
    else entries[i].unit->put_Left(entries[i].position);
  }
  commit.Push();
}

void CSmView::SpaceSelection(bool vertical) {
  if (canvas_.Document() != nullptr) SpaceUnitsEvenly(*canvas_.Document(), Selected(), vertical);
}

void CSmView::OnEqualHorizontalSpacing() { SpaceSelection(false); }
void CSmView::OnEqualVerticalSpacing() { SpaceSelection(true); }

}  // namespace kv
