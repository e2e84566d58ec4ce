// The screen records (one per sheet, in the sheet's Description, 248 bytes) and the system
// settings record (Hint of sheet 0, 1772 bytes: the panel settings, both links, the status
// and control addresses, the clock and the access settings).
//
// Saves are all or nothing: every record is built first, and a value that does not fit its
// field fails the save with the table, entry and field named, the document unchanged.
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

inline constexpr size_t kScreenRecordSize = 248;
inline constexpr size_t kSystemSettingsRecordSize = 1772;

// The record of one screen table entry; `index` names the entry in an error.
std::optional<RecordError> WriteScreenRecord(const ScreenTableEntry& entry, int index, std::string& out);
// Fills an entry from a record (fields past its end read as 0 and "").
void ReadScreenRecord(std::string_view record, ScreenTableEntry& entry);

std::optional<RecordError> WriteSystemSettingsRecord(const ProjectTables& tables, std::string& out);
// Reads a non-empty record, older shorter ones by their length: without the access fields
// (below 1540 bytes) those are cleared; the custom size is 0 x 0 unless the record has it;
// the retention and display switches get their defaults and are read up to the first of
// them that holds eight blanks.
void ReadSystemSettingsRecord(std::string_view record, ProjectTables& tables);

// Sheets 0 to 199 get the records of their entries.
std::optional<RecordError> SaveScreenTable(const ProjectTables& tables, vx::VxDocument& document);
// Entries from the sheets' records, up to the first sheet without one; from that entry on
// (and past the last sheet) every entry is a new screen's.
void LoadScreenTable(ProjectTables& tables, const vx::VxDocument& document);

std::optional<RecordError> SaveSystemSettings(const ProjectTables& tables, vx::VxDocument& document);
// An empty record (or no sheet) leaves the tables as they are.
void LoadSystemSettings(ProjectTables& tables, const vx::VxDocument& document);

}  // namespace kv::project
