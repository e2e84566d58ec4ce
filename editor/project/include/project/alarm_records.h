// The alarm records in "Lock1" of sheet 0: bit alarms in its Description, analog alarms
// in its Hint. Projects of format versions 1 and 2 have a shorter read-address type (3)
// and number (8), so every later field lies 21 bytes earlier than in version 3.
//
// Bit-alarm record, version 3 (20022 bytes):
//   0: sizeIndex "%03d"  3: link 1  4: station "%03d"  7: device "%03d"  10: 16 type
//   26: 16 number  42: 512 check boxes of alarms 1..512 (one digit each)
//   554: 512 x 30 texts of alarms 1..512  15914: scanSeconds "%04d"
//   15918: 512 x "%04d" jump screens, slot k = alarm k (0..511)
//   17966: 512 x "%04d" return screens, likewise
//   20014: "%04d" jump and "%04d" return screen of alarm 512, which has no slot. A record
//   without them (20014 bytes) reads alarm 512's screens as 0.
//
// Analog alarm record, version 3 (5996 bytes): the header as above, then
//   42: 128 check boxes  170: 128 x 30 texts  4010: 128 x 10 integer parts
//   5290: 128 x 5 fractions  5930: 32 group data types (of entries 1, 5, ..., 125)
//   5962: scanSeconds "%04d"  5966: 30 blanks
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "project/record_codec.h"
#include "project/tables.h"

namespace vx {
class VxDocument;
}

namespace kv::project {

inline constexpr size_t kDigitalAlarmLayoutSize = 20014;
inline constexpr size_t kDigitalAlarmRecordSize = 20022;
inline constexpr size_t kAnalogAlarmRecordSize = 5996;

std::optional<RecordError> WriteDigitalAlarmRecord(const DigitalAlarmArea& area, std::string& out);
// Reads with the layout of `version` (1 and 2 old, anything else current). An empty record
// reads nothing; the header, check boxes, texts and scan period are read at their places,
// each screen list only when the record holds it whole.
void ReadDigitalAlarmRecord(std::string_view record, int version, DigitalAlarmArea& area);

std::optional<RecordError> WriteAnalogAlarmRecord(const AnalogAlarmArea& area, std::string& out);
// An empty record reads nothing; the header and check boxes are always read, the rest only
// from a record longer than 5961 bytes (5940 in versions 1 and 2). A text of blanks reads
// as one blank; integer parts and fractions keep their padding.
void ReadAnalogAlarmRecord(std::string_view record, int version, AnalogAlarmArea& area);

// Into "Lock1" (nothing without the unit).
std::optional<RecordError> SaveDigitalAlarms(const ProjectTables& tables, vx::VxDocument& document);
std::optional<RecordError> SaveAnalogAlarms(const ProjectTables& tables, vx::VxDocument& document);
// From "Lock1": the bit alarms of versions 1 and 2, and of version 3.
void LoadDigitalAlarmsV2(ProjectTables& tables, const vx::VxDocument& document);
void LoadDigitalAlarmsV3(ProjectTables& tables, const vx::VxDocument& document);
// The current layout for version 3, the old one for any other.
void LoadAnalogAlarms(ProjectTables& tables, const vx::VxDocument& document, int version);

}  // namespace kv::project
