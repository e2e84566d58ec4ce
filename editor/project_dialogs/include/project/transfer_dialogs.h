// The data transfers of a project: the list dialog 277 "资料传输列表" (one line per entry,
// 新建, 删除, 更改, 关闭), which the tree item 资料传输 opens, and the entry dialog 276
// "资料传输" (timed or triggered, data type, count, source and target addresses). While
// the entry dialog is open its three addresses live in address slots 0 (trigger), 1
// (source) and 2 (target); the entry is written only by its OK.
#pragma once
#include <string>

#include "platform/ui/dialog.h"
#include "project/tables.h"

namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kDlgDataTransfer = 276;
inline constexpr int kDlgDataTransferList = 277;

// Controls of the entry dialog.
namespace dt {
inline constexpr int kTimed = 1311;
inline constexpr int kTriggered = 1312;
inline constexpr int kIntervalLabel = 1313;
inline constexpr int kInterval = 1315;
inline constexpr int kIntervalSpin = 1316;
inline constexpr int kIntervalUnit = 1317;
inline constexpr int kTriggerLabel = 1314;
inline constexpr int kTrigger = 1279;
inline constexpr int kTriggerKeypad = 1110;
inline constexpr int kDataType = 1107;
inline constexpr int kCount = 1324;
inline constexpr int kSource = 1306;
inline constexpr int kSourceKeypad = 1307;
inline constexpr int kTarget = 1308;
inline constexpr int kTargetKeypad = 1309;
// Of the list dialog.
inline constexpr int kList = 1318;
inline constexpr int kDelete = 1319;
inline constexpr int kChange = 1320;
}  // namespace dt

// The list's line of an entry: "源地址:LB0-->目标地址:LB0， 传输方式: 位，时间触发: 频率1s，
// 传输数据大小=1".
std::string TransferLineText(const DataTransferEntry& entry);

class AddrCpy : public kv::ui::Dialog {
 public:
  // Edits entry `index` of `list`: as it is when `existing`, else from the defaults.
  AddrCpy(DataTransferList& list, int index, bool existing);

 protected:
  bool OnInitDialog() override;
  // The checks in order; the first refusal keeps the dialog open with nothing stored.
  void OnOK() override;
  // Enter is 确定 and Esc 取消, wherever the focus is.
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;

 private:
  void ShowMode();
  void OnKeypad(int slot, int edit);
  int32_t AddressKind() const;

  DataTransferList& list_;
  int index_;
  bool existing_;
  int mode_ = 1;
};

class DataTransferListDialog : public kv::ui::Dialog {
 public:
  explicit DataTransferListDialog(SettingsHost& frame);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;      // 新建
  void OnCancel() override;  // 关闭: the project is marked modified
  void OnClose() override;

 private:
  void OnChange();
  void OnDelete();
  void RefreshLine(int index);
  void ShowButtons();

  SettingsHost& frame_;
};

// Runs the list dialog modally.
int ShowDataTransferList(SettingsHost& frame);

}  // namespace kv::project
