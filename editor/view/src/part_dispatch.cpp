// CSmView: a part's property list between the unit and the image, the property sheet a
// double-click opens, and the two functions with which the pages move the edited part into
// their preview and back onto the screen.
#include <algorithm>
#include <map>
#include <memory>

#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "platform/ui/property_sheet.h"
#include "project/settings_sheets.h"
#include "view/address_lists.h"
#include "view/page_makers.h"
#include "view/sm_view.h"
#include "view/visibility_page.h"

namespace kv {

namespace {

std::map<int, PartPageMaker>& PageMakers() {
  static std::map<int, PartPageMaker> makers;
  return makers;
}

int32_t IdOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

// The units a copy of the group placed on the sheet, in one compound change: the first.
vx::VxUnit* CopyOnto(vx::VxDocument& document, vx::VxSheet& sheet, vx::VxGroup* group) {
  vx::VxGroup* copies = group != nullptr ? vx::VxCopyGroup(document, &sheet, group) : nullptr;
  return copies != nullptr && !copies->Members().empty() ? copies->Members().front() : nullptr;
}

// The old part leaves once its replacement stands; when it cannot leave, the replacement
// goes again and the old part stays. False then.
bool Replace(vx::VxSheet& screen, vx::VxUnit& old, vx::VxUnit& placed) {
  old.put_Protect(0);
  if (screen.DeleteUnit(&old) == 0) return true;
  placed.put_Protect(0);
  screen.DeleteUnit(&placed);
  return false;
}

// The kinds whose lines the view applies after OK (the drawn shapes, lines and static texts):
// their page fills the image only.
bool ViewAppliesTheLines(AfterOk step) {
  return step == AfterOk::kShapeStyle || step == AfterOk::kLineStyle || step == AfterOk::kStaticText;
}

// The steps that draw the part's sub-units from its lines.
bool DrawsItsLook(AfterOk step) {
  return step == AfterOk::kXYCurveLook || step == AfterOk::kTrendGraphLook || step == AfterOk::kAlarmTableLook ||
         step == AfterOk::kHistoryTrendLook;
}

}  // namespace

void SetPartPageMaker(int dialog, PartPageMaker maker) {
  if (maker)
    PageMakers()[dialog] = std::move(maker);
  else
    PageMakers().erase(dialog);
}

const PartPageMaker* FindPartPageMaker(int dialog) {
  const auto it = PageMakers().find(dialog);
  return it != PageMakers().end() ? &it->second : nullptr;
}

void CSmView::ReadPartProperties() {
  if (g_currentUnit == nullptr) return;
  if (parts::ReadPartProperties(*g_currentUnit, parts::PropertyImage()) == parts::PartListRead::kDamaged) {
    ShowShellMessage(parts::kDamagedPartText, mb::kOk | mb::kIconExclamation);
    damagedPart_ = true;
  }
}

bool CSmView::WritePartProperties() {
  if (g_currentUnit == nullptr) return true;
  const parts::PartListWrite w = parts::WritePartProperties(*g_currentUnit, parts::PropertyImage());
  if (w.status != parts::PartListWrite::kRefused) return true;
  ShowShellMessage(w.Text(), mb::kOk | mb::kIconExclamation);
  return false;
}

std::string CSmView::GetPartKindName(int kind) const { return std::string(parts::PartKindName(kind)); }

void CSmView::OnOpenProperties() {
  g_propertiesFromMenu = 1;
  OnPartDblClick();
}

void CSmView::OnPartDblClick() {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return;
  const std::vector<vx::VxUnit*> selection = sheet->Selection();
  if (selection.size() > 1) {
    // The addresses of every selected part, in the address list.
    g_propertiesFromMenu = 0;
    selectedUnits_ = selection;
    CollectSelectionAddresses();
    PartAddressListDialog list(*this);
    list.DoModal();
    return;
  }
  if (selection.empty()) {
    if (g_propertiesFromMenu == 1) {
      frame_.OnScreenProperties();
      g_propertiesFromMenu = 0;
    }
    return;
  }
  vx::VxUnit* part = selection.front();
  const int32_t kind = IdOf(*part);
  if (IsNoPartUnit(kind)) return;
  g_currentUnit = part;
  ReadPartProperties();
  if (damagedPart_) {
    damagedPart_ = false;
    return;
  }
  g_currentKind = kind;
  g_editExisting = 1;
  editedUnit_ = part;
  if (const PartSheet* entry = FindPartSheet(kind)) RunPartSheet(*entry);
  g_propertiesFromMenu = 0;
  editedUnit_ = nullptr;
  // An address usage list that exists follows the sheet's changes.
  if (usageList_) usageList_->Fill();
}

int CSmView::RunPartSheet(const PartSheet& entry) {
  // The collector's pages edit the project's collector, not the unit's lines; they open
  // under the title of the screen's part table.
  if (entry.kind == kKindCollector) return project::RunSettingsKindSheet(frame_, entry.kind, entry.title);
  vx::VxUnit& part = *editedUnit_;
  parts::PartPropertyImage& image = parts::PropertyImage();
  const std::u16string stored = part.Description();
  if (entry.kind == 56) {
    // The text as it was edited on the canvas (a template's text is its txt1).
    vx::VxUnit* label = parts::FindUnitByPath(part, "txt1");
    if (vx::VxScriptValue* text = (label != nullptr ? *label : part).GetPropertyValue(u"text")) {
      image[13] = gbk::FromUtf16(text->Text());
      vx::VxScriptValue::Delete(text);
    }
  }
  // Whatever the sheet's pages hand back lives as long as this sheet.
  ClearHandBack();
  struct HandBackScope {
    CSmView& view;
    ~HandBackScope() { view.ClearHandBack(); }
  } handBackScope{*this};
  if (entry.kind == 78) {
    // The part is handed out to its pages through the buffer; it replaces nothing unless
    // they hand it back.
    if (vx::VxSheet* buffer = handBack_.ActiveSheet())
      if (vx::VxUnit* copy = vx::VxCopyUnit(&handBack_, part); copy != nullptr && !buffer->AppendUnit(copy)) delete copy;
  }
  kv::ui::PropertySheet sheet(0, "位按钮属性栏");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic(parts::PartHelpTopic(entry.kind));
  sheet.SetEmptyPageText(std::string(kEmptyPageText));
  VisibilityPage visibility(image);
  // Made after the sheet, so they leave it before it goes.
  std::vector<std::unique_ptr<kv::ui::PropertyPage>> made;
  bool firstPageApplies = false;
  for (const SheetPage& page : entry.pages) {
    const PartPageMaker* maker = page.dialog == kVisibilityPageDialog ? nullptr : FindPartPageMaker(page.dialog);
    std::unique_ptr<kv::ui::PropertyPage> madePage = maker != nullptr ? (*maker)(image) : nullptr;
    if (madePage != nullptr) {
      if (&page == entry.pages.data()) firstPageApplies = !ViewAppliesTheLines(entry.afterOk);
      sheet.AddPage(madePage.get());
      made.push_back(std::move(madePage));
    } else if (page.dialog == kVisibilityPageDialog) {
      sheet.AddPage(&visibility);
    } else {
      sheet.AddEmptyPage(std::string(page.caption));
    }
  }
  visibility.SetAppliesItself(!firstPageApplies);
  sheet.SetCaption(entry.title);
  const int result = sheet.DoModal();
  if (result != kv::ui::kIdOk) return result;
  if (firstPageApplies) {
    // The first page has applied everything and placed the part anew, or handed it back
    // to be placed; a look drawn from the lines still follows them, on the part now on the
    // screen.
    if ((DrawsItsLook(entry.afterOk) || entry.afterOk == AfterOk::kReplaceFromBuffer) && editedUnit_ != nullptr) {
      g_currentUnit = editedUnit_;
      AfterSheetOk(entry, *editedUnit_);
    }
    return result;
  }
  // Until the kind's first page writes the lines, the image goes back as the pages left it.
  g_currentUnit = &part;
  const bool unchanged = gbk::ToUtf16(parts::JoinPropertyList(image, size_t(parts::PropertyLineCount(entry.kind)))) == stored;
  if (unchanged || !WritePartProperties()) return result;
  AfterSheetOk(entry, part);
  return result;
}

void CSmView::AfterSheetOk(const PartSheet& entry, vx::VxUnit& part) {
  switch (entry.afterOk) {
    case AfterOk::kNone: return;
    case AfterOk::kShapeStyle: ApplyShapeStyle(part); return;
    case AfterOk::kLineStyle: ApplyLineStyle(part); return;
    case AfterOk::kStaticText:
      ApplyStaticTextProperties(part);
      g_currentUnit = &part;
      WritePartProperties();
      return;
    case AfterOk::kReplaceFromBuffer: ReplacePartFromBuffer(&part); return;
    case AfterOk::kTrendGraphLook: BuildTrendGraphLook(part); return;
    case AfterOk::kXYCurveLook: BuildXYCurveLook(part); return;
    case AfterOk::kAlarmTableLook: BuildAlarmTableLook(part); return;
    case AfterOk::kHistoryTrendLook: RebuildHistoryTrendLook(); return;
    default: return;
  }
}

int CSmView::RunSettingsSheet(int32_t code, parts::PartPropertyImage* lines) {
  // The panel settings kinds show the settings menu's pages.
  if (code == 71 || code == 72 || code == 76) return project::RunSettingsKindSheet(frame_, code);
  const PartSheet* entry = FindSettingsSheet(code);
  if (entry == nullptr) return kv::ui::kIdCancel;
  g_currentKind = code;
  kv::ui::PropertySheet sheet(0, "");
  sheet.SetMakeAllPagesAtOpen();
  sheet.SetNoApply();
  sheet.SetEmptyPageText(std::string(kEmptyPageText));
  // The settings kinds have no property lines: their pages work on the project's tables.
  // A new part's sheet fills the caller's lines.
  auto own = lines == nullptr ? std::make_unique<parts::PartPropertyImage>() : nullptr;
  parts::PartPropertyImage& image = lines != nullptr ? *lines : *own;
  std::vector<std::unique_ptr<kv::ui::PropertyPage>> made;
  for (const SheetPage& page : entry->pages) {
    const PartPageMaker* maker = FindPartPageMaker(page.dialog);
    std::unique_ptr<kv::ui::PropertyPage> madePage = maker != nullptr ? (*maker)(image) : nullptr;
    if (madePage != nullptr) {
      sheet.AddPage(madePage.get());
      made.push_back(std::move(madePage));
    } else {
      sheet.AddEmptyPage(std::string(page.caption));
    }
  }
  sheet.SetCaption(entry->title);
  return sheet.DoModal();
}

void CSmView::CopySelectionToPreview(vx::VxControl& preview) {
  vx::VxSheet* from = canvas_.ActiveSheet();
  vx::VxSheet* to = preview.ActiveSheet();
  if (from == nullptr || to == nullptr || from->Selection().empty()) return;
  vx::VxUnit* part = from->Selection().front();
  if (vx::VxUnit* copy = vx::VxCopyUnit(preview.Document(), *part)) {
    if (!to->AppendUnit(copy)) {
      delete copy;
      return;
    }
    to->EnsureUniqueName(copy);
    to->ClearSelection();
    to->Select(copy);
  }
}

bool CSmView::EditedPartBox(vx::VxUnit& part, PartBox* box) {
  double angle = 0, x = 0, y = 0, ox = 0, oy = 0, w = 0, h = 0;
  part.get_Angle(angle);
  part.get_Left(x);
  part.get_Top(y);
  part.get_XOrigin(ox);
  part.get_YOrigin(oy);
  part.get_Width(w);
  part.get_Height(h);
  if (angle != 0 && canvas_.ActiveSheet() == nullptr) return false;
  *box = RotatedPartBox(x, y, ox, oy, w, h, angle);
  return true;
}

void CSmView::SettlePlacedPart(vx::VxUnit& part, const PartBox& box) {
  part.put_Locked(0);
  part.put_Protect(0);
  part.put_SelectMode(0);
  part.put_Left(box.left);
  part.put_Top(box.top);
  part.put_Width(box.width);
  part.put_Height(box.height);
  if (g_currentKind == 19 || g_currentKind == 23) part.put_Protect(128);
  if (g_currentKind == 81) {
    part.put_Width(30.0);
    part.put_Height(30.0);
    part.put_Protect(236);
  }
  g_currentUnit = &part;
  part.put_Id(g_currentKind);
  WritePartProperties();
}

// The new unit is copied onto the screen first and the old one deleted after it, inside
// one update: one undo step, and a failed copy leaves the old part where it was.
void CSmView::CopyPreviewToScreen(vx::VxControl& preview) {
  vx::VxSheet* from = preview.ActiveSheet();
  vx::VxSheet* screen = canvas_.ActiveSheet();
  if (from == nullptr || screen == nullptr || from->Selection().empty() || editedUnit_ == nullptr) return;
  PartBox box;
  if (!EditedPartBox(*editedUnit_, &box)) return;
  canvas_.BeginUpdate();
  vx::VxUnit* placed = CopyOnto(*canvas_.Document(), *screen, from->SelectionGroup());
  const bool replaced = placed != nullptr && Replace(*screen, *editedUnit_, *placed);
  if (replaced) {
    editedUnit_ = placed;
    SettlePlacedPart(*placed, box);
  }
  canvas_.EndUpdate();
  if (replaced) SyncStateCombo(placed);
}

void CSmView::ClearHandBack() {
  if (vx::VxSheet* buffer = handBack_.ActiveSheet()) buffer->Clear();
  handedBack_ = false;
}

void CSmView::HandBackPart(vx::VxUnit& part) {
  vx::VxSheet* buffer = handBack_.ActiveSheet();
  if (buffer == nullptr) return;
  // Copied before the buffer is emptied: the part may be the one the buffer handed out.
  vx::VxUnit* copy = vx::VxCopyUnit(&handBack_, part);
  buffer->Clear();
  if (copy != nullptr && !buffer->AppendUnit(copy)) {
    delete copy;
    copy = nullptr;
  }
  handedBack_ = copy != nullptr;
}

vx::VxUnit* CSmView::HandBackBufferPart() {
  vx::VxSheet* buffer = handBack_.ActiveSheet();
  return buffer != nullptr && buffer->UnitCount() > 0 ? buffer->UnitAt(0) : nullptr;
}

void CSmView::ReplacePartFromBuffer(vx::VxUnit* part) {
  vx::VxSheet* buffer = handBack_.ActiveSheet();
  vx::VxSheet* screen = canvas_.ActiveSheet();
  // Only what this sheet's pages handed back: a part of an earlier sheet or of another
  // kind would take the edited part's place.
  if (!handedBack_ || part == nullptr || buffer == nullptr || screen == nullptr || buffer->UnitCount() == 0) return;
  PartBox box;
  if (!EditedPartBox(*part, &box)) return;
  buffer->ClearSelection();
  buffer->Select(buffer->UnitAt(0));
  canvas_.BeginUpdate();
  vx::VxUnit* placed = CopyOnto(*canvas_.Document(), *screen, buffer->SelectionGroup());
  const bool replaced = placed != nullptr && Replace(*screen, *part, *placed);
  if (replaced) {
    if (editedUnit_ == part) editedUnit_ = placed;
    SettlePlacedPart(*placed, box);
  }
  ClearHandBack();
  canvas_.EndUpdate();
  if (replaced) SyncStateCombo(placed);
}

}  // namespace kv
