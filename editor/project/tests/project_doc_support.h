// A project document for the record tests: sheets with the border units "Lock1" to
// "Lock4" on sheet 0, and tables filled with values in every field that a record keeps.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/document/vx_document.h"
#include "golden_records.h"
#include "project/tables.h"

namespace kv::project::test {

// A design document of `sheets` sheets; sheet 0 holds "Lock1" .. "Lock4" unless told not to.
std::unique_ptr<vx::VxDocument> MakeProjectDocument(int sheets, bool borderUnits = true);
// Adds a plain unit with that name to a sheet.
vx::VxUnit* AddNamedUnit(vx::VxSheet& sheet, const std::u16string& name);

// Saves the document as an XML and as a binary project file, loads each back and hands
// it to `check` (under a trace naming the form).
void ThroughBothFileForms(const vx::VxDocument& document, const std::function<void(const vx::VxDocument&)>& check);

// Fresh tables (heap: they are large).
std::unique_ptr<ProjectTables> NewTables();
// Tables whose screen and system settings records carry a distinct value in every field,
// Chinese texts included (GBK).
std::unique_ptr<ProjectTables> SampleTables(int screens);
// The same with recipes, a collector, alarms, transfers, both macro lists and three macros
// with their variables, each field of its own value.
std::unique_ptr<ProjectTables> FullTables(int screens);

}  // namespace kv::project::test
