// The project's alarm areas: the bit alarm area dialog 245 "数位报警区" (up to 512
// consecutive PLC bits, one grid row each: use, message, the screen opened when the alarm
// comes and the one shown again when it clears) and the analog alarm zone dialog 246
// "类比报警区" (up to 32 consecutive words, four rows each, one per limit: 低低低, 低低,
// 高高, 高高高, with the word's data class). Both are opened by the settings menu (数位报警,
// 类比报警), the bit area also by its project tree item.
//
// The grid's rows hold the edit until 确定 writes the area back into the project tables;
// 取消 leaves them as they were, except the screens of a bit alarm, which are stored the
// moment they are chosen. The start address lives in address slot 5 (bits) or 6 (words)
// while the dialog is open; the address column follows it through the grid address lists
// of the link's PLC family (Brisolt, Glimmex).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "project/tables.h"

class QCheckBox;

namespace kv {
class SettingsHost;
namespace ui {
class Grid;
}
}  // namespace kv

namespace kv::project {

inline constexpr int kDlgDigitalAlarm = 245;
inline constexpr int kDlgAnalogAlarm = 246;

// Controls of both dialogs.
namespace alarm {
inline constexpr int kName = 1025;
inline constexpr int kSize = 1020;
inline constexpr int kReadAddress = 1066;
inline constexpr int kKeypad = 1028;
inline constexpr int kScan = 1015;
inline constexpr int kScanSpin = 1213;
inline constexpr int kGrid = 1113;
inline constexpr int kRowAddress = 1016;
inline constexpr int kMessage = 1033;
// Bit alarm area.
inline constexpr int kAlarmScreen = 1385;
inline constexpr int kExitScreen = 1386;
inline constexpr int kDigitalOk = 1065;
inline constexpr int kDigitalCancel = 1055;
// Analog alarm zone.
inline constexpr int kLimitKind = 1064;
inline constexpr int kDataClass = 1021;
inline constexpr int kLimit = 1026;
inline constexpr int kAnalogOk = 1246;
inline constexpr int kAnalogCancel = 1247;

inline constexpr int kDigitalSlot = 5;
inline constexpr int kAnalogSlot = 6;
inline constexpr int kMessageBytes = 30;
}  // namespace alarm

// What both dialogs share: the start address with its keypad, the size list that grows and
// shrinks the grid, the scan-time spin (1 to 3600, wrapping), one check box per alarm row
// over the "使用" column, and the message field of the selected row.
class AlarmAreaDialog : public kv::ui::Dialog {
 public:
  // The check box of grid row `row` (1 ..), null for a row without one.
  QCheckBox* UseBox(int row) const;
  kv::ui::Grid* Grid() const;
  int SelectedRow() const { return selectedRow_; }

 protected:
  struct Shape {
    int slot;             // address slot of the start address
    int32_t addressKind;  // kAddressBit or kAddressWord
    int rowsPerEntry;     // grid rows per size step: 1 bit, 4 limits of a word
    int maxSize;
    int okId, cancelId;
    const char* lengthMessage;  // shown when a message is cut to 30 bytes
  };
  AlarmAreaDialog(kv::ui::DialogTemplate dialogTemplate, SettingsHost& frame, const Shape& shape);

  bool OnInitDialog() override;

  // The grid and boxes for `size` entries from the stored flags and messages (`use` and
  // `message` indexed by alarm row 1 ..).
  void BuildRows(int size, const std::vector<int>& use, const std::vector<std::string>& messages);
  // Rows for a new size: new rows ticked, the rows past it gone after the warning.
  void OnSizeChanged();
  // The address column again from the slot (the dialog's list library).
  virtual void FillAddresses() = 0;
  // After a size change, a click, or an entered start address.
  virtual void OnRowsChanged() {}
  virtual void OnRowSelected(int row) = 0;
  virtual void OnAddressApplied() {}
  // Before the list library writes the address column for a new start address.
  virtual void PrefillAddresses() {}
  // The message field checked as it loses the focus: cut to 30 bytes, before a line break
  // and before a '<' or '"', each with its message. False when it had to be cut.
  bool CheckMessage();
  int CurrentSize() const { return size_; }
  int RowCount() const { return size_ * shape_.rowsPerEntry; }
  // The use flags and messages of the rows, for the OK.
  int RowUse(int row) const;
  std::string RowMessage(int row) const;  // GBK
  // The start address: its slot loaded from a stored address, the size list enabled when
  // it has a text, and the text shown.
  void LoadStartAddress(const StoredAddress& address);
  void SetSelectedRow(int row) { selectedRow_ = row; }
  SettingsHost& Frame() { return frame_; }
  const Shape& ShapeOf() const { return shape_; }
  // A lost focus of the message field while OK runs counts once.
  bool StoreMessageBeforeOk();
  // The start address typed into its field, checked as the part pages check theirs and
  // taken as a keypad choice is; true when the field holds the address taken. A text just
  // refused is refused again without a second message.
  bool TakeTypedAddress();

 private:
  void MakeBox(int row, bool checked);
  void OnKeypad();
  void OnReadAddressChanged();
  void OnScanStep(int delta);
  void OnGridClick();
  void OnMessageChanged();

  SettingsHost& frame_;
  Shape shape_;
  std::vector<QCheckBox*> boxes_;  // index = grid row; 0 unused
  int size_ = 0;
  int selectedRow_ = 0;
  bool addressEntered_ = false;
  bool checkingMessage_ = false;
  std::string refusedAddress_;  // UTF-8: the typed start address last refused
};

class DigitalAlarmDialog : public AlarmAreaDialog {
 public:
  explicit DigitalAlarmDialog(SettingsHost& frame);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void FillAddresses() override;
  void OnRowsChanged() override;
  void OnRowSelected(int row) override;
  void OnAddressApplied() override;
  void PrefillAddresses() override;

 private:
  void FillScreenColumns();
  void OnScreenChosen(int list);
  std::string ScreenText(int value, bool alarmScreen) const;
  std::vector<std::string> sheetNames_;
};

class AnalogAlarmDialog : public AlarmAreaDialog {
 public:
  explicit AnalogAlarmDialog(SettingsHost& frame);

  // The edit state of an alarm row's limit, as the limit check leaves it.
  struct Limit {
    int integer = 0;
    std::string sign;  // "-" for a negative limit above -1
    int fraction = 0;
    int leadingZeros = 0;
  };
  const Limit& RowLimit(int row) const { return limits_[size_t(row)]; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void FillAddresses() override;
  void OnRowsChanged() override;
  void OnRowSelected(int row) override;

 private:
  void WriteKindLabels(int firstWord, int lastWord);
  void EnableRowFields(bool enable);
  void OnDataClassChanged();
  // The limit field checked for the selected row; false after a refusal.
  bool CheckLimit();
  std::string LimitText(int row) const;

  std::array<Limit, kAnalogLimits + 1> limits_{};
  std::array<int, kAnalogLimits + 1> classes_{};  // kept at the first row of each word
};

// The runners the frame's commands and tree items call.
int RunDigitalAlarmDialog(SettingsHost& frame);
int RunAnalogAlarmDialog(SettingsHost& frame);

}  // namespace kv::project
