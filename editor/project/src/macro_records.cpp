// The data-transfer and macro records.
#include "project/macro_records.h"

#include <algorithm>

#include "engine/document/vx_document.h"
#include "project/record_places.h"

namespace kv::project {
namespace {

// 1020 is ten transfer entries of 102 characters each: 18 for mode, interval, data type and count,
// then three addresses of 28.
constexpr size_t kGlobalFlag = 1037;  // 1020 + the marker, wherever the marker stands

// Type and number are 13 and 8 wide here, not 16 and 16 as in the current alarm records. The entry
// places in ReadTransferAndMacroRecord rest on these widths.
void WriteTransferAddress(RecordWriter& w, const char* which, const StoredAddress& a) {
  WriteAddressGroup(w, which, a, 13, 8);
}
void ReadTransferAddress(const RecordReader& r, size_t at, StoredAddress& a) { ReadAddressGroup(r, at, a, 13, 8); }

// A marker, the flag, the count and the used entries of a macro list.
template <typename List>
void WriteMacroList(RecordWriter& w, std::string_view marker, int32_t flag, const List& list, int capacity) {
  w.Literal(marker);
  w.Flag("flag", flag);
  w.Number("count", list.count, 2);
  // Refusing has to end the function here, since the loop below would index the entries with the
  // bad count.
  if (list.count < 0 || list.count > capacity)
    return w.Refuse("count", std::to_string(list.count) + " macros, the list holds 0 to " + std::to_string(capacity));
  for (int i = 0; i < list.count; ++i) {
    w.Entry(i);
    w.Number("macroIndex", list.entries[size_t(i)].macroIndex, 3);
    w.Number("row", list.entries[size_t(i)].row, 2);
  }
  w.Entry(-1);
}
// The flag at `at`, the count behind it and the entries from at + 3; entries past the
// count are emptied.
template <typename List>
void ReadMacroList(const RecordReader& r, size_t at, int32_t& flag, List& list, int capacity) {
  flag = r.Number(at, 1);
  // The clamp keeps a damaged count from running past the entries.
  list.count = std::clamp(r.Number(at + 1, 2), 0, capacity);
  list.entries.fill(MacroSlotRef{});
  for (size_t i = 0; i < size_t(list.count); ++i) {
    // An entry is five characters, three for the index and two for the row: entry 1 has its index
    // at at + 8 and its row at at + 11.
    list.entries[i].macroIndex = r.Number(at + 3 + 5 * i, 3);
    list.entries[i].row = r.Number(at + 6 + 5 * i, 2);
  }
}
template <typename List>
void ClearMacroList(int32_t& flag, List& list) {
  flag = 0;
  list.count = 0;
  list.entries.fill(MacroSlotRef{});
}

// Macro slots in record order: the compiled ones upward from 0, the others down from 199.
size_t SlotAt(const MacroTable& m, int order) {
  // With three compiled macros, orders 0 to 2 give slots 0 to 2, order 3 gives slot 199 and order
  // 4 slot 198. The result depends on compiledCount, which must be set before the call.
  return order < m.compiledCount ? size_t(order) : size_t(kMacroSlots - 1 - (order - m.compiledCount));
}

}  // namespace

// The text is built aside and assigned at the end, so out keeps its old content when an error is
// returned.
std::optional<RecordError> WriteTransferAndMacroRecord(const ProjectTables& t, std::string& out) {
  RecordWriter w("DataTransferList");
  for (int i = 0; i < kDataTransfers; ++i) {
    const DataTransferEntry& e = t.transfers.entries[size_t(i)];
    w.Entry(i);
    w.Flag("mode", e.mode);
    w.Number("intervalSeconds", e.intervalSeconds, 8);
    w.Flag("dataType", e.dataType);
    w.Number("count", e.count, 8);
    WriteTransferAddress(w, "triggerAddress", e.triggerAddress);
    WriteTransferAddress(w, "sourceAddress", e.sourceAddress);
    WriteTransferAddress(w, "targetAddress", e.targetAddress);
  }
  // The reader looks for the macro lists' markers anywhere in the record, so the address
  // texts of the transfers, side by side, must not spell one: the record would read back
  // with a list it does not hold.
  for (const std::string_view marker : {kGlobalMacroMarker, kInitMacroMarker})
    if (w.text().find(marker) != std::string::npos)
      w.Refuse("transfers", "the address texts spell the marker " + std::string(marker));
  if (w.error()) return w.error();
  std::string text = w.text();
  // A list is written only when its flag is exactly 1. Otherwise its marker is absent, and the
  // reader takes that as an empty list.
  if (t.globalMacros.hasGlobalMacros == 1) {
    RecordWriter g("GlobalMacroList");
    WriteMacroList(g, kGlobalMacroMarker, t.globalMacros.hasGlobalMacros, t.globalMacros, kGlobalMacroCapacity);
    if (g.error()) return g.error();
    text += g.text();
  }
  if (t.initMacros.hasInitMacros == 1) {
    RecordWriter g("InitMacroList");
    WriteMacroList(g, kInitMacroMarker, t.initMacros.hasInitMacros, t.initMacros, kInitMacroCapacity);
    if (g.error()) return g.error();
    text += g.text();
  }
  // The blanks also make the record longer than kGlobalFlag when no list follows. The reader then
  // gets to the test for the marker and clears the global list instead of leaving it alone.
  text.append(5000, ' ');
  out = std::move(text);
  return std::nullopt;
}

void ReadTransferAndMacroRecord(std::string_view record, ProjectTables& t) {
  GlobalMacroList& global = t.globalMacros;
  InitMacroList& init = t.initMacros;
  if (record.empty()) {
    // Only the mode is reset; the other fields of the entries keep their values.
    for (DataTransferEntry& e : t.transfers.entries) e.mode = 0;
    t.transfers.count = 0;
    ClearMacroList(global.hasGlobalMacros, global);
    ClearMacroList(init.hasInitMacros, init);
    return;
  }
  const RecordReader r(record);
  t.transfers.count = 0;
  for (size_t i = 0; i < size_t(kDataTransfers); ++i) {
    DataTransferEntry& e = t.transfers.entries[i];
    const size_t at = kTransferEntrySize * i;
    e.mode = r.Number(at, 1);
    e.intervalSeconds = r.Number(at + 1, 8);
    e.dataType = r.Number(at + 9, 1);
    e.count = r.Number(at + 10, 8);
    ReadTransferAddress(r, at + 18, e.triggerAddress);
    ReadTransferAddress(r, at + 46, e.sourceAddress);
    ReadTransferAddress(r, at + 74, e.targetAddress);
    // The count is not stored but derived: entries with mode 1 or 2 are in use.
    if (e.mode == 1 || e.mode == 2) ++t.transfers.count;
  }
  // A record shorter than 1037 characters leaves the global list untouched.
  if (record.size() >= kGlobalFlag) {
    if (record.find(kGlobalMacroMarker) != std::string_view::npos)
      ReadMacroList(r, kGlobalFlag, global.hasGlobalMacros, global, kGlobalMacroCapacity);
    else
      ClearMacroList(global.hasGlobalMacros, global);
  }
  // The place of this list varies with the presence and length of the global one, so it is read
  // from the end of its own marker.
  if (const size_t p = record.find(kInitMacroMarker); p != std::string_view::npos)
    ReadMacroList(r, p + kInitMacroMarker.size(), init.hasInitMacros, init, kInitMacroCapacity);
  else
    ClearMacroList(init.hasInitMacros, init);
}

void SaveMacroVariables(RecordWriter& w, const MacroVariableTable& v) {
  w.Number("variableRows", v.variableRows, 2);
  // The stored number is one more than the variables, so a full list of 50 is written as 51. A
  // larger one would take the loop past the array.
  if (v.variableRows < 0 || v.variableRows > kMacroVariables + 1)
    return w.Refuse("variableRows", std::to_string(v.variableRows) + " rows, a list holds 0 to 51");
  // Three rows write two variables, while 0 and 1 write none. Each variable takes 35 characters:
  // 10 + 1 + 1 + 1 + 1 + 3 + 10 + 8.
  for (int i = 0; i + 1 < v.variableRows; ++i) {
    const MacroVariable& m = v.variables[size_t(i)];
    w.Text("variables.name", m.name, 10);
    w.Flag("variables.dataType", m.dataType);
    w.Flag("variables.wordLength", m.wordLength);
    w.Flag("variables.access", m.access);
    w.Flag("variables.link", m.link);
    w.Number("variables.station", m.station, 3);
    w.Text("variables.type", m.type, 10);
    w.Text("variables.number", m.number, 8);
  }
}

// Returns the place behind this list, where the next macro's list begins. Three rows move p by 2 +
// 2 * 35 = 72.
size_t LoadMacroVariables(const RecordReader& r, size_t p, MacroVariableTable& v) {
  const int32_t rows = r.Number(p, 2);
  p += 2;
  // The table gets the limited count, while the loop goes on with the stored one to find the end
  // of the list.
  v.variableRows = std::clamp(rows, 0, kMacroVariables + 1);
  for (int i = 0; i + 1 < rows; ++i, p += 35) {
    if (i >= kMacroVariables) continue;  // the places of later lists still follow from rows
    MacroVariable& m = v.variables[size_t(i)];
    m.name = r.CutAtBlank(p, 10);
    m.dataType = r.Number(p + 10, 1);
    m.wordLength = r.Number(p + 11, 1);
    m.access = r.Number(p + 12, 1);
    m.link = r.Number(p + 13, 1);
    m.station = r.Number(p + 14, 3);
    m.type = r.CutAtBlank(p + 17, 10);
    m.number = r.CutAtBlank(p + 27, 8);
  }
  return p;
}

std::optional<RecordError> WriteMacroListRecord(const ProjectTables& t, std::string& out) {
  const MacroTable& m = t.macros;
  RecordWriter w("MacroTable");
  w.Number("compiledCount", m.compiledCount, 3);
  w.Number("uncompiledCount", m.uncompiledCount, 3);
  if (m.compiledCount < 0 || m.uncompiledCount < 0 || m.compiledCount + m.uncompiledCount > kMacroSlots)
    w.Refuse("compiledCount", std::to_string(m.compiledCount) + " and " + std::to_string(m.uncompiledCount) +
                                  " macros, the table holds 200");
  // Returning before the loops matters, because counts that do not fit would make SlotAt give
  // slots outside the table or used twice.
  if (w.error()) return w.error();
  const int macros = m.compiledCount + m.uncompiledCount;
  for (int order = 0; order < macros; ++order) {
    const size_t slot = SlotAt(m, order);
    const MacroRecord& e = m.entries[slot];
    w.Entry(int(slot));
    w.Number("number", e.number, 3);
    w.Text("name", e.name, 40);
    // The source has no stored length and ends at the first marker. A marker inside it would cut
    // it short and shift every field behind it.
    if (e.source.find(kMacroRecordMarker) != std::string::npos)
      w.Refuse("source", "the source holds the end marker " + std::string(kMacroRecordMarker));
    w.Verbatim("source", e.source);
    w.Literal(kMacroRecordMarker);
    // The tail behind the marker is 31 characters: 1 + 4 * 3 + 10 + 8. The reader steps over it by
    // that number.
    w.Flag("reserved1", e.reserved[0]);
    for (size_t k = 1; k < 5; ++k) w.Number("reserved" + std::to_string(k + 1), e.reserved[k], 3);
    w.Text("reservedText1", e.reservedText1, 10);
    w.Text("reservedText2", e.reservedText2, 8);
  }
  // The variable lists follow after all macros, in the same order, and carry no slot number. Only
  // the order ties a list to its macro.
  for (int order = 0; order < macros; ++order) {
    const size_t slot = SlotAt(m, order);
    w.Entry(int(slot));
    SaveMacroVariables(w, t.macroVariables[slot]);
  }
  w.Blanks(30);
  out = w.text();
  return w.error();
}

void ReadMacroListRecord(std::string_view record, ProjectTables& t) {
  MacroTable& m = t.macros;
  m.compiledCount = m.uncompiledCount = 0;
  if (record.empty()) return;
  const RecordReader r(record);
  const int compiled = std::clamp(r.Number(0, 3), 0, kMacroSlots);
  // Uncompiled macros get at most the slots the compiled ones leave, so the two ranges cannot
  // meet.
  const int uncompiled = std::clamp(r.Number(3, 3), 0, kMacroSlots - compiled);
  // Set before the loop because SlotAt uses it to place each macro.
  m.compiledCount = compiled;
  size_t p = 6;
  int read = 0;
  for (; read < compiled + uncompiled; ++read) {
    // 43 is the number and the name, 3 + 40. The marker search starts behind them, so a name
    // cannot be taken for the end of the source.
    if (p + 43 > record.size()) break;
    const size_t end = record.find(kMacroRecordMarker, p + 43);  // from here on: linear
    if (end == std::string_view::npos) break;
    MacroRecord& e = m.entries[SlotAt(m, read)];
    e.number = r.Number(p, 3);
    e.name = r.CutAtBlank(p + 3, 40);
    e.source = std::string(record.substr(p + 43, end - p - 43));
    p = end + kMacroRecordMarker.size();
    e.reserved[0] = r.Number(p, 1);
    for (size_t k = 1; k < 5; ++k) e.reserved[k] = r.Number(p + 1 + 3 * (k - 1), 3);
    e.reservedText1 = r.CutAtBlank(p + 13, 10);
    e.reservedText2 = r.CutAtBlank(p + 23, 8);
    p += 31;
  }
  // A record that breaks off keeps the macros read whole. With 3 compiled and 2 uncompiled
  // announced, stopping after 4 gives 3 and 1, and stopping after 2 gives 2 and 0.
  m.compiledCount = std::min(read, compiled);
  m.uncompiledCount = std::max(read - compiled, 0);
  // The variable lists start behind the last macro, so their place is known only when all macros
  // were read. Otherwise the variable tables stay unchanged.
  if (read < compiled + uncompiled) return;
  for (int order = 0; order < read; ++order) p = LoadMacroVariables(r, p, t.macroVariables[SlotAt(m, order)]);
}

// The unit Lock4 carries two records: the transfers with the global and initial macro lists in its
// description, the macro table in its hint.
std::optional<RecordError> SaveTransferAndMacroSettings(const ProjectTables& tables, vx::VxDocument& document) {
  return StoreRecord(document, u"Lock4", RecordPlace::Description,
                     [&](std::string& text) { return WriteTransferAndMacroRecord(tables, text); });
}

// An empty description resets the modes and both macro lists, whereas an empty alarm record
// changes nothing.
void LoadTransferAndMacroSettings(ProjectTables& tables, const vx::VxDocument& document) {
  ReadTransferAndMacroRecord(DescriptionText(FindBorderUnit(document, u"Lock4")), tables);
}

std::optional<RecordError> SaveMacroList(const ProjectTables& tables, vx::VxDocument& document) {
  return StoreRecord(document, u"Lock4", RecordPlace::Hint,
                     [&](std::string& text) { return WriteMacroListRecord(tables, text); });
}

void LoadMacroList(ProjectTables& tables, const vx::VxDocument& document) {
  ReadMacroListRecord(HintText(FindBorderUnit(document, u"Lock4")), tables);
}

// Expects the used entries to stand together from 0. Deleting index 1 of 4 moves entries 2 and 3
// up by one, empties entry 3 and all behind it, and leaves a count of 3. An index outside the used
// range, or a count above the capacity, changes nothing.
void DeleteTransferEntry(DataTransferList& t, int index) {
  if (index < 0 || index >= t.count || t.count > kDataTransfers) return;
  for (int k = index; k + 1 < t.count; ++k) t.entries[size_t(k)] = t.entries[size_t(k + 1)];
  for (int k = t.count - 1; k < kDataTransfers; ++k) t.entries[size_t(k)] = DataTransferEntry{};
  --t.count;
}

}  // namespace kv::project
