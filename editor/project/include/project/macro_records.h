// The records of "Lock4" of sheet 0: data transfers with the two macro lists in its
// Description, the macro table with the variable lists in its Hint. Texts read cut at the
// first blank; only a macro's source stands between its name and an end marker.
//
// Transfer and macro record:
//   0: 10 transfers of 102 bytes: mode "%01d", intervalSeconds "%08d", dataType "%01d",
//      count "%08d", then trigger, source and target address (28 each: link "%01d",
//      station "%03d", device "%03d", type 13, number 8)
//   1020: with global macros, "ExsitGoableMacrio", the flag "%01d", count "%02d" and per
//      entry macroIndex "%03d", row "%02d"; read at the fixed 1037, 1038, 1040
//   then, with init macros, "ExsitInitMacrio" and the same, read wherever it stands
//   then 5000 blanks
//
// Macro list record:
//   compiledCount "%03d", uncompiledCount "%03d"; a record per macro, slots 0, 1, ... then
//   199, 198, ...: number "%03d", name 40, the source, kMacroRecordMarker, reserved1
//   "%01d", reserved2..5 "%03d", reservedText1 10, reservedText2 8; the variable lists in
//   the same order: variableRows "%02d" and variableRows - 1 variables of 35 bytes (name
//   10, dataType, wordLength, access, link "%01d", station "%03d", type 10, number 8);
//   30 blanks.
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

inline constexpr std::string_view kGlobalMacroMarker = "ExsitGoableMacrio";
inline constexpr std::string_view kInitMacroMarker = "ExsitInitMacrio";
inline constexpr std::string_view kMacroRecordMarker = "Kestrun1.0#_%Macrion*_^Save";
inline constexpr size_t kTransferEntrySize = 102;
inline constexpr int kGlobalMacroCapacity = 64;
inline constexpr int kInitMacroCapacity = 16;
inline constexpr int kMacroVariables = 50;

std::optional<RecordError> WriteTransferAndMacroRecord(const ProjectTables& tables, std::string& out);
// An empty record clears the transfers and both lists. Otherwise the ten transfers (their
// count: those of mode 1 or 2) and each list after its marker; a list without its marker
// is cleared, except that a record shorter than 1037 bytes leaves the global list alone.
// Counts beyond a list are read up to the list's end.
void ReadTransferAndMacroRecord(std::string_view record, ProjectTables& tables);

// Refuses more than 200 macros, a source holding the end marker, a variable list of more
// than 50 variables, besides values that do not fit.
std::optional<RecordError> WriteMacroListRecord(const ProjectTables& tables, std::string& out);
// An empty record means no macros. A record cut inside a macro or without the macro's end
// marker ends the reading there: the counts keep the macros read, and the variable lists,
// whose places follow the last macro, stay empty.
void ReadMacroListRecord(std::string_view record, ProjectTables& tables);

// A slot's variable list appended to `text`.
void SaveMacroVariables(RecordWriter& text, const MacroVariableTable& variables);
// The slot's variable list read from `position`; the position behind it.
size_t LoadMacroVariables(const RecordReader& text, size_t position, MacroVariableTable& variables);

// Into "Lock4" (nothing without the unit); the readers take a missing unit as an empty
// record.
std::optional<RecordError> SaveTransferAndMacroSettings(const ProjectTables& tables, vx::VxDocument& document);
void LoadTransferAndMacroSettings(ProjectTables& tables, const vx::VxDocument& document);
std::optional<RecordError> SaveMacroList(const ProjectTables& tables, vx::VxDocument& document);
void LoadMacroList(ProjectTables& tables, const vx::VxDocument& document);

// Removes used transfer `index` (0 <= index < count): the later ones move down by one, the
// freed entries are cleared and the count drops by one. Any other index does nothing.
void DeleteTransferEntry(DataTransferList& transfers, int index);

}  // namespace kv::project
