// The editor's editing state.
#include "editor/shell/editing_tables.h"

#include <algorithm>

namespace kv {

// Defines the shared editing tables and the growth of the usage table. UsageTable counts its
// filled rows apart from the storage, which never shrinks, so a new build reuses old rows.
UsageTable g_usageTable;
std::array<int32_t, kUsageLineMapSize> UsageLineMap{};
std::array<StateTextRecord, kStateRecords> StateTextTable;
std::array<StatePictureRecord, kStateRecords> StatePictureTable;
std::array<StateColorRecord, kStateRecords> StateColorTable;
std::array<DynamicPictureRecord, kStateRecords> DynamicPictureTable;
std::array<WeekdayTextRecord, 7> WeekdayTextTable;
std::array<GraphPenRecord, 9> GraphPenTable;
std::array<MessageTextRecord, 128> MessageTextTable;
std::array<MultiFunctionAction, 8> MultiFunctionActions;
ScreenDialogRequest g_screenDialogRequest;
int g_copyPageKind = 0;

void UsageTable::SetCount(int count) {
  count_ = std::max(count, 0);
  if (size_t(count_) > rows_.size()) rows_.resize(size_t(count_));
}

// Since the count never exceeds the storage, testing for equality is enough. The returned
// reference holds only until a later call grows the table.
UsageRow& UsageTable::Append(UsageRow row) {
  if (size_t(count_) == rows_.size()) rows_.emplace_back();
  UsageRow& slot = rows_[size_t(count_++)];
  slot = std::move(row);
  return slot;
}

}  // namespace kv
