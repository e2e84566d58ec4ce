// The clock settings page 444 "时钟": whether the panel writes its time to a PLC word area
// (写时间到PLC), takes it from one (与PLC时间同步) and gets the PC's clock at download, each
// direction with its data type, length, address and a timed or bit-triggered start. While
// the page is open the four addresses live in address slots 0 (write address), 1 (write
// trigger bit), 2 (read address) and 3 (read trigger bit); nothing is stored before OK.
#pragma once
#include "widgets/new_wizard.h"

namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kPageClock = 444;

namespace ck {
inline constexpr int kDownloadClock = 1031;
inline constexpr int kWriteToPlc = 1029;
inline constexpr int kWriteDataType = 1246;
inline constexpr int kWriteLength = 1170;
inline constexpr int kWriteAddress = 1247;
inline constexpr int kWriteAddressKeypad = 1254;
inline constexpr int kWriteTimed = 1248;
inline constexpr int kWriteTriggered = 1249;
inline constexpr int kWriteInterval = 1251;
inline constexpr int kWriteTrigger = 1252;
inline constexpr int kWriteTriggerKeypad = 1255;
inline constexpr int kSyncWithPlc = 1030;
inline constexpr int kReadDataType = 1171;
inline constexpr int kReadLength = 1174;
inline constexpr int kReadAddress = 1258;
inline constexpr int kReadAddressKeypad = 1033;
inline constexpr int kReadTimed = 1020;
inline constexpr int kReadTriggered = 1021;
inline constexpr int kReadInterval = 1175;
inline constexpr int kReadTrigger = 1022;
inline constexpr int kReadTriggerKeypad = 1034;
}  // namespace ck

class CTimeSetting : public CPropPageBase {
 public:
  explicit CTimeSetting(SettingsHost& frame);
  // The addresses of the ticked directions (a trigger bit only when triggered) are checked
  // in order; the first refusal keeps the sheet open with nothing stored.
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  // The controls of direction 0 (write) or 1 (read) as its box and start mode say.
  void ShowDirection(int direction);

  SettingsHost& frame_;
  int startModes_[2] = {0, 0};
};

// 时钟设置: page 444 alone, "触摸屏 —— 时钟设置".
int RunClockSheet(SettingsHost& frame);

}  // namespace kv::project
