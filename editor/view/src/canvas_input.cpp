// CSmView: what the user does on the editor canvas. A selection change shows the one
// selected part's kind, position and size in the status bar and fills the state combo.
#include <QComboBox>

#include "editor/shell/debug_log.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "view/sm_view.h"

namespace kv {

namespace {
// The status pane that names the selected part's kind.
constexpr int kPanePartKind = 1;
}  // namespace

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

}  // namespace kv
