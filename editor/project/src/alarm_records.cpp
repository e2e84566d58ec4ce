// The bit-alarm and analog alarm records.
#include "project/alarm_records.h"

#include "engine/document/vx_document.h"
#include "project/record_places.h"

namespace kv::project {
namespace {

// The places of a record's fields after its read address, by format version.
struct AlarmLayout {
  // Widths of the address type and number fields, in characters. The larger these are, the further
  // back everything behind the address stands.
  size_t typeWidth, numberWidth, shift;  // shift: bytes earlier than in version 3
};
// The shift of 21 is what the narrower address saves: 16 - 3 for the type plus 16 - 8 for the
// number, 13 + 8. Versions other than 1 and 2 get the version 3 layout.
AlarmLayout LayoutOf(int version) {
  return version == 1 || version == 2 ? AlarmLayout{3, 8, 21} : AlarmLayout{16, 16, 0};
}

// Version 3 places, each following from the field before it. The check base is one less than the
// first digit's place, because alarms count from 1: alarm 1 is at 42. Then 42 + 512 = 554 for the
// texts, 554 + 512 * 30 = 15914 for the scan time and 4 more for the jump screens. A screen list
// takes 512 * 4 = 2048.
constexpr size_t kBitChecks = 41, kBitTexts = 554, kBitScan = 15914, kJumpScreens = 15918, kScreenList = 2048,
                 kAlarm512Screens = kDigitalAlarmLayoutSize;
// The same chain for 128 limits: 42 + 128 = 170, + 128 * 30 = 4010, + 128 * 10 = 5290, + 128 * 5 =
// 5930, and 32 group digits lead to 5962. A changed width moves every later place.
constexpr size_t kLimitChecks = 41, kLimitTexts = 170, kLimitIntegers = 4010, kLimitFractions = 5290,
                 kGroupTypes = 5930, kLimitScan = 5962;

// sizeIndex, then the read address: link, station, device, type, number.
template <typename Area>
void WriteHeader(RecordWriter& w, const Area& a) {
  w.Number("sizeIndex", a.sizeIndex, 3);
  WriteAddressGroup(w, "readAddress", a.readAddress, 16, 16);
}
template <typename Area>
void ReadHeader(const RecordReader& r, const AlarmLayout& l, Area& a) {
  // The size index takes places 0 to 2, so the address starts at 3 in every version.
  a.sizeIndex = r.Number(0, 3);
  ReadAddressGroup(r, 3, a.readAddress, l.typeWidth, l.numberWidth);
}

}  // namespace

// Fields are stored column by column, all check boxes, then all texts and so on. The order of the
// loops is the format, and ReadDigitalAlarmRecord finds the fields by fixed places.
std::optional<RecordError> WriteDigitalAlarmRecord(const DigitalAlarmArea& a, std::string& out) {
  RecordWriter w("DigitalAlarmArea");
  WriteHeader(w, a);
  for (int k = 1; k <= kBitAlarms; ++k) {
    w.Entry(k);
    w.Flag("alarmCheckBox", a.entries[size_t(k)].alarmCheckBox);
  }
  for (int k = 1; k <= kBitAlarms; ++k) {
    w.Entry(k);
    w.Text("alarmText", a.entries[size_t(k)].alarmText, 30);
  }
  w.Entry(-1);
  w.Number("scanSeconds", a.scanSeconds, 4);
  // Unlike the loops above, the screen lists run from entry 0 to 511. Entry 0 fills a slot, and
  // alarm 512 does not fit and is appended behind both lists.
  for (int k = 0; k < kBitAlarms; ++k) {
    w.Entry(k);
    w.Number("jumpScreen", a.entries[size_t(k)].jumpScreen, 4);
  }
  for (int k = 0; k < kBitAlarms; ++k) {
    w.Entry(k);
    w.Number("returnScreen", a.entries[size_t(k)].returnScreen, 4);
  }
  w.Entry(kBitAlarms);
  w.Number("jumpScreen", a.entries[kBitAlarms].jumpScreen, 4);
  w.Number("returnScreen", a.entries[kBitAlarms].returnScreen, 4);
  // The text is handed over even when a field was refused, so the returned error decides whether
  // it may be used.
  out = w.text();
  return w.error();
}

// An empty record leaves the area as it was.
void ReadDigitalAlarmRecord(std::string_view record, int version, DigitalAlarmArea& a) {
  if (record.empty()) return;
  const RecordReader r(record);
  const AlarmLayout l = LayoutOf(version);
  const bool current = l.shift == 0;
  ReadHeader(r, l, a);
  for (size_t k = 1; k <= size_t(kBitAlarms); ++k) {
    // Alarm 1 is read at 42 in version 3 and at 21 in versions 1 and 2.
    a.entries[k].alarmCheckBox = r.Number(kBitChecks - l.shift + k, 1);
    a.entries[k].alarmText = r.Trimmed(kBitTexts - l.shift + 30 * (k - 1), 30);
  }
  a.scanSeconds = r.Number(kBitScan - l.shift, 4);
  // Version 3 keeps slot 0 for the unused entry 0 and reads alarm 512 behind the lists.
  const size_t first = current ? 1 : 0;
  // Jump screens start at 15918 and return screens at 17966, or at 15897 and 17945 in the older
  // versions.
  const size_t jumps = kJumpScreens - l.shift, returns = jumps + kScreenList;
  // A record that ends before the jump list does leaves the screens of both lists unchanged. One
  // that holds only the jump list gets past here and stops at the next size check.
  if (r.size() < jumps + kScreenList) return;
  for (size_t k = first; k < size_t(kBitAlarms); ++k) a.entries[k].jumpScreen = uint16_t(r.Number(jumps + 4 * k, 4));
  // Alarm 512's screens, when the record holds them whole; 0 otherwise.
  const auto alarm512 = [&](size_t at) { return r.size() >= at + 4 ? uint16_t(r.Number(at, 4)) : uint16_t{0}; };
  if (current) a.entries[kBitAlarms].jumpScreen = alarm512(kAlarm512Screens);
  if (r.size() < returns + kScreenList) return;
  for (size_t k = first; k < size_t(kBitAlarms); ++k)
    a.entries[k].returnScreen = uint16_t(r.Number(returns + 4 * k, 4));
  if (current) a.entries[kBitAlarms].returnScreen = alarm512(kAlarm512Screens + 4);
}

std::optional<RecordError> WriteAnalogAlarmRecord(const AnalogAlarmArea& a, std::string& out) {
  RecordWriter w("AnalogAlarmArea");
  WriteHeader(w, a);
  // Writes one field for limits 1 to 128 before the next field begins, which gives the column
  // order the reader expects.
  const auto each = [&](auto write) {
    for (int k = 1; k <= kAnalogLimits; ++k) {
      w.Entry(k);
      write(a.entries[size_t(k)]);
    }
  };
  each([&](const AnalogAlarmEntry& e) { w.Flag("limitCheckBox", e.limitCheckBox); });
  each([&](const AnalogAlarmEntry& e) { w.Text("limitText", e.limitText, 30); });
  each([&](const AnalogAlarmEntry& e) { w.Text("limitInteger", e.limitInteger, 10); });
  each([&](const AnalogAlarmEntry& e) { w.Text("limitFraction", e.limitFraction, 5); });
  // One data type serves four limits and is held by the first of them: entries 1, 5, 9 and so on
  // to 125, 32 digits in all.
  for (int k = 1; k <= kAnalogLimits; k += 4) {
    w.Entry(k);
    w.Flag("groupDataType", a.entries[size_t(k)].groupDataType);
  }
  w.Entry(-1);
  w.Number("scanSeconds", a.scanSeconds, 4);
  w.Blanks(30);
  out = w.text();
  return w.error();
}

void ReadAnalogAlarmRecord(std::string_view record, int version, AnalogAlarmArea& a) {
  if (record.empty()) return;
  const RecordReader r(record);
  const AlarmLayout l = LayoutOf(version);
  ReadHeader(r, l, a);
  for (size_t k = 1; k <= size_t(kAnalogLimits); ++k)
    a.entries[k].limitCheckBox = r.Number(kLimitChecks - l.shift + k, 1);
  // A record shorter than 5962 characters, or 5941 in the older versions, yields only the header
  // and the check boxes. The other fields keep their values.
  if (r.size() <= kLimitScan - l.shift - 1) return;
  for (size_t k = 1; k <= size_t(kAnalogLimits); ++k) {
    AnalogAlarmEntry& e = a.entries[k];
    e.limitText = r.Trimmed(kLimitTexts - l.shift + 30 * (k - 1), 30);
    // A blank text becomes a single space, so a limit read here has no empty text.
    if (e.limitText.empty()) e.limitText = " ";
    e.limitInteger = r.Text(kLimitIntegers - l.shift + 10 * (k - 1), 10);
    e.limitFraction = r.Text(kLimitFractions - l.shift + 5 * (k - 1), 5);
  }
  // Digit g belongs to entry 1 + 4 * g, the reverse of the writer's step of four: digit 2 goes to
  // entry 9.
  for (size_t g = 0; g < size_t(kAnalogLimits) / 4; ++g)
    a.entries[1 + 4 * g].groupDataType = r.Number(kGroupTypes - l.shift + g, 1);
  a.scanSeconds = r.Number(kLimitScan - l.shift, 4);
}

// Both alarm records live on the unit Lock1, this one in its description and the analog one in its
// hint, so saving one does not replace the other.
std::optional<RecordError> SaveDigitalAlarms(const ProjectTables& tables, vx::VxDocument& document) {
  return StoreRecord(document, u"Lock1", RecordPlace::Description,
                     [&](std::string& text) { return WriteDigitalAlarmRecord(tables.bitAlarms, text); });
}

std::optional<RecordError> SaveAnalogAlarms(const ProjectTables& tables, vx::VxDocument& document) {
  return StoreRecord(document, u"Lock1", RecordPlace::Hint,
                     [&](std::string& text) { return WriteAnalogAlarmRecord(tables.analogAlarms, text); });
}

// Versions 1 and 2 share one layout, so passing 2 covers both. Without the unit the table stays as
// it is.
void LoadDigitalAlarmsV2(ProjectTables& tables, const vx::VxDocument& document) {
  if (const vx::VxUnit* unit = FindBorderUnit(document, u"Lock1"))
    ReadDigitalAlarmRecord(DescriptionText(unit), 2, tables.bitAlarms);
}

void LoadDigitalAlarmsV3(ProjectTables& tables, const vx::VxDocument& document) {
  if (const vx::VxUnit* unit = FindBorderUnit(document, u"Lock1"))
    ReadDigitalAlarmRecord(DescriptionText(unit), 3, tables.bitAlarms);
}

// Any version but 3 is read with the narrow address layout.
void LoadAnalogAlarms(ProjectTables& tables, const vx::VxDocument& document, int version) {
  if (const vx::VxUnit* unit = FindBorderUnit(document, u"Lock1"))
    ReadAnalogAlarmRecord(HintText(unit), version == 3 ? 3 : 1, tables.analogAlarms);
}

}  // namespace kv::project
