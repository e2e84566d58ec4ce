// The address keypad.
#include "address_dialogs/address_input_dialog.h"

#include <algorithm>

#include <QLineEdit>
#include <QPushButton>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/keys.h"
#include "project/link_records.h"
#include "project/tables.h"

namespace kv {

// Builds the keypad, fills its lists from the slot g_addressSlotIndex names and turns a confirmed
// entry back into that slot. RunAddressKeypad sets both globals before it constructs the dialog,
// OnInitDialog reads the slot, FillRegisterKinds rebuilds the kind list for the selected link, and
// OnEnter compares the entry with g_expectedAddressKind before it stores anything. Slot and kind
// texts are converted to UTF-8 for the widgets and back to GBK for the check and the slot.
int g_addressSlotIndex = 0;
int32_t g_expectedAddressKind = kAddressBit;

using kv::ui::ControlKind;
using kv::ui::ControlSpec;

// The ids do not follow the order of the characters, so the pairing lives only here: Template
// takes the button captions from it, the constructor the characters to insert.
const AddressInputDialog::Key AddressInputDialog::kKeys[19] = {
    {1028, '1'}, {1065, '2'}, {1055, '3'}, {1067, '4'}, {1068, '5'}, {1069, '6'}, {1070, '7'},
    {1029, '8'}, {1066, '9'}, {1030, '0'}, {1071, 'A'}, {1072, 'B'}, {1031, 'C'}, {1032, 'D'},
    {1042, 'E'}, {1043, 'F'}, {1035, '.'}, {1041, '/'}, {1044, ':'}};

namespace {

constexpr int kLinkInternal = 0;
// The internal registers every panel has: bits, words, recipe words.
constexpr const char* kInternalKinds[] = {"LB", "LW", "RWI"};

// The keys in four rows of five: digits, then hexadecimal digits and separators.
constexpr int kKeyLayout[4][5] = {{1028, 1065, 1055, 1071, 1072},
                                  {1067, 1068, 1069, 1031, 1032},
                                  {1070, 1029, 1066, 1042, 1043},
                                  {1030, 1035, 1041, 1044, 0}};

kv::ui::DialogTemplate Template() {
  using D = AddressInputDialog;
  kv::ui::DialogTemplate t{kDlgAddressInput,
                           "地址输入",
                           186,
                           150,
                           {{ControlKind::Static, kv::ui::kIdStatic, {8, 10, 30, 10}, "连接:"},
                            {ControlKind::ComboBox, D::kIdLink, {40, 8, 70, 80}, ""},
                            {ControlKind::ComboBox, D::kIdStation, {118, 8, 60, 120}, "", kv::ui::cs::kVScroll},
                            {ControlKind::Static, kv::ui::kIdStatic, {8, 28, 30, 10}, "地址:"},
                            {ControlKind::ComboBox, D::kIdKind, {40, 26, 50, 120}, ""},
                            {ControlKind::Edit, D::kIdNumber, {96, 26, 82, 13}, ""}}};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      const int id = kKeyLayout[row][col];
      // Nineteen keys fill twenty cells; the 0 marks the cell that stays empty.
      if (id == 0) continue;
      std::string text;
      for (const auto& key : D::kKeys)
        if (key.id == id) text.assign(1, key.character);
      // Row 1, column 2 holds id 1069, the "6": its button starts at x = 8 + 2 * 26 = 60 and y =
      // 46 + 22 = 68.
      t.controls.push_back({ControlKind::Button, id, {8 + col * 26, 46 + row * 22, 22, 18}, text});
    }
  }
  t.controls.push_back({ControlKind::Button, D::kIdClear, {140, 46, 38, 18}, "清除"});
  t.controls.push_back({ControlKind::Button, D::kIdBack, {140, 68, 38, 18}, "后退"});
  t.controls.push_back({ControlKind::Button, D::kIdLeave, {140, 90, 38, 18}, "离开"});
  t.controls.push_back({ControlKind::Button, D::kIdEnter, {140, 112, 38, 18}, "输入"});
  return t;
}

// The first link whose PLC offers register kinds; internal memory when neither does.
int ProjectPlcLink() {
  // COM1 wins when both links offer kinds. Looking at the first name is enough, since a kind list
  // ends at its first empty name.
  for (int link = 1; link <= 2; ++link)
    if (!g_addressTypeLists[size_t(link - 1)][0].empty()) return link;
  return kLinkInternal;
}

}  // namespace

bool RunAddressKeypad(int slot, int32_t expectedKind) {
  // Tested before the globals are set, so a refused slot leaves them as they were.
  if (slot < 0 || slot >= kAddressSlotCount) return false;
  g_addressSlotIndex = slot;
  g_expectedAddressKind = expectedKind;
  AddressInputDialog keypad;
  return keypad.DoModal() == kv::ui::kIdOk;
}

AddressInputDialog::AddressInputDialog() : Dialog(Template()) {
  OnNotify(kIdLink, kv::ui::Notify::SelChange, [this] { FillRegisterKinds(); });
  for (const Key& key : kKeys) OnCommand(key.id, [this, c = key.character] { OnKey(c); });
  OnCommand(kIdClear, [this] { SetItemText(kIdNumber, ""); });
  OnCommand(kIdBack, [this] { OnBack(); });
  // Closes with the cancel id, which RunAddressKeypad reports as false.
  OnCommand(kIdLeave, [this] { EndDialog(kv::ui::kIdCancel); });
  OnCommand(kIdEnter, [this] { OnEnter(); });
}

// The order matters: the link must be selected before FillRegisterKinds, which reads it, and the
// slot's kind is looked up last, because FillRegisterKinds selects the first kind again.
bool AddressInputDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The keys leave the focus, and with it the caret and selection, in the number edit.
  for (const Key& key : kKeys)
    if (QWidget* button = Item(key.id)) button->setFocusPolicy(Qt::NoFocus);
  const AddressSlot& slot = g_addressSlots[size_t(g_addressSlotIndex)];
  ResetItemContent(kIdStation);
  // Added in order, so a station's list position is its number; OnInitDialog and OnEnter both use
  // the position as the station.
  for (int station = 0; station <= 255; ++station) AddItemString(kIdStation, std::to_string(station));
  SetItemSel(kIdStation, 0);
  ResetItemContent(kIdLink);
  for (const char* link : {"内部存储区", "COM1", "COM2"}) AddItemString(kIdLink, link);
  // A slot that holds no address yet opens on the project's PLC.
  SetItemSel(kIdLink, slot.plcNo == 0 ? ProjectPlcLink() : slot.link);
  SetItemText(kIdNumber, gbk::ToUtf8(slot.number));
  // The station list keeps "0" selected for a station it does not hold.
  if (slot.station >= 0 && slot.station < ItemCount(kIdStation)) SetItemSel(kIdStation, slot.station);
  SelectNumber();
  FillRegisterKinds();
  // The slot's kind: an exact match selected; one that differs only in letter case leaves
  // the list without a selection; none at all keeps the first kind.
  const std::string type = gbk::ToUtf8(slot.regName);
  bool caseMatch = false;
  int exact = -1;
  for (int i = 0; i < ItemCount(kIdKind); ++i) {
    const std::string item = ItemString(kIdKind, i);
    if (gbk::UpperAscii(item) == gbk::UpperAscii(type)) caseMatch = true;
    if (exact < 0 && item == type) exact = i;
  }
  // With "X", "Y", "D" listed, a slot kind "d" sets caseMatch while exact stays -1, and the
  // selection is removed. OnEnter then works with an empty kind until the user picks one.
  if (caseMatch) SetItemSel(kIdKind, exact);
  return false;
}

void AddressInputDialog::FillRegisterKinds() {
  ResetItemContent(kIdKind);
  // With no link selected neither branch below runs, and the kind list stays empty.
  const int link = ItemSel(kIdLink);
  bool extended = false;
  if (link == kLinkInternal) {
    for (const char* kind : kInternalKinds) AddItemString(kIdKind, kind);
  } else if (link == 1 || link == 2) {
    for (const std::string& kind : g_addressTypeLists[size_t(link - 1)]) {
      // The list has a fixed number of places; the first empty name ends it, and names behind it
      // are not offered.
      if (kind.empty()) break;
      AddItemString(kIdKind, gbk::ToUtf8(kind));
    }
    extended = project::Tables().links[size_t(link - 1)].addressMode == 1;
  }
  // Hiding the list does not change its selection; OnEnter reads it only in extended mode.
  ShowItem(kIdStation, extended);
  SetItemSel(kIdKind, 0);
}

void AddressInputDialog::OnKey(char character) {
  auto* edit = ItemAs<QLineEdit>(kIdNumber);
  // The length is taken with the selection still in the text, so a full number of twelve refuses a
  // key even when all of it is selected. Only the keypad's keys are limited here.
  if (edit == nullptr || edit->text().size() >= kNumberKeyLimit) return;
  // Inserts at the caret and replaces a selection: with the first ten characters of "1234567890A"
  // selected, "4" gives "4A".
  edit->insert(QString(QChar(character)));
}

// Takes the last character off wherever the caret stands and whatever is selected; setText then
// leaves the caret at the end.
void AddressInputDialog::OnBack() {
  auto* edit = ItemAs<QLineEdit>(kIdNumber);
  if (edit == nullptr || edit->text().isEmpty()) return;
  QString text = edit->text();
  text.chop(1);
  edit->setText(text);
}

// With the whole number selected, the next character typed on the keyboard replaces it.
void AddressInputDialog::SelectNumber() {
  FocusItem(kIdNumber);
  if (auto* edit = ItemAs<QLineEdit>(kIdNumber)) edit->selectAll();
}

void AddressInputDialog::OnEnter() {
  const int link = ItemSel(kIdLink);
  const int kindIndex = ItemSel(kIdKind);
  // Without a selected kind the check gets an empty one, as when the link's device offers no
  // kinds.
  const std::string kind = kindIndex >= 0 ? gbk::FromUtf8(ItemString(kIdKind, kindIndex)) : std::string();
  const std::string number = gbk::FromUtf8(ItemText(kIdNumber));
  const LinkSettings* links = project::OpenProjectLinkRecords();
  // The link is tested first, so a missing selection never reaches the check as a negative link.
  if (link < 0 || CheckAddressKind(link, kind, number, links) != g_expectedAddressKind) {
    SelectNumber();
    ShowShellMessage("输入有误", mb::kOk | mb::kIconExclamation);
    return;
  }
  // The text grows from the inside out: for COM2 in extended mode with station 7, "D100" becomes
  // "7:D100" and then "2/7:D100".
  std::string text = kind + number;
  int32_t station = 100;
  if (link != kLinkInternal) {
    const project::LinkSettings& settings = project::Tables().links[size_t(link - 1)];
    station = settings.plcStation;
    if (settings.addressMode == 1) {
      // A list without a selection counts as station 0, which keeps the ItemString index below in
      // range.
      station = std::max(0, ItemSel(kIdStation));
      text = ItemString(kIdStation, station) + ":" + text;
    }
    if (link == 2) text = "2/" + text;
  }
  // The kind's position travels as text, "2" for the third kind of the list.
  StoreAddressSlot(text, g_addressSlotIndex, link, station, std::to_string(kindIndex), kind, number);
  EndDialog(kv::ui::kIdOk);
}

// Enter runs the same check as the "输入" button whichever control has the focus, and counts as
// handled even when the entry is refused. Other keys are passed on.
bool AddressInputDialog::PreTranslateKey(int virtualKey, unsigned modifiers) {
  (void)modifiers;
  if (virtualKey != kv::ui::vk::kReturn) return false;
  OnEnter();
  return true;
}

}  // namespace kv
