// The bit alarm area and analog alarm zone dialogs.
// The address libraries' header before Qt, whose "slots" keyword would take a member's name.
#include "editor/shell/address_libs.h"
#include "project/tables.h"
#include "project/alarm_area_dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "address_dialogs/address_input_dialog.h"
#include "common/format.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/grid.h"
#include "platform/ui/spin_button.h"
#include "project/address_slots.h"
#include "project/link_records.h"
#include "project/page_names.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdStatic;
using kv::ui::Notify;
namespace cs = kv::ui::cs;

constexpr int kHeaderTwips = 300;
constexpr int kRowTwips = 350;
constexpr int kScanMin = 1, kScanMax = 3600;
constexpr const char* kNotUsed = "未启用";
constexpr const char* kShrinkWarning = "减少警报区大小将会丢失一些警报定义";
constexpr const char* kIllegalCharacters = "不能输入非法字符:小于号(<)和双引号(\") ";
// Indexed by (row - 1) % 4, so rows 1 and 5 both take the first entry and rows 4 and 8 the last.
constexpr const char* kLimitKinds[] = {"低低低", "低低", "高高", "高高高"};
// The position in this list is the class number that classes_ and groupDataType hold, and
// CheckLimit's range table follows the same order. A class inserted in one place must be inserted
// in the other.
constexpr const char* kDataClasses[] = {"16位正整数", "32位正整数",    "16位整数",  "32位整数",
                                        "16位BCD正整数", "32位BCD正整数", "32位浮点数"};
constexpr const char* kNotANumber = "请输入一正确数给下列项目：\n\n界限";
constexpr const char* kNotPositive = "请输入一正整数给下列项目：\n\n界限";

// The name, size, start address and scan time rows both dialogs begin with.
kv::ui::DialogTemplate WithHead(kv::ui::DialogTemplate t) {
  const std::vector<kv::ui::ControlSpec> head = {
      {ControlKind::Static, kIdStatic, {8, 10, 40, 10}, "名    称："},
      {ControlKind::Edit, alarm::kName, {50, 8, 90, 13}, "", cs::kReadOnly},
      {ControlKind::Static, kIdStatic, {150, 10, 40, 10}, "大    小："},
      {ControlKind::ComboBox, alarm::kSize, {192, 8, 50, 120}, ""},
      {ControlKind::Static, kIdStatic, {8, 28, 40, 10}, "读取地址："},
      {ControlKind::Edit, alarm::kReadAddress, {50, 26, 90, 13}, ""},
      {ControlKind::Button, alarm::kKeypad, {142, 25, 16, 15}, "..."},
      {ControlKind::Static, kIdStatic, {170, 28, 40, 10}, "扫描时间："},
      {ControlKind::Edit, alarm::kScan, {212, 26, 40, 13}, ""},
      {ControlKind::Static, kIdStatic, {266, 28, 12, 10}, "秒"},
  };
  // The head goes in front of the dialog's own controls, so it also comes first in the template's
  // control order.
  t.controls.insert(t.controls.begin(), head.begin(), head.end());
  return t;
}

kv::ui::DialogTemplate DigitalTemplate() {
  return WithHead({kDlgDigitalAlarm,
          "数位报警区",
          400,
          300,
          {
              {ControlKind::Grid, alarm::kGrid, {8, 46, 384, 150}, ""},
              {ControlKind::GroupBox, kIdStatic, {8, 200, 200, 76}, "数位警报"},
              {ControlKind::Static, kIdStatic, {16, 214, 30, 10}, "地址："},
              {ControlKind::Edit, alarm::kRowAddress, {48, 212, 100, 13}, "", cs::kReadOnly},
              {ControlKind::GroupBox, kIdStatic, {14, 230, 188, 40}, "消息"},
              {ControlKind::Static, kIdStatic, {20, 246, 24, 10}, "文字："},
              {ControlKind::Edit, alarm::kMessage, {48, 244, 148, 13}, ""},
              {ControlKind::GroupBox, kIdStatic, {214, 200, 178, 36}, "报警触发时跳转画面"},
              {ControlKind::Static, kIdStatic, {220, 216, 24, 10}, "画面："},
              {ControlKind::ComboBox, alarm::kAlarmScreen, {248, 214, 138, 120}, ""},
              {ControlKind::GroupBox, kIdStatic, {214, 240, 178, 36}, "报警清除时跳回画面"},
              {ControlKind::Static, kIdStatic, {220, 256, 24, 10}, "画面："},
              {ControlKind::ComboBox, alarm::kExitScreen, {248, 254, 138, 120}, ""},
              {ControlKind::Button, alarm::kDigitalOk, {278, 282, 54, 14}, "确定", cs::kDefault},
              {ControlKind::Button, alarm::kDigitalCancel, {338, 282, 54, 14}, "取消"},
          }});
}

kv::ui::DialogTemplate AnalogTemplate() {
  return WithHead({kDlgAnalogAlarm,
          "类比报警区",
          330,
          300,
          {
              {ControlKind::Static, kIdStatic, {246, 10, 12, 10}, "字"},
              {ControlKind::Grid, alarm::kGrid, {8, 46, 314, 140}, ""},
              {ControlKind::GroupBox, kIdStatic, {8, 190, 314, 88}, "类比警报"},
              {ControlKind::Static, kIdStatic, {16, 204, 40, 10}, "地    址："},
              {ControlKind::Edit, alarm::kRowAddress, {58, 202, 90, 13}, "", cs::kReadOnly},
              {ControlKind::Static, kIdStatic, {160, 204, 40, 10}, "种    类："},
              {ControlKind::Edit, alarm::kLimitKind, {202, 202, 60, 13}, "", cs::kReadOnly},
              {ControlKind::Static, kIdStatic, {16, 222, 40, 10}, "数据类别："},
              {ControlKind::ComboBox, alarm::kDataClass, {58, 220, 90, 120}, ""},
              {ControlKind::Static, kIdStatic, {160, 222, 40, 10}, "界    限："},
              {ControlKind::Edit, alarm::kLimit, {202, 220, 90, 13}, ""},
              {ControlKind::Static, kIdStatic, {16, 242, 40, 10}, "文字："},
              {ControlKind::Edit, alarm::kMessage, {58, 240, 256, 32}, "", cs::kMultiline | cs::kWantReturn},
              {ControlKind::Button, alarm::kAnalogOk, {208, 282, 54, 14}, "确定", cs::kDefault},
              {ControlKind::Button, alarm::kAnalogCancel, {268, 282, 54, 14}, "取消"},
          }});
}

// The slots as the address list libraries read them; the texts live as long as the slots.
QvAddressTable SlotTable(std::array<QvAddressSlot, kAddressSlotCount>& out) {
  for (int i = 0; i < kAddressSlotCount; ++i) {
    const AddressSlot& s = g_addressSlots[size_t(i)];
    // The entries point into the strings of g_addressSlots. Assigning a new text to a slot can
    // invalidate them, so FillAddresses builds a new table for each library call.
    out[size_t(i)] = {s.text.c_str(), s.link, s.station, s.plcNo, s.number.c_str(), s.regName.c_str()};
  }
  // The returned table points into the caller's array, which therefore has to outlive the library
  // call.
  return {out.data(), kAddressSlotCount};
}

// The pointer must have started as a kv::ui::Grid*, because the cast back is unchecked. Library
// text is GBK and the grid takes UTF-8; a null text clears the cell.
void SetCell(void* grid, int32_t row, int32_t column, const char* text) {
  static_cast<kv::ui::Grid*>(grid)->SetTextMatrix(row, column, gbk::ToUtf8(text != nullptr ? text : ""));
}

void ShowLibraryReport(const LibraryReport& report) {
  if (report.Failed()) ShowShellMessage(report.message, mb::kOk | mb::kIconExclamation);
}

// The value of a decimal text as the dialogs read their numbers: an optional sign and the
// digits that follow it; 0 without digits.
long DecimalValue(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// The stored limit texts' widths.
constexpr size_t kLimitIntegerChars = 10, kLimitFractionChars = 5;

// Strips spaces only, at both ends. "  -0 " becomes "-0", and a text of nothing but spaces becomes
// empty.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The "0" characters a fraction text begins with; none for a fraction that is 0 alone.
size_t LeadingZeros(const std::string& fraction) {
  const size_t digits = fraction.find_first_not_of('0');
  // The last zero of an all-zero text counts as its digit: "050" gives 1, "000" gives 2, and both
  // "0" and an empty text give 0.
  return digits == std::string::npos ? (fraction.size() > 1 ? fraction.size() - 1 : 0) : digits;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// What both dialogs share

AlarmAreaDialog::AlarmAreaDialog(kv::ui::DialogTemplate dialogTemplate, SettingsHost& frame, const Shape& shape)
    : Dialog(std::move(dialogTemplate)), frame_(frame), shape_(shape) {
  OnCommand(alarm::kKeypad, [this] { OnKeypad(); });
  OnNotify(alarm::kReadAddress, Notify::Changed, [this] { OnReadAddressChanged(); });
  OnNotify(alarm::kReadAddress, Notify::KillFocus, [this] { TakeTypedAddress(); });
  OnNotify(alarm::kSize, Notify::SelChange, [this] { OnSizeChanged(); });
  OnNotify(alarm::kGrid, Notify::Clicked, [this] { OnGridClick(); });
  OnNotify(alarm::kMessage, Notify::Changed, [this] { OnMessageChanged(); });
  OnNotify(alarm::kMessage, Notify::KillFocus, [this] { CheckMessage(); });
  OnCommand(shape_.okId, [this] { OnOK(); });
  OnCommand(shape_.cancelId, [this] { OnCancel(); });
}

kv::ui::Grid* AlarmAreaDialog::Grid() const { return ItemAs<kv::ui::Grid>(alarm::kGrid); }

// Row 0 is the header and has no box. Rows out of range give null too, so callers need no range
// check of their own.
QCheckBox* AlarmAreaDialog::UseBox(int row) const {
  return row > 0 && size_t(row) < boxes_.size() ? boxes_[size_t(row)] : nullptr;
}

bool AlarmAreaDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The list starts at 0 and runs to maxSize without gaps, which lets the selected index be read
  // directly as the size.
  for (int n = 0; n <= shape_.maxSize; ++n) AddItemString(alarm::kSize, std::to_string(n));
  auto* spin = kv::ui::AddSpinButton(*this, alarm::kScanSpin, alarm::kScan, kScanMin, kScanMax, {254, 26, 10, 13});
  // The arrows step the field's number and wrap at the ends; the spin keeps no value.
  spin->SetBuddy(nullptr);
  QObject::connect(spin->UpButton(), &QToolButton::clicked, this, [this] { OnScanStep(1); });
  QObject::connect(spin->DownButton(), &QToolButton::clicked, this, [this] { OnScanStep(-1); });
  // Allocated once for the largest size, with index 0 unused so that an index is a grid row.
  // Growing the area then never has to resize the vector.
  boxes_.assign(size_t(shape_.maxSize * shape_.rowsPerEntry) + 1, nullptr);
  if (kv::ui::Grid* grid = Grid()) {
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetRowHeight(0, kHeaderTwips);
  }
  return true;
}

void AlarmAreaDialog::MakeBox(int row, bool checked) {
  kv::ui::Grid* grid = Grid();
  // A box that already exists keeps its tick, so the checked argument counts for new boxes only.
  // The row must lie within 1 to maxSize * rowsPerEntry, as the store into boxes_ below is not
  // checked.
  if (grid == nullptr || UseBox(row) != nullptr) return;
  auto* box = new QCheckBox();
  box->setChecked(checked);
  box->setProperty("controlId", row);
  if (shape_.rowsPerEntry == 4) {
    // The box shows the zone's name and covers the cell, whose text the dialog keeps.
    box->setText(QString::fromStdString(grid->TextMatrix(row, 1)));
    box->setBackgroundRole(QPalette::Base);
    box->setAutoFillBackground(true);
  }
  // The grid places the box in the row's "使用" cell and keeps it there as it scrolls.
  grid->setCellWidget(row, 1, box);
  boxes_[size_t(row)] = box;
}

// Both vectors are indexed by grid row, so their element 0 is ignored. Rows past the end of a
// vector get no tick or no message.
void AlarmAreaDialog::BuildRows(int size, const std::vector<int>& use, const std::vector<std::string>& messages) {
  kv::ui::Grid* grid = Grid();
  size_ = std::clamp(size, 0, shape_.maxSize);
  // One row more than the alarms need, for the header.
  grid->SetRows(RowCount() + 1);
  for (int row = 1; row <= RowCount(); ++row) {
    grid->SetRowHeight(row, kRowTwips);
    if (size_t(row) < messages.size()) grid->SetTextMatrix(row, 2, gbk::ToUtf8(messages[size_t(row)]));
    // Set before MakeBox, which copies this cell's text into the box. The other way round the box
    // would show no zone name.
    if (shape_.rowsPerEntry == 4) grid->SetTextMatrix(row, 1, kLimitKinds[(row - 1) % 4]);
    MakeBox(row, size_t(row) < use.size() && use[size_t(row)] == 1);
  }
}

// Runs after BuildRows, because FillAddresses works on the rows the grid has at that moment. The
// slot is loaded first since SlotText reads from it.
void AlarmAreaDialog::LoadStartAddress(const StoredAddress& address) {
  LoadAddressSlot(address, shape_.slot);
  const std::string text = SlotText(shape_.slot);
  // The text is kept in the slot as well: SlotTable hands it to the list libraries, and
  // TakeTypedAddress compares the field with it to tell whether the user typed something.
  g_addressSlots[size_t(shape_.slot)].text = text;
  if (text.empty()) {
    // No alarm can be added before a start address is chosen.
    EnableItem(alarm::kSize, false);
    return;
  }
  FillAddresses();
  SetItemText(alarm::kReadAddress, gbk::ToUtf8(text));
  EnableItem(alarm::kSize, true);
}

void AlarmAreaDialog::OnKeypad() {
  if (!RunAddressKeypad(shape_.slot, shape_.addressKind)) return;
  // Set before the text goes into the field, so that a change notification raised by SetItemText
  // is accepted. The handler clears the flag, which makes the direct call below do nothing if the
  // change was already handled.
  addressEntered_ = true;
  SetItemText(alarm::kReadAddress, gbk::ToUtf8(g_addressSlots[size_t(shape_.slot)].text));
  // A text equal to the one shown raises no change.
  OnReadAddressChanged();
}

// Runs when the field loses the focus and again from OnOK. True means that the field agrees with
// the slot or has just passed the address check; OnOK stops on false.
bool AlarmAreaDialog::TakeTypedAddress() {
  const std::string text = ItemText(alarm::kReadAddress);
  // An untouched field passes without a check. This includes an empty field over an empty slot, so
  // a dialog without a start address can still be closed with 确定.
  if (text == gbk::ToUtf8(g_addressSlots[size_t(shape_.slot)].text)) return true;
  // A refused text stays refused without a second check until it is edited. Otherwise leaving the
  // field and then pressing 确定 would check the same text twice.
  if (text == refusedAddress_) return false;
  DialogEditField field(*this, alarm::kReadAddress);
  if (!CheckAddressEntry(gbk::FromUtf8(text), shape_.slot, shape_.addressKind, &field, "读取地址",
                         OpenProjectLinkRecords())) {
    refusedAddress_ = text;
    return false;
  }
  refusedAddress_.clear();
  addressEntered_ = true;
  // Called directly because the field already shows this text and will raise no further change.
  OnReadAddressChanged();
  return true;
}

void AlarmAreaDialog::OnReadAddressChanged() {
  // Plain typing also lands here with each keystroke. Only an address that came from the keypad or
  // passed TakeTypedAddress sets the flag, so half-typed addresses never reach the rows.
  if (!addressEntered_) return;
  addressEntered_ = false;
  const std::string text = ItemText(alarm::kReadAddress);
  if (text.empty()) return;
  SetItemText(alarm::kRowAddress, text);
  PrefillAddresses();
  FillAddresses();
  // Undoes the disabling in LoadStartAddress, now that there is an address to number the rows
  // from.
  EnableItem(alarm::kSize, true);
  OnAddressApplied();
}

void AlarmAreaDialog::OnScanStep(int delta) {
  // A field without digits reads as 0, so one step up gives 1 and one step down gives -1, which
  // wraps to 3600.
  long value = DecimalValue(ItemText(alarm::kScan)) + delta;
  // Stepping up from 3600 gives 3601 and wraps to 1; stepping down from 1 gives 0 and wraps to
  // 3600.
  if (delta > 0 && value > kScanMax) value = kScanMin;
  if (delta < 0 && value < kScanMin) value = kScanMax;
  SetItemText(alarm::kScan, std::to_string(value));
}

// Only the rows between the old and the new size are touched, so the ticks and messages of the
// alarms that remain are kept.
void AlarmAreaDialog::OnSizeChanged() {
  kv::ui::Grid* grid = Grid();
  // No selection counts as size 0.
  const int n = std::clamp(ItemSel(alarm::kSize), 0, shape_.maxSize);
  const int o = size_;
  if (n > o) {
    grid->SetRows(n * shape_.rowsPerEntry + 1);
    // With four rows per entry, growing from 1 to 3 adds rows 5 to 12. The grid is enlarged first
    // so that these rows exist when they are filled.
    for (int row = o * shape_.rowsPerEntry + 1; row <= n * shape_.rowsPerEntry; ++row) {
      grid->SetRowHeight(row, kRowTwips);
      if (shape_.rowsPerEntry == 4) grid->SetTextMatrix(row, 1, kLimitKinds[(row - 1) % 4]);
      MakeBox(row, true);  // a new alarm is in use
    }
    size_ = n;
    FillAddresses();
  } else if (n < o) {
    // With four rows per entry, shrinking from 3 to 1 drops rows 5 to 12, and each box leaves its
    // cell before the row goes.
    for (int row = n * shape_.rowsPerEntry + 1; row <= o * shape_.rowsPerEntry; ++row) {
      grid->removeCellWidget(row, 1);
      // A pointer left behind would be dereferenced by RowUse, and it would also stop MakeBox from
      // creating a box when the area grows again.
      boxes_[size_t(row)] = nullptr;
    }
    grid->SetRows(n * shape_.rowsPerEntry + 1);
    size_ = n;
    // A notice with a single button, shown when the rows are already gone; it cannot cancel the
    // change.
    Dialogs().MessageBox(kShrinkWarning, "警报", mb::kOk | mb::kIconExclamation);
  }
  // Cleared before the message field is emptied. With a row still selected, OnMessageChanged would
  // write the empty text into that row.
  selectedRow_ = 0;
  SetItemText(alarm::kMessage, "");
  SetItemText(alarm::kRowAddress, "");
  EnableItem(alarm::kMessage, size_ != 0);
  grid->SetColAlignment(0, 1);
  // Lets the derived dialog refresh what depends on the number of rows: the screen columns or the
  // enabled fields.
  OnRowsChanged();
}

void AlarmAreaDialog::OnGridClick() {
  kv::ui::Grid* grid = Grid();
  const int row = grid->Row();
  // Clicks on the header keep the previous selection.
  if (row <= 0 || row > RowCount()) return;
  selectedRow_ = row;
  {
    // The field takes the row's message without writing it back into the row.
    const int keep = selectedRow_;
    selectedRow_ = 0;
    SetItemText(alarm::kMessage, grid->TextMatrix(row, 2));
    selectedRow_ = keep;
  }
  // Comes before the focus call because it enables or disables the message field according to the
  // row's tick, and a disabled widget cannot take the focus.
  OnRowSelected(row);
  FocusItem(alarm::kMessage);
  // The message is a single-line edit in the bit dialog and a multi-line one in the analog dialog,
  // so one of these two casts applies.
  if (auto* edit = ItemAs<QLineEdit>(alarm::kMessage)) edit->selectAll();
  if (auto* text = ItemAs<QPlainTextEdit>(alarm::kMessage)) text->selectAll();
}

// The grid is the working store for messages: each edit goes straight into the selected row, and
// OnOK later reads the rows through RowMessage.
void AlarmAreaDialog::OnMessageChanged() {
  if (selectedRow_ <= 0 || selectedRow_ > RowCount()) return;
  Grid()->SetTextMatrix(selectedRow_, 2, ItemText(alarm::kMessage));
}

bool AlarmAreaDialog::CheckMessage() {
  // The message boxes below take the focus away and can cause a nested focus-loss check. The
  // nested call reports success and leaves the decision to the outer one.
  if (checkingMessage_) return true;
  checkingMessage_ = true;
  const std::string typed = ItemText(alarm::kMessage);
  // The length limit counts GBK bytes, in which a Chinese character takes two, so the text is
  // converted before it is measured.
  std::string text = gbk::FromUtf8(typed);
  bool cut = false;
  if (text.size() > size_t(alarm::kMessageBytes)) {
    Dialogs().MessageBox(Format(shape_.lengthMessage, int(text.size())), "数位报警报警", mb::kOk | mb::kIconError);
    text = std::string(gbk::CutToBytes(text, alarm::kMessageBytes));
    cut = true;
  }
  // A line break would end the alarm's text in the middle of a panel's row.
  if (const size_t br = text.find_first_of("\r\n"); br != std::string::npos) {
    ShowShellMessage("文字不能含有回车换行!", mb::kOk | mb::kIconExclamation);
    text.resize(br);
    cut = true;
  }
  // The cuts build on each other. For ab<c, a line break and d, the break leaves ab<c and this
  // step leaves ab, with a message for each.
  if (const size_t bad = text.find_first_of("<\""); bad != std::string::npos) {
    ShowShellMessage(kIllegalCharacters, mb::kOk | mb::kIconExclamation);
    text.resize(bad);
    cut = true;
  }
  if (cut) {
    // Putting the shortened text back also raises the change that copies it into the selected row,
    // so the grid does not keep the longer text.
    SetItemText(alarm::kMessage, gbk::ToUtf8(text));
    FocusItem(alarm::kMessage);
    // QLineEdit counts its cursor position in QString units, not in GBK or UTF-8 bytes.
    const int caret = int(QString::fromStdString(gbk::ToUtf8(text)).size());
    if (auto* edit = ItemAs<QLineEdit>(alarm::kMessage)) edit->setCursorPosition(caret);
    if (auto* box = ItemAs<QPlainTextEdit>(alarm::kMessage)) box->moveCursor(QTextCursor::End);
  }
  checkingMessage_ = false;
  return !cut;
}

// Without a selected row the field's text belongs to no alarm, so there is nothing to check.
bool AlarmAreaDialog::StoreMessageBeforeOk() {
  // 确定 takes the focus from the field, which checks it first; a text it had to cut
  // keeps the dialog open, so that the user sees what is stored.
  return selectedRow_ <= 0 || CheckMessage();
}

// A row without a box counts as not in use.
int AlarmAreaDialog::RowUse(int row) const {
  const QCheckBox* box = UseBox(row);
  return box != nullptr && box->isChecked() ? 1 : 0;
}

// The grid holds UTF-8, while the alarm tables keep GBK.
std::string AlarmAreaDialog::RowMessage(int row) const { return gbk::FromUtf8(Grid()->TextMatrix(row, 2)); }

// ---------------------------------------------------------------------------------------
// The bit alarm area

DigitalAlarmDialog::DigitalAlarmDialog(SettingsHost& frame)
    : AlarmAreaDialog(DigitalTemplate(), frame,
                      {alarm::kDigitalSlot, kAddressBit, 1, kBitAlarms, alarm::kDigitalOk, alarm::kDigitalCancel,
                       "你输入的字符串长度超过最大界限!\n\n最大长度: 30\n\n当前长度: %d"}) {
  OnNotify(alarm::kAlarmScreen, Notify::SelChange, [this] { OnScreenChosen(alarm::kAlarmScreen); });
  OnNotify(alarm::kExitScreen, Notify::SelChange, [this] { OnScreenChosen(alarm::kExitScreen); });
}

bool DigitalAlarmDialog::OnInitDialog() {
  // The base fills the size list and sizes boxes_, which the selection and BuildRows below rely
  // on.
  AlarmAreaDialog::OnInitDialog();
  const DigitalAlarmArea& area = Tables().bitAlarms;
  // Without a canvas the name list keeps its previous content; if that is empty, every screen cell
  // reads 未启用.
  if (vx::VxDocument* document = Frame().Canvas()) sheetNames_ = SheetNames(*document);
  SetItemText(alarm::kName, "数位报警区");
  const int size = std::clamp(area.sizeIndex, 0, kBitAlarms);
  SetItemSel(alarm::kSize, size);
  SetItemInt(alarm::kScan, area.scanSeconds);
  std::vector<int> use(area.entries.size());
  std::vector<std::string> messages(area.entries.size());
  for (size_t i = 0; i < area.entries.size(); ++i) {
    use[i] = area.entries[i].alarmCheckBox;
    messages[i] = area.entries[i].alarmText;
  }
  kv::ui::Grid* grid = Grid();
  // The columns have to exist before BuildRows writes the messages into column 2.
  grid->SetCols(5);
  BuildRows(size, use, messages);
  LoadStartAddress(area.readAddress);
  static const char* const kHeaders[] = {"地址", "使用", "消息", "报警画面", "退出画面"};
  static const int kWidths[] = {2000, 500, 3000, 1250, 1250};
  for (int c = 0; c < 5; ++c) {
    grid->SetTextMatrix(0, c, kHeaders[c]);
    grid->SetColWidth(c, kWidths[c]);
    grid->SetColAlignment(c, 1);
  }
  EnableItem(alarm::kMessage, CurrentSize() != 0);
  SetSelectedRow(0);
  FillScreenColumns();
  return true;
}

void DigitalAlarmDialog::FillAddresses() {
  kv::ui::Grid* grid = Grid();
  std::array<QvAddressSlot, kAddressSlotCount> table{};
  // The grid travels through the library as an untyped pointer and comes back to SetCell, which
  // casts it.
  const QvGridWriter writer{grid, SetCell};
  ShowLibraryReport(ListDigitalAlarmAddresses(writer, OpenProjectLinkRecords(), SlotTable(table), grid->Rows(),
                                              alarm::kDigitalSlot));
}

void DigitalAlarmDialog::PrefillAddresses() {
  // The plain decimal numbering first, which the family's numbering then replaces; it
  // stays when the list library cannot be used.
  const std::string start = gbk::FromUtf8(ItemText(alarm::kReadAddress));
  const int32_t number = GetAddressNumber(start);
  // The text in front of the digits stays as a common prefix. Clamping the position between 0 and
  // the text's length keeps substr from throwing.
  const std::string prefix = start.substr(0, std::min(size_t(std::max(g_addressDigitPos, 0)), start.size()));
  kv::ui::Grid* grid = Grid();
  // A prefix of "M" and a number of 100 give M100, M101 and M102 in rows 1 to 3. The sum is made
  // in 64 bits so that a number near the 32-bit limit does not overflow.
  for (int row = 1; row < grid->Rows(); ++row)
    grid->SetTextMatrix(row, 0, gbk::ToUtf8(prefix + std::to_string(int64_t(number) + row - 1)));
}

void DigitalAlarmDialog::OnAddressApplied() { FillScreenColumns(); }

void DigitalAlarmDialog::OnRowsChanged() { FillScreenColumns(); }

// The stored value is the sheet's index plus one, with 0 for no screen: 3 shows sheet 2 as "002:"
// and its name. For the alarm screen 255 also means none; for the return screen it is an ordinary
// number.
std::string DigitalAlarmDialog::ScreenText(int value, bool alarmScreen) const {
  if (value == 0 || (alarmScreen && value == 255)) return kNotUsed;
  const size_t sheet = size_t(value - 1);
  // A value that points past the last sheet is shown as unused, but the stored number is not
  // changed.
  if (sheet >= sheetNames_.size()) return kNotUsed;
  return Format("%03d:%s", int(sheet), sheetNames_[sheet].c_str());
}

void DigitalAlarmDialog::FillScreenColumns() {
  const DigitalAlarmArea& area = Tables().bitAlarms;
  kv::ui::Grid* grid = Grid();
  for (int row = 1; row <= CurrentSize(); ++row) {
    // Entries are indexed by grid row, so element 0 is never shown.
    const DigitalAlarmEntry& e = area.entries[size_t(row)];
    grid->SetTextMatrix(row, 3, ScreenText(e.jumpScreen, true));
    grid->SetTextMatrix(row, 4, ScreenText(e.returnScreen, false));
  }
}

void DigitalAlarmDialog::OnRowSelected(int row) {
  kv::ui::Grid* grid = Grid();
  SetItemText(alarm::kRowAddress, grid->TextMatrix(row, 0));
  // The message can be edited only for an alarm in use. The tick is read when the row is clicked,
  // so a later tick takes effect at the next click.
  EnableItem(alarm::kMessage, RowUse(row) == 1);
  // The lists are filled at the first row selection, and the count test keeps later clicks from
  // adding the names again.
  if (ItemCount(alarm::kAlarmScreen) == 0) {
    for (int list : {alarm::kAlarmScreen, alarm::kExitScreen}) {
      // The unused entry takes index 0, which puts sheet 0 at index 1. The list index is therefore
      // exactly the value stored in the entry.
      AddItemString(list, kNotUsed);
      for (size_t i = 0; i < sheetNames_.size(); ++i) AddItemString(list, Format("%03d:%s", int(i), sheetNames_[i].c_str()));
    }
  }
  const DigitalAlarmEntry& e = Tables().bitAlarms.entries[size_t(row)];
  // A stored value beyond the list selects nothing. With ten sheets the list has eleven items, so
  // 255 becomes -1.
  SetItemSel(alarm::kAlarmScreen, e.jumpScreen < ItemCount(alarm::kAlarmScreen) ? e.jumpScreen : -1);
  SetItemSel(alarm::kExitScreen, e.returnScreen < ItemCount(alarm::kExitScreen) ? e.returnScreen : -1);
  FillScreenColumns();
}

void DigitalAlarmDialog::OnScreenChosen(int list) {
  const int row = SelectedRow();
  const int choice = ItemSel(list);
  // Without a valid row or a real choice nothing is stored, and the cast below never sees a
  // negative number.
  if (row <= 0 || row > CurrentSize() || choice < 0) return;
  // Stored at once: 取消 does not take a screen choice back.
  DigitalAlarmEntry& e = Tables().bitAlarms.entries[size_t(row)];
  (list == alarm::kAlarmScreen ? e.jumpScreen : e.returnScreen) = uint16_t(choice);
  FillScreenColumns();
}

void DigitalAlarmDialog::OnOK() {
  // Both checks come before the first write, so a refused address or a cut message leaves these
  // settings in the table unchanged and the dialog open.
  if (!TakeTypedAddress() || !StoreMessageBeforeOk()) return;
  DigitalAlarmArea& area = Tables().bitAlarms;
  area.sizeIndex = std::clamp(ItemSel(alarm::kSize), 0, kBitAlarms);
  area.scanSeconds = int32_t(DecimalValue(ItemText(alarm::kScan)));
  // The address is taken from the slot, not parsed from the field again.
  area.readAddress = SlotAddress(alarm::kDigitalSlot);
  // Only the rows of the current size are written; entries behind them keep their old content in
  // the table.
  for (int row = 1; row <= CurrentSize(); ++row) {
    area.entries[size_t(row)].alarmCheckBox = RowUse(row);
    area.entries[size_t(row)].alarmText = RowMessage(row);
  }
  Frame().SetProjectModified();
  EndDialog(kv::ui::kIdOk);
}

// ---------------------------------------------------------------------------------------
// The analog alarm zone

AnalogAlarmDialog::AnalogAlarmDialog(SettingsHost& frame)
    : AlarmAreaDialog(AnalogTemplate(), frame,
                      {alarm::kAnalogSlot, kAddressWord, 4, kAnalogLimits / 4, alarm::kAnalogOk, alarm::kAnalogCancel,
                       "你输入的字符串长度超过最大界限!：\n\n文本"}) {
  OnNotify(alarm::kLimit, Notify::KillFocus, [this] { CheckLimit(); });
  OnNotify(alarm::kDataClass, Notify::SelChange, [this] { OnDataClassChanged(); });
}

bool AnalogAlarmDialog::OnInitDialog() {
  AlarmAreaDialog::OnInitDialog();
  const AnalogAlarmArea& area = Tables().analogAlarms;
  SetItemText(alarm::kName, "类比报警区");
  // sizeIndex counts zones while the entries are single limits, so a size of 2 covers rows 1 to 8.
  const int size = std::clamp(area.sizeIndex, 0, kAnalogLimits / 4);
  SetItemSel(alarm::kSize, size);
  SetItemInt(alarm::kScan, area.scanSeconds);
  for (const char* c : kDataClasses) AddItemString(alarm::kDataClass, c);
  SetItemSel(alarm::kDataClass, 0);
  SetItemText(alarm::kLimit, "0");
  SetItemText(alarm::kLimitKind, "低低");
  std::vector<int> use(area.entries.size());
  std::vector<std::string> messages(area.entries.size());
  for (size_t i = 0; i < area.entries.size(); ++i) {
    const AnalogAlarmEntry& e = area.entries[i];
    use[i] = e.limitCheckBox;
    messages[i] = e.limitText;
    // Only the first row of a zone (1, 5, 9) holds its class; the others hold 0. For i = 0 the
    // unsigned subtraction wraps to a number whose remainder is 3, so the unused element gets 0 as
    // well.
    classes_[i] = (i - 1) % 4 == 0 ? std::clamp(e.groupDataType, 0, 6) : 0;
    // The limit as stored: "-0" (padded or not) for a negative limit above -1.
    const std::string integer = Trimmed(e.limitInteger);
    const std::string fraction = Trimmed(e.limitFraction);
    Limit& l = limits_[i];
    // Stored texts "-0" and "05" become integer 0, sign "-", fraction 5 and one leading zero,
    // which LimitText puts together again as -0.05.
    l.integer = int(std::clamp<long>(DecimalValue(integer), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    l.sign = integer == "-0" ? "-" : "";
    l.fraction = int(std::clamp<long>(DecimalValue(fraction), 0, std::numeric_limits<int>::max()));
    // The fraction is kept as an int, which loses its leading zeros, so their count is held
    // separately and capped at 10.
    l.leadingZeros = int(std::min<size_t>(LeadingZeros(fraction), 10));
  }
  kv::ui::Grid* grid = Grid();
  grid->SetCols(3);
  BuildRows(size, use, messages);
  SetItemSel(alarm::kDataClass, classes_[1]);
  // Must follow the loop that fills classes_, because FillAddresses passes the classes to the list
  // library.
  LoadStartAddress(area.readAddress);
  grid->SetTextMatrix(0, 1, "使用");
  grid->SetTextMatrix(0, 2, "消息");
  grid->SetColAlignment(0, 1);
  grid->SetColAlignment(2, 1);
  grid->SetColWidth(2, 3060);
  EnableRowFields(CurrentSize() != 0);
  SetSelectedRow(0);
  return true;
}

void AnalogAlarmDialog::EnableRowFields(bool enable) {
  for (int id : {alarm::kMessage, alarm::kLimit, alarm::kDataClass}) EnableItem(id, enable);
}

void AnalogAlarmDialog::FillAddresses() {
  kv::ui::Grid* grid = Grid();
  std::array<QvAddressSlot, kAddressSlotCount> table{};
  // One element per grid row including the header, and at least one so that the buffer is never
  // empty. Rows that do not begin a zone stay at class 0.
  std::vector<int32_t> types(size_t(std::max(grid->Rows(), 1)), 0);
  for (int row = 1; row < grid->Rows() && size_t(row) < classes_.size(); ++row) types[size_t(row)] = classes_[size_t(row)];
  const QvGridWriter writer{grid, SetCell};
  ShowLibraryReport(ListAnalogAlarmAddresses(writer, OpenProjectLinkRecords(), SlotTable(table), types.data(),
                                             grid->Rows(), alarm::kAnalogSlot));
}

void AnalogAlarmDialog::OnRowsChanged() { EnableRowFields(CurrentSize() != 0); }

std::string AnalogAlarmDialog::LimitText(int row) const {
  const Limit& l = limits_[size_t(row)];
  // Finds the first row of the zone: for row 7, (7 - 1) % 4 is 2, which gives row 5.
  const int first = row - (row - 1) % 4;
  // The integer classes show the whole part alone, even if a fraction is still held from an
  // earlier float class.
  if (classes_[size_t(first)] != kNumericFloat) return std::to_string(l.integer);
  // The sign is a separate text because an int cannot hold minus zero. Without it a limit of -0.05
  // would come back as 0.05.
  return l.sign + std::to_string(l.integer) + "." + std::string(size_t(std::clamp(l.leadingZeros, 0, 10)), '0') +
         std::to_string(l.fraction);
}

void AnalogAlarmDialog::OnRowSelected(int row) {
  kv::ui::Grid* grid = Grid();
  const int first = row - (row - 1) % 4;
  // The four limits of a zone watch one address, so the address of its first row is shown
  // whichever of them was clicked.
  SetItemText(alarm::kRowAddress, grid->TextMatrix(first, 0));
  std::string kind = kLimitKinds[(row - 1) % 4];
  // Drops one character from the grid's name, so 低低低 appears as 低低 and 高高 as 高. It goes through
  // QString because these characters take three bytes each in UTF-8.
  SetItemText(alarm::kLimitKind, QString::fromStdString(kind).chopped(1).toStdString());
  EnableRowFields(RowUse(row) == 1);
  SetItemSel(alarm::kDataClass, classes_[size_t(first)]);
  limits_[size_t(row)].leadingZeros = std::min(limits_[size_t(row)].leadingZeros, 10);
  SetItemText(alarm::kLimit, LimitText(row));
}

void AnalogAlarmDialog::OnDataClassChanged() {
  const int row = SelectedRow();
  if (row <= 0 || row > RowCount()) return;
  const int first = row - (row - 1) % 4;
  // The class is stored for the whole zone: a choice made with row 7 selected goes to row 5. No
  // selection counts as class 0.
  classes_[size_t(first)] = std::clamp(ItemSel(alarm::kDataClass), 0, 6);
  // A 32-bit class moves the addresses of the words behind it.
  FillAddresses();
}

// Parses the limit field into limits_ for the selected row. Each refusal returns before the row's
// limit is written, so the last accepted value survives; the project table is not touched until
// OnOK.
bool AnalogAlarmDialog::CheckLimit() {
  const int row = SelectedRow();
  if (row <= 0 || row > RowCount()) return true;
  const int type = std::clamp(ItemSel(alarm::kDataClass), 0, 6);
  const std::string text = ItemText(alarm::kLimit);
  // Returns false so that a failed check can show its message, give the field back the focus and
  // leave in one statement.
  auto refuse = [this](const char* message) {
    Dialogs().MessageBox(message, "类比报警", mb::kOk | mb::kIconError);
    FocusItem(alarm::kLimit);
    if (auto* edit = ItemAs<QLineEdit>(alarm::kLimit)) edit->selectAll();
    return false;
  };
  if (!IsNumberTextOfType(type, text)) return refuse(kNotANumber);
  Limit& l = limits_[size_t(row)];
  if (type != kNumericFloat) {
    // A text past the 64-bit range reads as its end of it, which is past every class's.
    const long long wide = std::strtoll(text.c_str(), nullptr, 10);
    struct Range {
      long long low, high;
      const char* below;
      const char* above;
    };
    // One row per integer class, in the order of kDataClasses. The BCD ranges end at 9999 and
    // 99999999 because each decimal digit takes four bits: four digits in 16 bits, eight in 32.
    static const Range kRanges[] = {
        {0, 65535, kNotPositive, kNotANumber},          {0, 2147483647, kNotPositive, kNotPositive},
        {-32768, 32767, kNotANumber, kNotANumber},      {-9999999, 99999999, kNotANumber, kNotANumber},
        {0, 9999, kNotPositive, kNotANumber},           {0, 99999999, kNotPositive, kNotANumber},
    };
    const Range& r = kRanges[type];
    // The two ends can have different messages. For the first class -1 asks for a positive whole
    // number, while 70000 asks for a correct number.
    if (wide < r.low) return refuse(r.below);
    if (wide > r.high) return refuse(r.above);
    l.integer = int(wide);
    l.fraction = 0;
    return true;
  }
  const double value = std::strtod(text.c_str(), nullptr);
  // Tests the whole part only, so 1000000000.5 passes this step. The bound keeps the conversion to
  // int within range.
  if (std::trunc(value) < -1000000000.0 || std::trunc(value) > 1000000000.0) return refuse(kNotANumber);
  const size_t point = text.find('.');
  if (point == std::string::npos) {
    l.integer = int(std::trunc(value));
    l.fraction = 0;
    return true;
  }
  // For "-0.0500" the parts are "-0" and "0500": one leading zero and the digits "500", four
  // characters in all, which fit. A fraction of "000123" has six and is refused.
  const std::string before = text.substr(0, point), after = text.substr(point + 1);
  const size_t zeros = LeadingZeros(after);
  // A text that ends in its point, such as "12.", has no digits left and takes "0" as its
  // fraction.
  const std::string digits = zeros < after.size() ? after.substr(zeros) : "0";
  // The project keeps the limit in texts of 10 and 5 characters: a limit they cannot hold
  // is refused here rather than by the save.
  if (before.size() > kLimitIntegerChars || zeros + std::min(digits.size(), size_t(kLimitFractionChars + 1)) > kLimitFractionChars)
    return refuse(kNotANumber);
  l.integer = int(DecimalValue(before));
  // The sign is set apart only when the whole part is 0, as in -0.5. For -3.5 the integer is -3
  // and carries the minus itself.
  l.sign = text[0] == '-' && l.integer == 0 ? "-" : "";
  l.leadingZeros = int(zeros);
  l.fraction = int(DecimalValue(digits));
  return true;
}

void AnalogAlarmDialog::OnOK() {
  if (!TakeTypedAddress() || !StoreMessageBeforeOk()) return;
  // When 确定 is triggered from the keyboard the limit field can still have the focus, and its
  // focus-loss check has not run. Without this call the value just typed would be missed.
  if (FocusedItem() == alarm::kLimit && !CheckLimit()) return;
  AnalogAlarmArea& area = Tables().analogAlarms;
  area.sizeIndex = std::clamp(ItemSel(alarm::kSize), 0, kAnalogLimits / 4);
  area.scanSeconds = int32_t(DecimalValue(ItemText(alarm::kScan)));
  area.readAddress = SlotAddress(alarm::kAnalogSlot);
  // RowCount counts limits, four for each zone, unlike the size stored above.
  for (int row = 1; row <= RowCount(); ++row) {
    AnalogAlarmEntry& e = area.entries[size_t(row)];
    const Limit& l = limits_[size_t(row)];
    e.limitCheckBox = RowUse(row);
    e.limitText = RowMessage(row);
    // The first of the four entries carries the class for its zone, matching how OnInitDialog
    // reads it back.
    if ((row - 1) % 4 == 0) e.groupDataType = classes_[size_t(row)];
    // Writes the form OnInitDialog recognises: integer 0 with the sign "-" becomes "-0".
    e.limitInteger = l.sign == "-" && l.integer == 0 ? "-0" : std::to_string(l.integer);
    // One leading zero and fraction 5 become "05"; without the padding .05 would be saved as .5.
    e.limitFraction = std::string(size_t(std::clamp(l.leadingZeros, 0, 10)), '0') + std::to_string(l.fraction);
  }
  Frame().SetProjectModified();
  EndDialog(kv::ui::kIdOk);
}

int RunDigitalAlarmDialog(SettingsHost& frame) {
  DigitalAlarmDialog dialog(frame);
  return dialog.DoModal();
}

int RunAnalogAlarmDialog(SettingsHost& frame) {
  AnalogAlarmDialog dialog(frame);
  return dialog.DoModal();
}

}  // namespace kv::project
