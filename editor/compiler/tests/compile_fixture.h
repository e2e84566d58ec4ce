// Projects for the compiler's tests, built in code: screens are sheets of an editor
// (design) document with their screen table entries, a part is a filled rectangle whose Id
// is its kind and whose Description holds its property lines.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_run.h"
#include "compiler/compile_worker.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "editor/compiler/tests/fixture_tables.h"
#include "tests/support/test_files.h"

namespace kv::compiler::test {

struct FixtureProject {
  FixtureProject();

  // A screen of width x height pixels (stored one more) in the background colour.
  vx::VxSheet* AddScreen(int width, int height, uint32_t back = 0xFFFFFF, const char16_t* name = nullptr);
  // A part of the kind on the sheet; `lines` (UTF-8) become its Description, each line
  // followed by CR LF.
  vx::VxShape* AddPart(vx::VxSheet* sheet, int kind, double left, double top, double width, double height,
                       std::vector<std::string> lines = {"part"}, uint32_t color = 0x0000FF);
  // A part as the editor inserts it: unit 0 of the kind's template of the build's program
  // folder ("Default/<kind>.dll") with its named sub-units, placed at (left, top); `lines`
  // as for AddPart. Null when the template cannot be read.
  vx::VxUnit* AddTemplatePart(vx::VxSheet* sheet, int kind, double left, double top,
                              std::vector<std::string> lines = {"part"});
  // The request of a compile of this project: a copy of the document and of the tables.
  CompileRequest Request();

  std::string CompileFolder() const { return project.folders.CompileFolder(); }
  std::string Archive() const { return project.folders.workFolder + "/Kestrun.hmi"; }

  kv::test::TempDir dir{"kv_compile"};
  vx::VxDocument doc{true};
  // The project's tables, which the view shares; a test changes them here.
  std::shared_ptr<project::ProjectTables> tables = FixtureTables();
  ProjectView project;
};

// Runs the request on a worker to its Finished event; the events in order.
std::vector<CompileEvent> RunCompile(CompileWorker& worker, CompileRequest request);
std::vector<CompileEvent> RunCompile(CompileRequest request);

// The events of one kind, and their texts.
std::vector<CompileEvent> OfKind(const std::vector<CompileEvent>& events, CompileEventKind kind);
std::vector<std::string> Texts(const std::vector<CompileEvent>& events, CompileEventKind kind);
// The value of the first event of the kind, or -1.
int FirstValue(const std::vector<CompileEvent>& events, CompileEventKind kind);

// The bytes of a file; none when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// The files of a folder by name.
std::vector<std::string> FileNames(const std::string& folder);

}  // namespace kv::compiler::test
