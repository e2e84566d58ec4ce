// The history data collector's sheet "历史数据": its general page 476 "一般" edits the
// project's collector in place on OK (name, sampling length and count, the timed,
// triggered or hourly mode, the full-buffer handling and the three addresses, which live in
// address slots 1 (read words), 2 (trigger bit) and 3 (notify bit) while the page is open).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "project/tables.h"
#include "widgets/new_wizard.h"

namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kPageCollectorGeneral = 476;
inline constexpr int kPageCollectorItems = 477;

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
// The data-items page.
inline constexpr int kItemGrid = 1113;
inline constexpr int kItemAddress = 1279;
inline constexpr int kItemName = 1100;
inline constexpr int kItemDataType = 1169;
inline constexpr int kItemDisplayType = 1280;
inline constexpr int kItemDigits = 1171;
inline constexpr int kItemDecimals = 1172;
inline constexpr int kItemScale = 1029;
inline constexpr int kItemGain = 1281;
inline constexpr int kItemOffset = 1282;
}  // namespace hc

class CHistoryData2;

class CHistoryDataNormal : public CPropPageBase {
 public:
  explicit CHistoryDataNormal(SettingsHost& frame);
  // The read address, then the trigger bit (triggered mode) and the notify bit (notify
  // ticked), then the name; the first refusal keeps the sheet open with nothing stored.
  bool OnApply() override;
  // (20 + the bytes of the first `length` items' data types) x count.
  static int64_t MemoryNeeded(int length, int64_t count);
  void SetItemsPage(CHistoryData2* items) { items_ = items; }
  void UpdateMemoryNeeded();
  int SamplingLength() const;

 protected:
  bool OnInitDialog() override;

 private:
  void ShowMode();
  void ShowNotify();
  void Clamp(int id, int64_t low, int64_t high);

  SettingsHost& frame_;
  CHistoryData2* items_ = nullptr;
  int mode_ = 0;
  bool ready_ = false;
};

// Page 477 "数据项": the items of one sample, edited in a working copy that the general
// page's OK stores; only a chosen data type reaches the collector at once (the memory
// figure reads it there).
class CHistoryData2 : public CPropPageBase {
 public:
  explicit CHistoryData2(CHistoryDataNormal& general);
  // The grid's rows for the general page's sampling length: "LH" and the word offset, the name.
  void RefreshItemGrid();
  const std::array<HistoryChannel, kHistoryChannels>& Items() const { return items_; }
  // Mantissa and decimals in decimal form (15, 1: "1.5"; -25, 2: "-0.25").
  static std::string DecimalForm(int32_t mantissa, int32_t decimals);
  // An integer or real text as mantissa and decimals; false for text that is neither.
  static bool ParseDecimal(std::string_view text, int32_t* mantissa, int32_t* decimals);

 protected:
  bool OnInitDialog() override;

 private:
  HistoryChannel& Current() { return items_[size_t(row_ - 1)]; }
  void FillDisplayList(int32_t dataType);
  void ShowItemFields();
  void ShowScale();
  void OnDataTypeChanged();
  void OnGridClick();
  void ParseScale(int id);

  CHistoryDataNormal& general_;
  std::array<HistoryChannel, kHistoryChannels> items_{};
  int row_ = 1;
  bool ready_ = false;
};

// The collector's sheet, kind 76: "历史数据" (the project tree's title; the screen's
// kind-76 unit opens it as "历史数据记录器") with its pages 476 "一般" and 477 "数据项".
int RunCollectorSheet(SettingsHost& frame, std::string_view caption = "历史数据");

}  // namespace kv::project
