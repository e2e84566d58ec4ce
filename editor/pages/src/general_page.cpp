// The first page of a part's sheet: preview, macro list, the apply of the sheet.
#include "pages/general_page.h"

#include <QComboBox>

#include "editor/shell/address_text.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "parts/property_path.h"
#include "project/tables.h"
#include "view/part_editing.h"
#include "view/sm_view.h"
#include "view/visibility_page.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

// Lets the user edit a copy of the selected part in a preview control and puts that copy on the
// screen only when the sheet is applied. OnInitDialog brings the selection into the preview and
// sets loaded_; from then on colours and outlines act on the preview's part. OnApply collects the
// lines of the sheet's pages into the shared image, has the view write them to the preview's part
// and copies it to the screen. The edited part is taken to be the preview sheet's first unit.
void SetPreviewRange(vx::VxControl& preview, double right, double bottom) {
  preview.SetRange(0, 0);
  preview.SetRange(1, 0);
  preview.SetRange(2, right);
  preview.SetRange(3, bottom);
  preview.SetScrollBars(0);
}

void ResetPreview(vx::VxControl& preview, double right, double bottom) {
  preview.Execute(u"SystemParams.ShowGrid = false", nullptr);
  preview.Run(u"");
  SetPreviewRange(preview, right, bottom);
}

vx::VxUnit* PreviewPart(vx::VxControl& preview) {
  vx::VxSheet* sheet = preview.ActiveSheet();
  return sheet != nullptr ? sheet->UnitAt(0) : nullptr;
}

// The part is unlocked while it is moved and sized and locked again afterwards. With an empty
// preview only the range is set.
void PlaceLockedPart(vx::VxControl& preview, double right, double bottom, double left, double top, double width,
                     double height) {
  SetPreviewRange(preview, right, bottom);
  vx::VxUnit* part = PreviewPart(preview);
  if (part == nullptr) return;
  Unlock(*part);
  part->put_Top(top);
  part->put_Left(left);
  part->put_Width(width);
  part->put_Height(height);
  Lock(*part);
  preview.ActiveSheet()->ClearSelection();
}

// Clears the three properties that Lock sets. The code here calls it before moving or resizing a
// part.
void Unlock(vx::VxUnit& unit) {
  unit.put_Locked(0);
  unit.put_Protect(0);
  unit.put_SelectMode(0);
}

void Lock(vx::VxUnit& unit) {
  unit.put_Locked(1);
  unit.put_Protect(1023);
  unit.put_SelectMode(1);
}

// PasteOutline calls Take before it resets the preview and Give after the paste, so the identity
// passes from the old unit to the new one.
void PartIdentity::Take(vx::VxUnit& part) {
  name = part.Name();
  part.get_Id(id);
  description = part.Description();
}

void PartIdentity::Give(vx::VxUnit& part) const {
  part.SetName(name);
  part.put_Id(id);
  part.SetDescription(description);
}

GeneralPage::GeneralPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                         std::span<const PageLine> lines, std::span<const PageCheck> checks,
                         std::span<const AddressField> addresses)
    : PartPage(std::move(dialogTemplate), image, lines, checks, addresses) {
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {});
}

GeneralPage::~GeneralPage() = default;

bool GeneralPage::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetPreview(*preview_);
  if (QWidget* frame = Item(kIdPreviewFrame)) preview_->setGeometry(frame->geometry().adjusted(5, 10, -5, -5));
  preview_->raise();  // above its frame
  // Without a view nothing is copied, and the page ends in the empty sheet case below.
  if (g_pSmView != nullptr) g_pSmView->CopySelectionToPreview(*preview_);
  preview_->SetScrollBars(0);
  vx::VxSheet* sheet = preview_->ActiveSheet();
  // The dialog still opens on an error, but loaded_ stays false and OnApply refuses to save.
  if (sheet == nullptr || sheet->UnitCount() == 0) {
    ShowShellMessage("Error 1.");
    return true;
  }
  vx::VxUnit* part = sheet->UnitAt(0);
  if (part == nullptr) {
    ShowShellMessage("Error 2.");
    return true;
  }
  Unlock(*part);
  part->put_Top(kPreviewTop);
  part->put_Left(kPreviewLeft);
  part->put_Width(kPreviewWidth);
  part->put_Height(kPreviewHeight);
  sheet->ClearSelection();
  loaded_ = true;
  return true;
}

// Lists the compiled macros, as in "Start (ID : 3)" for a macro Start with number 3, and disables
// the box when there are none.
void GeneralPage::FillMacroList(int box, int list) {
  const project::MacroTable& macros = project::Tables().macros;
  ResetItemContent(list);
  // The count is held between 0 and kMacroSlots, so a bad value cannot index past the table.
  const int compiled = std::clamp(macros.compiledCount, 0, project::kMacroSlots);
  for (int i = 0; i < compiled; ++i) {
    const project::MacroRecord& m = macros.entries[size_t(i)];
    AddItemString(list, m.name + " (ID : " + std::to_string(m.number) + ")");
  }
  EnableItem(box, compiled > 0);
}

void GeneralPage::ShowMacroList(int box, int list, int label) {
  const bool on = ItemCheck(box) != 0;
  ShowItem(label, on);
  ShowItem(list, on);
  // Turning the box on picks the first macro again; an empty list gets no selection.
  if (on && ItemCount(list) > 0) SetItemSel(list, 0);
}

// While the box is ticked, the watch address copies the write address in both text and slot and
// cannot be edited. Unticking keeps the copied address but opens the field with its text selected,
// ready to be typed over.
void GeneralPage::ShowSameAddress(const SameAddressFields& same) {
  if (ItemCheck(same.box) != 0) {
    EnableItem(same.watch, false);
    EnableItem(same.watchKeypad, false);
    SetItemText(same.watch, ItemText(same.write));
    CopyAddressFields(same.writeSlot, same.watchSlot);
    return;
  }
  EnableItem(same.watch, true);
  EnableItem(same.watchKeypad, true);
  FocusItem(same.watch);
  DialogEditField(*this, same.watch).Select(0, -1);
}

// Does nothing while the box is unticked, so a watch address of its own is not overwritten.
void GeneralPage::FollowWriteAddress(const SameAddressFields& same) {
  if (ItemCheck(same.box) != 0) SetItemText(same.watch, ItemText(same.write));
}

// Goes from the stored member to the control and the preview; OnColour goes the other way, from
// the control to the member and the preview.
void GeneralPage::LoadColour(const ColourBinding& colour) {
  SetItemColor(colour.control, draw::Color(Member(colour.member)));
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, colour.path, int32_t(Member(colour.member)));
}

void GeneralPage::OnColour(const ColourBinding& colour) {
  const int32_t value = int32_t(ItemColor(colour.control));
  SetMember(colour.member, value);
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, colour.path, value);
}

vx::VxUnit* GeneralPage::PasteOutline() {
  // Used only when the preview holds no part; otherwise the new outline takes over the old
  // position.
  double top = -4, left = 1;
  // The outline is no part yet: it takes the edited part's name, kind and list.
  PartIdentity identity;
  if (vx::VxUnit* old = Part()) {
    old->get_Top(top);
    old->get_Left(left);
    identity.Take(*old);
    preview_->Run(u"");
  }
  ResetPreview(*preview_);
  preview_->PasteFromClipboard();
  vx::VxUnit* part = Part();
  if (part == nullptr) return nullptr;
  Unlock(*part);
  part->put_Top(top);
  part->put_Left(left);
  part->put_Width(kPreviewWidth);
  part->put_Height(kPreviewHeight);
  // Id 0 means no identity was taken, so the pasted unit keeps what it came with.
  if (identity.id != 0) identity.Give(*part);
  return part;
}

bool GeneralPage::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  // A page that never loaded its part would close the sheet as if it had saved it.
  if (sheet == nullptr || !loaded_ || Part() == nullptr) return false;
  // The image changes only after the sheet's checks have passed; a refusal ends the apply with the
  // part untouched.
  if (!ApplySheetLines(*sheet, Image(), [this] { return CheckValues(); })) return false;
  vx::VxUnit* part = Part();
  vx::VxSheet* previewSheet = preview_->ActiveSheet();
  Unlock(*part);
  // The list's length follows the kind, whatever the preview's unit came from.
  part->put_Id(g_currentKind);
  previewSheet->ClearSelection();
  previewSheet->Select(part);
  if (g_pSmView != nullptr) {
    // The view's calls take no part as an argument, so the preview's part is named in
    // g_currentUnit before the write and again before the read.
    g_currentUnit = part;
    // A failed write returns before the copy, so the screen keeps the old part.
    if (!g_pSmView->WritePartProperties()) return false;
    g_currentUnit = part;
    g_pSmView->ReadPartProperties();
    g_pSmView->CopyPreviewToScreen(*preview_);
  }
  // The base does not store the lines a second time when the sheet's first page is a GeneralPage.
  return PartPage::OnApply();
}

}  // namespace kv::pages
