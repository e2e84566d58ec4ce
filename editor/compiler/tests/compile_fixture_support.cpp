// Projects for the compiler's tests.
#include "editor/compiler/tests/compile_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "common/gbk.h"
#include "compiler/compile_start.h"
#include "parts/part_kinds.h"
#include "platform/program_dir.h"
#include "platform/settings.h"

namespace kv::compiler::test {

// The request's program folder is a temporary one holding links to four folders of the build, so a
// test can remove or replace one of them without touching the build's own.
// SetProgramDirForTesting, by contrast, points straight at the build. The view takes the same
// table object as the fixture, so a change made through `tables` shows in `project` until Request
// copies it.
FixtureProject::FixtureProject() {
  project.tables = tables;
  kv::SetProgramDirForTesting(KV_PROGRAM_DIR);
  project.folders.programDir = (dir.path() / "program").string();
  project.folders.workFolder = (dir.path() / "work").string();
  std::filesystem::create_directories(project.folders.programDir);
  // The font, firmware images and link programs of the build's program folder.
  for (const char* folder : {"dat", "dat2019", "Driver", "DriverF"}) {
    std::error_code ec;
    // The error code is taken but not checked, so a link that cannot be made does not throw here;
    // it shows later in the compile that needs the folder.
    std::filesystem::create_directory_symlink(std::filesystem::path(KV_PROGRAM_DIR) / folder,
                                              std::filesystem::path(project.folders.programDir) / folder, ec);
  }
  // A link device of the device list on both links.
  for (LinkDevice& device : project.linkDevices) device = {true, "FX"};
  tables->system.projectPath = (dir.path() / "Line1.qvhmi").string();
}

namespace {

// The part's Description: the lines, each followed by CR LF. A part's list has every line
// of its kind: the lines a test leaves out are empty.
void SetLines(vx::VxUnit& part, int kind, std::vector<std::string> lines) {
  // The size only grows: a short list is filled up with empty lines to the kind's count, and a
  // list longer than that keeps its extra lines.
  lines.resize(std::max(lines.size(), size_t(parts::PropertyLineCount(kind))));
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  part.SetDescription(Utf8ToUtf16(text));
}

}  // namespace

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string s = kv::test::ReadFile(path);
  return {s.begin(), s.end()};
}

vx::VxSheet* FixtureProject::AddScreen(int width, int height, uint32_t back, const char16_t* name) {
  vx::VxSheet* sheet = doc.AddSheet(name);
  // The table entry is found by the running sheet count, so entry n belongs to sheet n as long as
  // sheets are added through this method alone.
  project::ScreenTableEntry& e = tables->screens[size_t(project.sheetCount++)];
  e.backColor = int32_t(back);
  e.width = width + 1;
  e.height = height + 1;
  // The first screen also becomes the active sheet and gives the project its screen size: 320 x
  // 240 is stored as 321 x 241. Later screens change only their own entry.
  if (doc.GetSheetCount() == 1) {
    doc.SetActiveSheetIndex(0);
    tables->system.screenWidth = width + 1;
    tables->system.screenHeight = height + 1;
  }
  return sheet;
}

vx::VxShape* FixtureProject::AddPart(vx::VxSheet* sheet, int kind, double left, double top, double width,
                                     double height, std::vector<std::string> lines, uint32_t color) {
  auto* shape = new vx::VxShape(&doc);
  shape->SetType(u"rect");
  shape->SetRect(left, top, left + width, top + height);
  // The shape goes onto the sheet before it gets its name, because the name has to be unique among
  // the units of that sheet.
  sheet->AppendUnit(shape);
  sheet->EnsureUniqueName(shape);
  shape->SetPattern(1);
  shape->SetBackColor(int32_t(color));
  shape->SetLineType(0);
  shape->put_Id(kind);
  SetLines(*shape, kind, std::move(lines));
  return shape;
}

vx::VxUnit* FixtureProject::AddTemplatePart(vx::VxSheet* sheet, int kind, double left, double top,
                                            std::vector<std::string> lines) {
  // The template is loaded into a document that ends with this call, so its unit is copied into
  // `doc` first and only the copy is put on the sheet.
  vx::VxDocument source(true);
  const auto file = std::filesystem::path(KV_PROGRAM_DIR) / "Default" / (std::to_string(kind) + ".dll");
  if (vx::VxLoadDocumentFile(source, file.u16string(), false) != 0) return nullptr;
  vx::VxSheet* templateSheet = source.GetSheet(0);
  vx::VxUnit* original = templateSheet != nullptr ? templateSheet->UnitAt(0) : nullptr;
  vx::VxUnit* part = original != nullptr ? vx::VxCopyUnit(&doc, *original) : nullptr;
  if (part == nullptr) return nullptr;
  sheet->AppendUnit(part);
  sheet->EnsureUniqueName(part);
  // MoveBy takes a distance, not a position: a template drawn at left 30 and wanted at 100 moves
  // by 70.
  part->MoveBy(left - part->Left(), top - part->Top());
  part->put_Id(kind);
  SetLines(*part, kind, std::move(lines));
  return part;
}

CompileRequest FixtureProject::Request() {
  CompileRequest r;
  r.document = CopyDocumentForCompile(doc);
  r.project = project;
  // The compile's own snapshot, as the editor takes one when a command starts.
  r.project.tables = std::make_shared<const project::ProjectTables>(*tables);
  r.archivePassword = kv::ArchivePassword();
  // The fixture's parts carry no addresses; the validation has its own tests.
  r.steps.validate = [](CompileRun&) { return 0; };
  return r;
}

// Gives an empty list when the worker refuses to start. When two minutes pass without a Finished
// event, the events so far are returned, and FirstValue for Finished then gives -1.
std::vector<CompileEvent> RunCompile(CompileWorker& worker, CompileRequest request) {
  std::vector<CompileEvent> events;
  if (!worker.Start(std::move(request))) return events;
  CompileEvent e;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    // The short wait brings the loop back to the deadline check even when no event arrives.
    if (!worker.Events().WaitTake(e, std::chrono::milliseconds(100))) continue;
    events.push_back(e);
    if (e.kind == CompileEventKind::Finished) break;
  }
  worker.Join();
  return events;
}

std::vector<CompileEvent> RunCompile(CompileRequest request) {
  CompileWorker worker;
  return RunCompile(worker, std::move(request));
}

std::vector<CompileEvent> OfKind(const std::vector<CompileEvent>& events, CompileEventKind kind) {
  std::vector<CompileEvent> out;
  for (const auto& e : events)
    if (e.kind == kind) out.push_back(e);
  return out;
}

std::vector<std::string> Texts(const std::vector<CompileEvent>& events, CompileEventKind kind) {
  std::vector<std::string> out;
  for (const auto& e : OfKind(events, kind)) out.push_back(e.text);
  return out;
}

// Since -1 stands for no such event, a test can tell a missing End or Finished from one that
// carries 0.
int FirstValue(const std::vector<CompileEvent>& events, CompileEventKind kind) {
  for (const auto& e : events)
    if (e.kind == kind) return e.value;
  return -1;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a missing folder gives an empty list instead of an exception, so an empty
  // result means either no files or no folder. The names are sorted because a directory iterator
  // has no fixed order.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kv::compiler::test
