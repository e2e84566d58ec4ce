// The picture display's picture page.
#include "pages/pictures/dayamic_mk.h"

#include <algorithm>
#include <iterator>

#include <QHeaderView>
#include <QTreeWidget>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/general_page.h"
#include "pages/picture_file.h"
#include "pages/pictures/dayamic_pic.h"
#include "parts/property_path.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CDayamic_Mk;

namespace {

// Lays out the picture page except for the preview, the state list and the margin's spin button,
// which the constructor and OnInitDialog add. The radios and the margin describe one state at a
// time: ShowStateSettings fills them from that state's entry.
ui::DialogTemplate StatePicturesTemplate() {
  std::vector<ui::ControlSpec> c = {
      {ControlKind::GroupBox, ui::kIdStatic, {7, 7, 90, 90}, "预览"},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 7, 125, 24}, "来源"},
      {ControlKind::Radio, I::kIdGallery, {110, 17, 50, 10}, "系统图库", cs::kGroup},
      {ControlKind::Radio, I::kIdFile, {165, 17, 40, 10}, "文件"},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 34, 125, 24}, "存储"},
      {ControlKind::Radio, I::kIdEmbed, {110, 44, 40, 10}, "嵌入", cs::kGroup},
      {ControlKind::Radio, I::kIdLink, {165, 44, 40, 10}, "链接"},
      {ControlKind::Static, ui::kIdStatic, {104, 64, 25, 10}, "图片："},
      {ControlKind::Edit, I::kIdName, {130, 62, 78, 12}, "", cs::kReadOnly},
      {ControlKind::Button, I::kIdChoose, {211, 60, 18, 16}, "..."},
      {ControlKind::CheckBox, I::kIdFit, {104, 80, 80, 10}, "配合物件大小"},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 94, 125, 60}, "位置"},
      {ControlKind::Static, ui::kIdStatic, {104, 160, 25, 10}, "边距："},
      {ControlKind::Edit, I::kIdMargin, {130, 158, 30, 12}, "", cs::kNumber},
      {ControlKind::Button, I::kIdDelete, {104, 176, 90, 16}, "删除该状态图片"},
  };
  // The nine position radios form a grid of three columns, 38 apart, and three rows, 15 apart. For
  // p = 5 the column is 2 and the row 1, which gives 188, 121 and the caption "6". Only the first
  // one carries kGroup, so the nine exclude one another but not the radios before them.
  for (int p = 0; p < 9; ++p)
    c.push_back({ControlKind::Radio, I::kPositionIds[p], {112 + 38 * (p % 3), 106 + 15 * (p / 3), 30, 10},
                 std::to_string(p + 1), p == 0 ? cs::kGroup : 0u});
  return {451, "图片", 236, 200, std::move(c)};
}

void ResetStatePreview(vx::VxControl& preview) { ResetPreview(preview, 84, 84); }

// Empty text is refused as well, so a caller that also limits the length can hand the text to
// std::stoi.
bool Digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The page gives its base an empty line table: its lines repeat per state, so OnInitDialog reads
// them into entries_ and StoreLines writes them back. The source and storage radios only change
// the current state's entry, while fit and position also move the picture at once.
CDayamic_Mk::CDayamic_Mk(parts::PartPropertyImage& image) : PartPage(StatePicturesTemplate(), image, {}) {
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {10, 17, 84, 76});
  list_ = new QTreeWidget();
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setColumnCount(2);
  list_->setHeaderLabels({"S#", ui::ToQString("图片")});
  list_->setColumnWidth(0, 40);
  list_->setColumnWidth(1, 120);
  list_->header()->setDefaultAlignment(Qt::AlignCenter);
  AddCustomControl(kIdList, list_, {7, 102, 90, 92});
  QObject::connect(list_, &QTreeWidget::itemClicked, list_, [this](QTreeWidgetItem*, int) { OnListClick(); });
  OnCommand(kIdGallery, [this] { Current().source = 0; });
  OnCommand(kIdFile, [this] { Current().source = 1; });
  OnCommand(kIdEmbed, [this] { Current().storage = 0; });
  OnCommand(kIdLink, [this] { Current().storage = 1; });
  OnCommand(kIdChoose, [this] { OnChoosePicture(); });
  // Mode 1 places the picture the state already has anew; nothing is pasted.
  OnCommand(kIdFit, [this] {
    Current().fit = ItemCheck(kIdFit) != 0 ? 1 : 0;
    ApplyStatePicture(1);
  });
  for (int p = 0; p < 9; ++p)
    OnCommand(kPositionIds[p], [this, p] {
      Current().position = p + 1;
      ApplyStatePicture(1);
    });
  CheckOnLeaving(kIdMargin, [this] { return OnMarginKillFocus(); });
  OnCommand(kIdDelete, [this] { OnDeleteStatePicture(); });
}

CDayamic_Mk::~CDayamic_Mk() = default;

// The general page is page 0 of the sheet. The result is null while this page is in no sheet or
// page 0 is of another type, so callers test it before use.
CDayamic_Pic* CDayamic_Mk::General() const {
  return Sheet() != nullptr ? dynamic_cast<CDayamic_Pic*>(Sheet()->Page(0)) : nullptr;
}

bool CDayamic_Mk::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetStatePreview(*preview_);
  ui::AddSpinButton(*this, kIdMarginSpin, kIdMargin, 0, 30, {160, 158, 10, 12});
  EnableItem(kIdEmbed, false);
  // The entries of all states are read, not just those within the total, because StoreLines writes
  // all of them back. The offsets 0 to 6 here must match the order in StoreLines.
  for (int s = 0; s < kPictureStates; ++s) {
    const int at = kFirstStateLine + kStateLines * s;
    StatePictureEntry& e = entries_[size_t(s)];
    e.name = Image()[size_t(at)];
    e.margin = LineNumber(at + 1);
    e.chosen = LineNumber(at + 2);
    e.source = LineNumber(at + 3);
    e.storage = LineNumber(at + 4);
    e.position = LineNumber(at + 5);
    e.fit = LineNumber(at + 6);
  }
  // The total is at least 1, which keeps the upper bound total - 1 below from going negative. With
  // a total of 4 and a saved state of 4, the page opens on state 3.
  const int total = std::clamp(LineNumber(12), 1, kPictureStates);
  FillRows(total);
  SelectState(std::clamp(LineNumber(14), 0, total - 1));
  // Set last: until then ApplyStatePicture and the margin check return at once, so filling the
  // controls cannot move a picture.
  ready_ = true;
  return true;
}

// Writes each state as one run of lines, the name first and then six numbers. The margin of state
// 2 goes to kFirstStateLine + 2 * kStateLines + 1. Changing the order of numbers[] without
// OnInitDialog would mix up the settings of saved parts.
void CDayamic_Mk::StoreLines(parts::PartPropertyImage& lines) const {
  for (int s = 0; s < kPictureStates; ++s) {
    const size_t at = size_t(kFirstStateLine + kStateLines * s);
    const StatePictureEntry& e = entries_[size_t(s)];
    lines[at] = e.name;
    const int numbers[] = {e.margin, e.chosen, e.source, e.storage, e.position, e.fit};
    for (size_t i = 0; i < std::size(numbers); ++i) lines[at + 1 + i] = std::to_string(numbers[i]);
  }
}

// The list shows a file's name up to its first point, a gallery picture's as it is.
void CDayamic_Mk::FillRows(int n) {
  // The rows are rebuilt from the entries, so an entry must be up to date before this call. Row s
  // stands for state s. Clearing also drops the highlighted row, though current_ stays as it was.
  list_->clear();
  for (int s = 0; s < n; ++s) {
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, QString::number(s));
    const StatePictureEntry& e = entries_[size_t(s)];
    std::string name = gbk::ToUtf8(e.name);
    // A name without a point makes find return npos, and substr then keeps all of it.
    if (e.source == 1) name = name.substr(0, name.find('.'));
    row->setText(1, ui::ToQString(name));
    row->setTextAlignment(0, Qt::AlignCenter);
    row->setTextAlignment(1, Qt::AlignCenter);
  }
}

// The row count also serves as the total in force: the general page's ApplyTotal compares a new
// total with it.
int CDayamic_Mk::RowCount() const { return list_->topLevelItemCount(); }

std::string CDayamic_Mk::RowName(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  return item != nullptr ? item->text(1).toStdString() : std::string();
}

void CDayamic_Mk::SetRowName(int row, const std::string& utf8) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(1, ui::ToQString(utf8));
}

// Selects a state from code. Setting the current item does not raise itemClicked, so OnListClick
// does not run and nothing is sent back to the general page. A state without a row is not
// highlighted, but its entry is still shown.
void CDayamic_Mk::SelectState(int s) {
  current_ = std::clamp(s, 0, kPictureStates - 1);
  if (QTreeWidgetItem* item = list_->topLevelItem(current_)) list_->setCurrentItem(item);
  ShowStateSettings();
  ShowStatePicture();
}

// Positions are stored as 1 to 9 while p runs from 0; a stored value outside that range leaves all
// nine radios unchecked.
void CDayamic_Mk::ShowStateSettings() {
  const StatePictureEntry& e = entries_[size_t(current_)];
  CheckRadioButton(kIdGallery, kIdFile, e.source == 0 ? kIdGallery : kIdFile);
  CheckRadioButton(kIdEmbed, kIdLink, e.storage == 0 ? kIdEmbed : kIdLink);
  CheckItem(kIdFit, e.fit != 0 ? 1 : 0);
  for (int p = 0; p < 9; ++p) CheckItem(kPositionIds[p], e.position == p + 1 ? 1 : 0);
  SetItemText(kIdMargin, std::to_string(e.margin));
  SetItemText(kIdName, gbk::ToUtf8(e.name));
}

// The state's own sub-unit of the general page's part, copied into the preview.
void CDayamic_Mk::ShowStatePicture() {
  ResetStatePreview(*preview_);
  CDayamic_Pic* general = General();
  vx::VxUnit* state = general != nullptr ? general->StateUnit(current_ + 1) : nullptr;
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (state == nullptr || sheet == nullptr) return;
  // A copy is shown so that the part on the general page keeps its own unit. The copy belongs to
  // this method until AppendUnit accepts it, hence the delete after a refusal.
  vx::VxUnit* copy = vx::VxCopyUnit(preview_->Document(), *state);
  if (copy == nullptr) return;
  if (!sheet->AppendUnit(copy)) {
    delete copy;
    return;
  }
  // The general page's ShowState hides all states but one, so the copy may arrive hidden.
  copy->put_Visible(1);
  copy->put_Top(5);
  copy->put_Left(5);
  copy->put_Width(74);
  copy->put_Height(74);
  Lock(*copy);
  sheet->ClearSelection();
}

void CDayamic_Mk::OnListClick() {
  QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr) return;
  const int row = list_->indexOfTopLevelItem(item);
  current_ = row;
  ShowStatePicture();
  ShowStateSettings();
  if (CDayamic_Pic* general = General()) general->SetShownState(row);
}

// Passes the current entry's settings to the general page, whose units count from 1: state 0 is
// "rect1". Mode 0 replaces the unit with the clipboard's, mode 1 only places it again.
void CDayamic_Mk::ApplyStatePicture(int mode) {
  if (!ready_) return;
  const StatePictureEntry& e = Current();
  if (CDayamic_Pic* general = General()) general->PlaceStatePicture(current_ + 1, e.margin, e.position, e.fit, mode);
}

// Builds the picture in this page's preview, copies it to the clipboard and lets ApplyStatePicture
// paste it into the general page's part. The clipboard is the only way the unit travels between
// the two pages.
void CDayamic_Mk::OnChoosePicture() {
  const bool gallery = ItemCheck(kIdGallery) != 0, file = ItemCheck(kIdFile) != 0;
  if (!gallery && !file) return;
  ClipboardKeeper keeper;
  std::string name;
  vx::VxUnit* picture = nullptr;
  if (gallery) {
    if (!RunPictureGallery(this)) return;
    ResetStatePreview(*preview_);
    preview_->PasteFromClipboard();
    picture = PreviewPart(*preview_);
    if (picture == nullptr) return;
    name = gbk::FromUtf16(picture->Name());
  } else {
    const std::string path = ChoosePictureFile();
    PictureFile chosen;
    // The file is loaded before the preview is reset, so a cancelled choice or a refused file
    // leaves the old picture showing.
    if (path.empty() || !LoadPictureFile(path, chosen)) return;
    ResetStatePreview(*preview_);
    picture = vx::VxCreateUnit(*preview_->Document(), preview_->ActiveSheet(), u"Rect", 20, 17, 76, 76);
    if (picture == nullptr) return;
    parts::SetPropertyByPath(*picture, "Pattern", int32_t{ItemCheck(kIdFit) != 0 ? 254 : 1});
    parts::SetPropertyByPath(*picture, "LineType", int32_t{0});
    // Embedded whether the state's storage says "嵌入" or "链接": a link to a file outside
    // the project would not load again.
    PutPictureFile(*picture, std::move(chosen));
    name = gbk::FromUtf8(PictureFileName(path));
  }
  picture->put_Top(7);
  picture->put_Left(7);
  picture->put_Width(76);
  picture->put_Height(76);
  // Unlocked before the copy, so the clipboard does not receive a locked unit; the preview's own
  // unit is locked again once the copy has been pasted.
  Unlock(*picture);
  vx::VxSheet* sheet = preview_->ActiveSheet();
  sheet->ClearSelection();
  sheet->Select(picture);
  preview_->CopyToClipboard();
  Current().chosen = 1;
  Current().name = name;
  // Must follow CopyToClipboard, since mode 0 pastes what lies there.
  ApplyStatePicture(0);
  picture->put_Top(8);
  picture->put_Left(8);
  Lock(*picture);
  sheet->ClearSelection();
  // The entry keeps the full name and only the display is cut: "pump.bmp" shows as "pump".
  std::string shown = gbk::ToUtf8(name);
  if (file) shown = shown.substr(0, shown.find('.'));
  SetRowName(current_, shown);
  SetItemText(kIdName, shown);
}

// The margin has no effect while the picture fits the part, so it is not checked then. The length
// test comes before std::stoi and rules out overflow: "30" passes, "31", "030" and empty text are
// refused. After a refusal the entry keeps its old margin until the field is left again.
bool CDayamic_Mk::OnMarginKillFocus() {
  if (!ready_ || ItemCheck(kIdFit) != 0) return true;
  const std::string text = ItemText(kIdMargin);
  if (!Digits(text) || text.size() > 2 || std::stoi(text) > 30) {
    Dialogs().MessageBox("请输入0到30的整数：\n\n边距", "图片显示器", mb::kOk | mb::kIconError);
    SetItemText(kIdMargin, "1");
    FocusAndSelect(kIdMargin);
    return false;
  }
  Current().margin = std::stoi(text);
  ApplyStatePicture(1);
  return true;
}

void CDayamic_Mk::OnDeleteStatePicture() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (sheet == nullptr || sheet->UnitCount() == 0) {
    Dialogs().MessageBox("状态" + std::to_string(current_) + "没有图片，删除无效!", kProgramTitle, mb::kOk);
    return;
  }
  vx::VxUnit* unit = sheet->UnitAt(0);
  sheet->ClearSelection();
  sheet->Select(unit);
  Unlock(*unit);
  preview_->DeleteSelection();
  SetRowName(current_, "");
  SetItemText(kIdName, "");
  // The general page's OnApply looks for a state with a name, so clearing it here stops this state
  // from counting as one with a picture.
  Current().name.clear();
  if (CDayamic_Pic* general = General()) general->ClearStatePicture(current_ + 1);
}

}  // namespace kv::pages
