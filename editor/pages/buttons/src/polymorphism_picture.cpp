// The picture page of the multi-state sheets.
#include "pages/buttons/polymorphism_picture.h"

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/picture_file.h"
#include "pages/two_state_page.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/grid.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using P = CPolymorphismPicture;

namespace {

// Edits the picture of each state. A preview control of its own keeps one sheet for each state
// with the picture as first unit, while StatePictureTable keeps margin, source, fit, position and
// name. Opening copies the pictures out of the part's state shapes. A newly chosen picture goes
// onto the sheet, then to the clipboard, and the general page rebuilds the state's shape; changes
// of placement act on the part directly. CopyStatePicture offers the pictures again when the
// general page takes on another outline.
constexpr int kPictureLines = 5;
constexpr int kMaxMargin = 30;
constexpr double kShownWidth = 80, kShownHeight = 82;
const char* const kMarginMessage = "请输入0到30的整数：\n\n图片页面-边距";

ui::DialogTemplate PictureTemplate() {
  std::vector<ui::ControlSpec> c = {
      {ControlKind::Grid, P::kIdStates, {7, 7, 90, 180}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 4, 130, 108}, "属性"},
      {ControlKind::Static, ui::kIdStatic, {110, 16, 30, 10}, "边距："},
      {ControlKind::Edit, P::kIdMargin, {142, 14, 24, 12}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {108, 30, 122, 46}, "图片"},
      {ControlKind::Radio, P::kIdGallery, {112, 40, 50, 10}, "系统图库", cs::kGroup},
      {ControlKind::Radio, P::kIdFile, {166, 40, 50, 10}, "文件图片"},
      {ControlKind::Edit, P::kIdName, {112, 56, 80, 12}, "", cs::kReadOnly},
      {ControlKind::Button, P::kIdChoose, {196, 55, 18, 14}, "..."},
      {ControlKind::Button, P::kIdDelete, {110, 80, 80, 14}, "删除该状态图片"},
      {ControlKind::CheckBox, P::kIdFit, {110, 98, 80, 10}, "配合物件大小"},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 116, 60, 48}, "位置"},
  };
  // The radios form a three by three grid: k = 4 is the middle one, at left 110 + 17 = 127 and top
  // 127 + 11 = 138.
  for (int k = 0; k < 9; ++k)
    c.push_back({ControlKind::Radio, P::kPositionIds[k], {110 + 17 * (k % 3), 127 + 11 * (k / 3), 14, 10}, "",
                 k == 0 ? cs::kGroup : 0u});
  return {258, "图片", 241, 200, std::move(c)};
}

// The clamp means that a valid record comes back for any state number.
StatePictureRecord& RecordOf(int state) { return StatePictureTable[size_t(std::clamp(state, 0, kStateRecords - 1))]; }

// The name a state's list row shows for a picture file: up to its first dot.
std::string RowName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

void Place(vx::VxUnit& unit, double left, double top) {
  unit.put_Top(top);
  unit.put_Left(left);
  unit.put_Width(kShownWidth);
  unit.put_Height(kShownHeight);
}

}  // namespace

CPolymorphismPicture::CPolymorphismPicture(parts::PartPropertyImage& image)
    : StateListPage(PictureTemplate(), image, kIdStates, "位图"), preview_(new vx::VxControl()) {
  AddCustomControl(kIdMarginSpin, new ui::SpinButton(), {166, 14, 10, 12});
  AddCustomControl(kIdPreview, preview_, {170, 118, 64, 66});
  OnCommand(kIdStates, [this] { ShowClickedState(); });
  OnCommand(kIdChoose, [this] { OnChoose(); });
  OnCommand(kIdDelete, [this] { OnDelete(); });
  // The two source radios only note the kind, 0 for the gallery and 1 for a file. The picture
  // stays until OnChoose replaces it.
  OnCommand(kIdGallery, [this] { RecordOf(State()).source = 0; });
  OnCommand(kIdFile, [this] { RecordOf(State()).source = 1; });
  CheckOnLeaving(kIdMargin, [this] { return OnMargin(); });
  OnCommand(kIdFit, [this] { OnFit(); });
  for (int k = 0; k < 9; ++k) OnCommand(kPositionIds[k], [this, k] { OnPosition(k); });
}

// The state number serves directly as sheet index. Null means that the sheet is absent or empty;
// only the first unit counts, so a sheet should hold one picture at most.
vx::VxUnit* CPolymorphismPicture::StatePicture(int state) const {
  vx::VxSheet* sheet = nullptr;
  if (preview_->Sheets(state, &sheet) != 0 || sheet == nullptr || sheet->UnitCount() == 0) return nullptr;
  return sheet->UnitAt(0);
}

bool CPolymorphismPicture::OnInitDialog() {
  PartPage::OnInitDialog();
  if (auto* spin = ItemAs<ui::SpinButton>(kIdMarginSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdMargin));
    spin->SetRange(0, kMaxMargin);
  }
  SetUpStateList();
  // The records are read before the list and the controls are filled, since both take their
  // content from the table.
  for (int s = 0; s < kStateRecords; ++s) {
    const int p = kMultiStateLines.picture + kPictureLines * s;
    StatePictureRecord& record = StatePictureTable[size_t(s)];
    record.margin = LineNumber(p);
    record.source = LineNumber(p + 1);
    record.fit = LineNumber(p + 2);
    record.position = LineNumber(p + 3);
    record.name = Image()[size_t(p + 4)];
  }
  int count = 0;
  DigitsValue(Image()[size_t(kMultiStateLines.count)], &count);
  RefillStates(std::clamp(count, 0, kStateRecords), State());
  // The sheets must exist before ShowStateRecords makes one of them active.
  LoadStatePictures();
  ShowStateRecords(State());
  ApplyPicturePlacement();
  return true;
}

void CPolymorphismPicture::LoadStatePictures() {
  preview_->Run(u"");
  for (int edge = 0; edge < 4; ++edge) preview_->SetRange(edge, edge < 2 ? 0 : 88);
  preview_->SetScrollBars(0);
  for (int i = 0; i < kScratchSheet; ++i) preview_->AddSheet();
  MultiStatePage* owner = Owner();
  auto* part = owner != nullptr ? dynamic_cast<vx::VxElement*>(owner->Part()) : nullptr;
  // Without a part, or with one that is no element, the sheets just stay empty.
  if (part == nullptr) return;
  // Each state's picture, copied out of its state shape onto the state's sheet.
  for (int s = 0; s < kStateRecords; ++s) {
    // A state without a shape, or whose shape holds no PICTURE unit, is passed over; StatePicture
    // then reports null for it.
    auto* shape = dynamic_cast<vx::VxElement*>(part->UnitByName(gbk::ToUtf16("SHAPE" + std::to_string(s))));
    vx::VxUnit* picture = shape != nullptr ? shape->UnitByName(u"PICTURE") : nullptr;
    vx::VxSheet* sheet = nullptr;
    if (picture == nullptr || preview_->Sheets(s, &sheet) != 0 || sheet == nullptr) continue;
    vx::VxUnit* copy = vx::VxCopyUnit(preview_->Document(), *picture);
    if (copy == nullptr) continue;
    if (!sheet->AppendUnit(copy)) {
      // The sheet did not accept the copy, so it still belongs to this function and has to be
      // deleted here.
      delete copy;
      continue;
    }
    Place(*copy, 15, 5);
    Lock(*copy);
  }
}

void CPolymorphismPicture::RefillStates(int count, int current) {
  FillStateList(count, current, [](int s) { return gbk::ToUtf8(StatePictureTable[size_t(s)].name); });
}

// A position outside 0 to 8 leaves the radios as they were.
void CPolymorphismPicture::ShowPosition(int position) {
  if (position < 0 || position > 8) return;
  for (int k = 0; k < 9; ++k) CheckItem(kPositionIds[k], k == position ? 1 : 0);
}

void CPolymorphismPicture::ShowStateRecords(int state) {
  if (state < 0 || state >= kStateRecords) return;
  if (auto* grid = ItemAs<ui::Grid>(kIdStates)) grid->SetRow(RowOf(state));
  preview_->SetActiveSheetIndex(state);
  const StatePictureRecord& record = StatePictureTable[size_t(state)];
  SetItemText(kIdMargin, std::to_string(record.margin));
  // Any other source value leaves both radios unchanged.
  if (record.source == 0 || record.source == 1) {
    CheckItem(kIdGallery, record.source == 0 ? 1 : 0);
    CheckItem(kIdFile, record.source == 1 ? 1 : 0);
  }
  SetItemText(kIdName, gbk::ToUtf8(record.name));
  CheckItem(kIdFit, record.fit != 0 ? 1 : 0);
  ShowPosition(record.position);
}

// CopyToClipboard works on the selection, so the picture is made the only selected unit first. The
// call leaves this state's sheet active; after a run over all states, the owner's ShowStateInPages
// brings back the sheet of the shown state.
bool CPolymorphismPicture::CopyStatePicture(int state) {
  vx::VxUnit* picture = StatePicture(state);
  if (picture == nullptr) return false;
  picture->SetName(u"AN");
  preview_->SetActiveSheetIndex(state);
  vx::VxSheet* sheet = preview_->ActiveSheet();
  sheet->ClearSelection();
  sheet->Select(picture);
  preview_->CopyToClipboard();
  sheet->ClearSelection();
  return true;
}

// Places the picture in the part from the record's values; nothing is copied or rebuilt, so the
// clipboard is not touched.
void CPolymorphismPicture::ApplyPicturePlacement() {
  MultiStatePage* owner = Owner();
  if (owner == nullptr || owner->Part() == nullptr) return;
  const int state = State();
  const StatePictureRecord& record = StatePictureTable[size_t(state)];
  PlaceStatePicture(*owner->Part(), state, record.fit, record.position, record.margin);
}

// The rebuild is passed only placement values. The picture has to be on the clipboard already,
// which is why OnChoose calls copyOut shortly before.
void CPolymorphismPicture::RefreshOwnerStateShape() {
  if (MultiStatePage* owner = Owner()) {
    const StatePictureRecord& record = RecordOf(State());
    owner->RebuildStateShapes(State(), record.fit, record.position, record.margin);
  }
}

// The source radios decide where the picture comes from, and with neither checked nothing happens.
// The old picture is dropped only after a choice has been made, so cancelling keeps it.
void CPolymorphismPicture::OnChoose() {
  const int state = State();
  preview_->SetActiveSheetIndex(state);
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (sheet == nullptr) return;
  auto dropOld = [&] {
    if (vx::VxUnit* old = StatePicture(state)) {
      sheet->ClearSelection();
      sheet->Select(old);
      // Pictures rest locked on their sheets, so the lock is taken off before the deletion.
      Unlock(*old);
      preview_->DeleteSelection();
    }
  };
  auto copyOut = [&](vx::VxUnit& picture) {
    sheet->ClearSelection();
    sheet->Select(&picture);
    preview_->CopyToClipboard();
  };
  StatePictureRecord& record = RecordOf(state);
  // Lives until the function returns and so spans both the paste from the gallery and the copy for
  // the owner.
  ClipboardKeeper keeper;
  std::string name, rowName;
  if (ItemCheck(kIdGallery) != 0) {
    if (!RunPictureGallery(this)) return;
    dropOld();
    preview_->PasteFromClipboard();
    preview_->SetScrollBars(0);
    vx::VxUnit* picture = StatePicture(state);
    if (picture == nullptr) return;
    Place(*picture, 4, 4);
    Unlock(*picture);
    copyOut(*picture);
    RefreshOwnerStateShape();
    Lock(*picture);
    // A gallery picture shows its unit name in both the field and the list row; a file has a
    // separate, shorter text for the row.
    name = rowName = gbk::FromUtf16(picture->Name());
  } else if (ItemCheck(kIdFile) != 0) {
    const std::string path = ChoosePictureFile();
    PictureFile chosen;
    if (path.empty() || !LoadPictureFile(path, chosen)) return;
    dropOld();
    vx::VxUnit* picture = vx::VxCreateUnit(*preview_->Document(), sheet, u"Rect", 5, 15, kShownWidth, kShownHeight);
    if (picture == nullptr) return;
    parts::SetPropertyByPath(*picture, "Pattern", int32_t{254});
    parts::SetPropertyByPath(*picture, "LineType", int32_t{0});
    // chosen is given up here, so the name below is taken from the path.
    PutPictureFile(*picture, std::move(chosen));
    Lock(*picture);
    preview_->SetScrollBars(0);
    copyOut(*picture);
    name = gbk::FromUtf8(PictureFileName(path));
    rowName = RowName(name);
    RefreshOwnerStateShape();
    Lock(*picture);
  } else {
    return;
  }
  sheet->ClearSelection();
  // The early returns all lie above, so the name changes only when a picture is in place.
  record.name = name;
  SetRowText(state, gbk::ToUtf8(rowName));
  SetItemText(kIdName, gbk::ToUtf8(name));
}

// Only the name is cleared; margin, source, fit and position stay in the record for the next
// picture of this state.
void CPolymorphismPicture::OnDelete() {
  const int state = State();
  preview_->SetActiveSheetIndex(state);
  vx::VxUnit* picture = StatePicture(state);
  if (picture == nullptr) {
    Dialogs().MessageBox("状态" + std::to_string(state) + "没有图片，删除无效!", kProgramTitle, mb::kOk);
    return;
  }
  vx::VxSheet* sheet = preview_->ActiveSheet();
  sheet->ClearSelection();
  sheet->Select(picture);
  Unlock(*picture);
  preview_->DeleteSelection();
  SetRowText(state, "");
  SetItemText(kIdName, "");
  RecordOf(state).name.clear();
  // The sheet held just a copy, so the owner has to take the picture out of the part's state shape
  // as well.
  if (MultiStatePage* owner = Owner()) owner->RebuildExternPicture(state);
}

// Empty text, other characters or a value above 30 puts 0 in the field and returns false with the
// record unchanged; 30 passes and 31 does not.
bool CPolymorphismPicture::OnMargin() {
  int margin = 0;
  if (!DigitsValue(ItemText(kIdMargin), &margin) || margin > kMaxMargin) {
    SetItemText(kIdMargin, "0");
    const MultiStatePage* owner = Owner();
    Dialogs().MessageBox(kMarginMessage, owner != nullptr ? owner->Caption() : kAppTitle, mb::kOk | mb::kIconError);
    FocusAndSelect(kIdMargin);
    return false;
  }
  RecordOf(State()).margin = margin;
  ApplyPicturePlacement();
  return true;
}

void CPolymorphismPicture::OnFit() {
  RecordOf(State()).fit = ItemCheck(kIdFit) != 0 ? 1 : 0;
  ApplyPicturePlacement();
}

// While fit is on, the new position is only stored. It takes effect when OnFit clears the flag and
// applies the placement again.
void CPolymorphismPicture::OnPosition(int position) {
  StatePictureRecord& record = RecordOf(State());
  record.position = position;
  if (record.fit == 0) ApplyPicturePlacement();
}

}  // namespace kv::pages
