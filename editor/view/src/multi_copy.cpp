// Multi-copy: its settings dialog, the placement of the copies and the counting of their
// addresses through the RQmca module.
#include "view/multi_copy.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QLineEdit>

#include "address/multicopy.h"
#include "engine/api/window.h"
#include "engine/api/model.h"
#include "parts/part_layout.h"
#include "parts/property_list.h"
#include "platform/dialog_service.h"
#include "platform/dynamic_module.h"
#include "platform/ui/spin_button.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv {

using ui::ControlKind;
namespace cs = ui::cs;
using I = MultiCopyDialog;

namespace {

constexpr const char* kMissingModule = "[10013] 缺少文件，请重新安装软件！";

// The address controls start hidden until the check box reveals them. Spin buttons are absent here
// because OnInitDialog places them against the edits' right edges: the edit at x 62 is 30 wide, so
// its spin button sits at 92.
ui::DialogTemplate Template() {
  return {308, "多重复制", 200, 170,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 5, 186, 26}, "类型"},
           {ControlKind::Radio, I::kIdOverlapped, {16, 16, 60, 10}, "重叠型", cs::kGroup},
           {ControlKind::Radio, I::kIdSpaced, {100, 16, 60, 10}, "间隔型"},
           {ControlKind::Static, ui::kIdStatic, {10, 40, 50, 10}, "X方向数量"},
           {ControlKind::Edit, I::kIdXCount, {62, 38, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, ui::kIdStatic, {104, 40, 50, 10}, "X方向间隔"},
           {ControlKind::Edit, I::kIdXSpacing, {154, 38, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, ui::kIdStatic, {10, 58, 50, 10}, "Y方向数量"},
           {ControlKind::Edit, I::kIdYCount, {62, 56, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, ui::kIdStatic, {104, 58, 50, 10}, "Y方向间隔"},
           {ControlKind::Edit, I::kIdYSpacing, {154, 56, 30, 12}, "", cs::kNumber},
           {ControlKind::CheckBox, I::kIdIncrement, {10, 78, 80, 10}, "是否地址递增"},
           {ControlKind::Radio, I::kIdRight, {16, 94, 60, 10}, "地址右增", cs::kGroup | cs::kHidden},
           {ControlKind::Radio, I::kIdDown, {100, 94, 60, 10}, "地址下增", cs::kHidden},
           {ControlKind::Static, I::kIdStepLabel, {10, 112, 60, 10}, "地址递增间隔：", cs::kHidden},
           {ControlKind::Edit, I::kIdStep, {72, 110, 40, 12}, "", cs::kNumber | cs::kHidden},
           {ControlKind::Button, ui::kIdOk, {84, 148, 50, 14}, "确定", cs::kDefault},
           {ControlKind::Button, ui::kIdCancel, {140, 148, 50, 14}, "取消"}}};
}

}  // namespace

// Lists the upper left corners of the copies, row by row. Spaced copies step by spacing plus size,
// overlapped ones by spacing alone: with left 100, width 50 and spacing 10, columns start at 100,
// 160, 220 when spaced and at 100, 110, 120 when overlapped.
std::vector<MultiCopyCell> MultiCopyCells(const MultiCopySettings& s, double left, double top, double w, double h,
                                          double screenWidth, double screenHeight) {
  std::vector<MultiCopyCell> cells;
  const bool spaced = s.type == 1;
  // The cap matters to MultiCopySelection, which files the copies in a square grid of
  // kMultiCopyGrid per side.
  const int rows = std::min(s.yCount, kMultiCopyGrid), columns = std::min(s.xCount, kMultiCopyGrid);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double right = left + c * double(s.xSpacing) + (spaced ? c + 1 : c) * w;
      const double bottom = top + r * double(s.ySpacing) + (spaced ? r + 1 : r) * h;
      // Ends the current row, not the grid; the next row is still tried. Touching the screen edge
      // exactly is allowed.
      if (right > screenWidth || bottom > screenHeight) break;
      cells.push_back({r, c, spaced ? left + c * (s.xSpacing + w) : left + c * double(s.xSpacing),
                       spaced ? top + r * (s.ySpacing + h) : top + r * double(s.ySpacing)});
    }
  }
  return cells;
}

// Gives the order in which copies get new addresses, as (row, column) pairs. Cell (0, 0) is left
// out, so the copy standing in for the source keeps its addresses. For last row 1 and last column
// 1, direction 0 gives (0,1), (1,0), (1,1); the other gives (1,0), (0,1), (1,1).
std::vector<std::pair<int, int>> MultiCopyVisits(int lastRow, int lastColumn, int direction) {
  std::vector<std::pair<int, int>> visits;
  const int outer = direction == 0 ? lastRow : lastColumn, inner = direction == 0 ? lastColumn : lastRow;
  for (int a = 0; a <= outer; ++a)
    for (int b = 0; b <= inner; ++b)
      if (a != 0 || b != 0) visits.push_back(direction == 0 ? std::pair{a, b} : std::pair{b, a});
  return visits;
}

// ---------------------------------------------------------------------------------------
// 308

MultiCopyDialog::MultiCopyDialog(MultiCopySettings& settings, QWidget* parent)
    : Dialog(Template(), parent), settings_(settings) {
  OnCommand(kIdIncrement, [this] { OnIncrement(); });
  OnCommand(kIdRight, [this] { direction_ = 0; });
  OnCommand(kIdDown, [this] { direction_ = 1; });
}

bool MultiCopyDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Each row joins a spin button to its edit, with its upper limit and its place in dialog units;
  // the lower limit is 0 throughout.
  const struct {
    int spin, edit, high;
    ui::DluRect place;
  } spins[] = {
      {kIdXCountSpin, kIdXCount, 9999, {92, 38, 10, 12}},   {kIdXSpacingSpin, kIdXSpacing, 9999, {184, 38, 10, 12}},
      {kIdYCountSpin, kIdYCount, 9999, {92, 56, 10, 12}},   {kIdYSpacingSpin, kIdYSpacing, 9999, {184, 56, 10, 12}},
      {kIdStepSpin, kIdStep, 256, {112, 110, 10, 12}},
  };
  for (const auto& s : spins) ui::AddSpinButton(*this, s.spin, s.edit, 0, s.high, s.place);
  ShowItem(kIdStepSpin, false);
  // Every opening starts from the same numbers, whatever was confirmed before.
  CheckRadioButton(kIdOverlapped, kIdSpaced, kIdSpaced);
  CheckRadioButton(kIdRight, kIdDown, kIdRight);
  // Must agree with the radio checked just above, because OnOK stores direction_ and does not ask
  // the radios.
  direction_ = 0;
  SetItemInt(kIdXCount, 5);
  SetItemInt(kIdXSpacing, 10);
  SetItemInt(kIdYCount, 5);
  SetItemInt(kIdYSpacing, 10);
  SetItemInt(kIdStep, 0);
  return true;
}

// Hiding leaves the step's text in place, and OnOK still reads it.
void MultiCopyDialog::OnIncrement() {
  const bool shown = ItemCheck(kIdIncrement) != 0;
  for (int id : {kIdRight, kIdDown, kIdStepLabel, kIdStep, kIdStepSpin}) ShowItem(id, shown);
}

void MultiCopyDialog::OnOK() {
  // An emptied field, the hidden step too, keeps the dialog open on it.
  for (int id : {kIdXCount, kIdXSpacing, kIdYCount, kIdYSpacing, kIdStep}) {
    if (!ItemText(id).empty()) continue;
    FocusItem(id);
    if (auto* edit = ItemAs<QLineEdit>(id)) edit->selectAll();
    return;
  }
  // settings_ refers to the caller's own settings, so they are written after the five fields have
  // passed; a refused or cancelled dialog leaves them as they were.
  settings_.type = ItemCheck(kIdOverlapped) != 0 ? 0 : 1;
  settings_.xCount = ItemInt(kIdXCount);
  settings_.xSpacing = ItemInt(kIdXSpacing);
  settings_.yCount = ItemInt(kIdYCount);
  settings_.ySpacing = ItemInt(kIdYSpacing);
  settings_.incrementAddresses = ItemCheck(kIdIncrement) != 0 ? 1 : 0;
  settings_.incrementDirection = direction_;
  settings_.incrementStep = ItemInt(kIdStep);
  Dialog::OnOK();
}

// ---------------------------------------------------------------------------------------
// the view's command

int32_t g_multiCopyCounter1 = 0;
// The module gets both counters by address, and they carry over from copy to copy within a run.
// They must be 0 when a run starts.
int32_t g_multiCopyCounter2 = 0;

void CSmView::OnMultiCopy() {
  // The dialog writes straight into multiCopy_, which MultiCopySelection then reads.
  MultiCopyDialog dialog(multiCopy_, this);
  if (dialog.DoModal() == ui::kIdOk) MultiCopySelection();
}

// Replaces the selection with a grid of pasted copies, the one in cell (0, 0) taking the source's
// place. The first selected unit supplies the position, size and kind for the run.
void CSmView::MultiCopySelection() {
  const std::vector<vx::VxUnit*> selection = Selected();
  vx::VxSheet* screen = canvas_.ActiveSheet();
  if (selection.empty() || screen == nullptr) return;
  vx::VxUnit* source = selection.front();
  g_currentUnit = source;
  ReadPartProperties();
  // Stops before the canvas has been touched, and clears the mark so that it does not affect a
  // later command.
  if (damagedPart_) {
    damagedPart_ = false;
    return;
  }
  int32_t kind = 0;
  source->get_Id(kind);
  double left = 0, top = 0, w = 0, h = 0;
  source->get_Left(left);
  source->get_Top(top);
  source->get_Width(w);
  source->get_Height(h);
  const int index = canvas_.ActiveSheetIndex();
  if (index < 0 || size_t(index) >= project::Tables().screens.size()) return;
  const project::ScreenTableEntry& entry = project::Tables().screens[size_t(index)];
  const std::vector<MultiCopyCell> cells = MultiCopyCells(multiCopy_, left, top, w, h, entry.width, entry.height);
  // The source stays where not even the first copy would fit.
  if (cells.empty() || cells.front().row != 0 || cells.front().column != 0) return;

  // Paired with EndUpdate at the bottom. No path returns in between, and a new early exit would
  // have to end the update too.
  canvas_.BeginUpdate();
  // Copy before delete: the pastes below draw on the clipboard. After the deletion `source` must
  // not be used, which is why its kind, position and size were read earlier.
  canvas_.CopyToClipboard();
  canvas_.DeleteSelection();
  ReleaseHeldUnits();
  screen->ClearSelection();
  // The copy in each cell of the grid, row by row.
  std::vector<vx::VxUnit*> grid(size_t(kMultiCopyGrid) * kMultiCopyGrid, nullptr);
  // Returns a reference, so it serves for both storing and looking up. The row stride is fixed,
  // whatever the chosen column count.
  auto cellOf = [&](int r, int c) -> vx::VxUnit*& { return grid[size_t(r) * kMultiCopyGrid + size_t(c)]; };
  std::vector<vx::VxUnit*> copies;
  int lastRow = 0, lastColumn = 0;
  for (const MultiCopyCell& cell : cells) {
    canvas_.PasteFromClipboard();
    // Relies on a paste leaving the new units selected. If nothing was pasted the cell stays null,
    // and the address pass skips it.
    const std::vector<vx::VxUnit*> pasted = Selected();
    if (pasted.empty()) continue;
    vx::VxUnit* copy = pasted.front();
    copy->put_Left(cell.left);
    copy->put_Top(cell.top);
    cellOf(cell.row, cell.column) = copy;
    copies.push_back(copy);
    // Cells arrive row by row, so the last one pasted leaves the final row and column here.
    lastRow = cell.row;
    lastColumn = cell.column;
  }
  screen->ClearSelection();
  for (vx::VxUnit* copy : copies) screen->Select(copy);

  if (multiCopy_.incrementAddresses == 1) {
    DynamicModule module;
    QvMulticpyFn count = nullptr;
    // Two export names are tried in turn. `count` points into the module, so `module` has to stay
    // in scope until the last call.
    if (module.Load("RQmca.dll")) {
      count = module.Function<QvMulticpyFn>("qv_multicpy");
      if (count == nullptr) count = module.Function<QvMulticpyFn>("Multicpy");
    }
    if (count == nullptr) {
      // Said once for the run; the copies keep the source's addresses.
      Dialogs().MessageBox(kMissingModule, "Kestrun", mb::kOk | mb::kIconExclamation);
    } else {
      const LinkSettings* links = project::OpenProjectLinkRecords();
      parts::PartPropertyImage& image = parts::PropertyImage();
      // The callback captures nothing; the image travels as its context pointer. Lines outside the
      // image are dropped.
      QvLineWriter writer{&image, [](void* context, int32_t line, const char* text) {
                            auto& lines = *static_cast<parts::PartPropertyImage*>(context);
                            if (line >= 0 && size_t(line) < lines.size()) lines[size_t(line)] = text;
                          }};
      // Each copy is read afresh with the addresses it was pasted with, so progress from one visit
      // to the next lives in the two counters, and the visiting order decides which copy gets
      // which address.
      for (const auto& [r, c] : MultiCopyVisits(lastRow, lastColumn, multiCopy_.incrementDirection)) {
        vx::VxUnit* copy = cellOf(r, c);
        if (copy == nullptr) continue;
        g_currentUnit = copy;
        ReadPartProperties();
        if (damagedPart_) {
          damagedPart_ = false;
          continue;
        }
        for (const parts::MultiCopyBlock& b : parts::MultiCopyBlocks(kind, image)) {
          if (b.takeBack) --g_multiCopyCounter1;
          // Copied out because the module may rewrite these same image lines through the writer
          // while it still holds the pointers passed to it.
          const std::string type = image[size_t(b.first + 3)], number = image[size_t(b.first + 4)];
          count(&writer, links, &g_multiCopyCounter1, &g_multiCopyCounter2, int32_t(std::atol(image[size_t(b.first)].c_str())),
                type.c_str(), number.c_str(), multiCopy_.incrementStep, b.first + 4, b.mode);
        }
        // WritePartProperties takes no unit; the copy to store is named through g_currentUnit.
        g_currentUnit = copy;
        WritePartProperties();
      }
    }
  }
  // Reset even when no addresses were counted, so the next run starts from 0.
  g_multiCopyCounter1 = 0;
  g_multiCopyCounter2 = 0;
  canvas_.EndUpdate();
}

}  // namespace kv
