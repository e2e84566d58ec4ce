// Sample documents and helpers shared by the document file tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/document/vx_document.h"
#include "tests/support/test_files.h"

namespace vx::testing {

// Fills an empty document with two sheets of texts, shapes, lines and a nested element,
// and settings that differ from every default (the sheets stay empty without units).
void BuildSampleDocument(VxDocument& doc, bool withUnits = true);
// The document as XML text ("unicode" declaration), for comparing two documents.
std::u16string XmlOf(const VxDocument& doc);
using kv::test::Narrow;
std::string BytesOfUnits(std::u16string_view units);
// Runs a statement with the unit as context, as a host does: the engine's answer, and the
// unit's Tag afterwards in tag.
// Runs an outside program with an argument list (no shell), its output to the file when
// one is named (else discarded); its exit status, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdoutPath = std::string());
int RunOnUnit(VxDocument& doc, VxUnit* unit, std::u16string_view statement, int32_t& tag);

}  // namespace vx::testing
