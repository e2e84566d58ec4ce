// The history data collector's sheet "历史数据": its general page 476 "一般" edits the
// project's collector in place on OK (name, sampling length and count, the timed,
// triggered or hourly mode, the full-buffer handling and the three addresses, which live in
// address slots 1 (read words), 2 (trigger bit) and 3 (notify bit) while the page is open).
#pragma once
#include <cstdint>

#include "editor/shell/frame/new_wizard.h"

namespace kv {
class CMainFrame;
}

namespace kv::project {

inline constexpr int kPageCollectorGeneral = 476;

namespace hc {
inline constexpr int kName = 1283;
inline constexpr int kLength = 1105;
inline constexpr int kTotal = 1174;
inline constexpr int kMemory = 1176;
inline constexpr int kReadAddress = 1269;
inline constexpr int kReadKeypad = 1028;
inline constexpr int kTimed = 1017;
inline constexpr int kTriggered = 1018;
inline constexpr int kHourly = 1019;
inline constexpr int kInterval = 1025;
inline constexpr int kTrigger = 1270;
inline constexpr int kTriggerKeypad = 1065;
inline constexpr int kMinute = 1016;
inline constexpr int kStopWhenFull = 1029;
inline constexpr int kNotify = 1030;
inline constexpr int kNotifyAddress = 1020;
inline constexpr int kNotifyKeypad = 1055;
inline constexpr int kFullLimit = 1175;
}  // namespace hc

class CHistoryDataNormal : public CPropPageBase {
 public:
  explicit CHistoryDataNormal(CMainFrame& frame);
  // The read address, then the trigger bit (triggered mode) and the notify bit (notify
  // ticked), then the name; the first refusal keeps the sheet open with nothing stored.
  bool OnApply() override;
  // (20 + the bytes of the first `length` items' data types) x count.
  static int64_t MemoryNeeded(int length, int64_t count);

 protected:
  bool OnInitDialog() override;

 private:
  void ShowMode();
  void ShowNotify();
  void UpdateMemoryNeeded();
  void Clamp(int id, int64_t low, int64_t high);

  CMainFrame& frame_;
  int mode_ = 0;
  bool ready_ = false;
};

// The collector's sheet, kind 76: "历史数据" with its pages 476 "一般" and 477 "数据项".
int RunCollectorSheet(CMainFrame& frame);

}  // namespace kv::project
