// The address usage table of 100 screens of 50 parts (about 5,000 rows): each part's list
// read into the property image and its address rows appended, as the view's builders do;
// and the grid of the address usage list filled with those rows. The reference is
// kv::parts::SplitPropertyList of the same lists alone. Then invert selection and equal
// spacing on a screen of 5,000 units, beside one pass reading every unit's Left. Last, the
// view's multi-copy of a multi-state button into 20 x 20 copies with counted addresses, in
// the editor's frame built offscreen, beside 400 plain pastes of the same button.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "editor/frame/main_frame.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/editing_tables.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/document/vx_document.h"
#include "parts/default_record.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "platform/program_dir.h"
#include "platform/ui/grid.h"
#include "project/tables.h"
#include "view/address_usage.h"
#include "view/edit_commands.h"
#include "view/multi_copy.h"
#include "view/sm_view.h"

namespace {

constexpr int kScreens = 100;
constexpr int kPartsPerScreen = 50;
// Kinds with one address row each in their default records.
constexpr int32_t kMix[] = {2, 7, 14, 15, 16, 17, 19, 23, 24, 27, 28, 79};

struct Project {
  vx::VxDocument doc{true};
  std::vector<vx::VxSheet*> sheets;

  Project() {
    for (int s = 0; s < kScreens; ++s) {
      vx::VxSheet* sheet = doc.AddSheet((u"S" + kv::gbk::ToUtf16(std::to_string(s))).c_str());
      sheets.push_back(sheet);
      for (int p = 0; p < kPartsPerScreen; ++p) {
        const int32_t kind = kMix[size_t(p) % std::size(kMix)];
        auto* unit = new vx::VxUnit(&doc);
        unit->put_Id(kind);
        unit->SetDescription(kv::gbk::ToUtf16(kv::parts::BuildDefaultPartRecord(kind, {sheet})));
        sheet->AppendUnit(unit);
      }
    }
  }
};

Project& TheProject() {
  static Project* project = new Project();
  return *project;
}

void BuildTable(Project& project, kv::parts::PartPropertyImage& image) {
  kv::g_usageTable.SetCount(0);
  for (int s = 0; s < kScreens; ++s) {
    vx::VxSheet* sheet = project.sheets[size_t(s)];
    for (int j = 0; j < sheet->UnitCount(); ++j) {
      vx::VxUnit* unit = sheet->UnitAt(j);
      int32_t kind = 0;
      unit->get_Id(kind);
      kv::parts::ReadPartProperties(*unit, image);
      const size_t n = size_t(kv::parts::PropertyLineCount(kind));
      kv::view::AppendPartRows(kind, std::span<const std::string>(image.data(), n), s, j, kv::g_usageTable);
    }
  }
}

void BM_UsageTable(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  for (auto _ : state) BuildTable(project, *image);
  state.SetItemsProcessed(int64_t(state.iterations()) * kv::g_usageTable.Count());
}
BENCHMARK(BM_UsageTable)->Unit(benchmark::kMillisecond);

void BM_UsageListGridFill(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  BuildTable(project, *image);
  kv::ui::Grid grid;
  const int rows = kv::g_usageTable.Count();
  for (auto _ : state) {
    grid.SetRows(1);
    grid.SetCols(5);
    grid.SetRows(rows + 1);
    for (int i = 0; i < rows; ++i) {
      const kv::UsageRow& row = kv::g_usageTable.Row(i);
      grid.SetTextMatrix(i + 1, 0, std::to_string(i + 1));
      grid.SetTextMatrix(i + 1, 1, "S" + std::to_string(row.screen));
      grid.SetTextMatrix(i + 1, 2, kv::gbk::ToUtf8(row.category));
      grid.SetTextMatrix(i + 1, 3, kv::gbk::ToUtf8(row.label));
      grid.SetTextMatrix(i + 1, 4, kv::gbk::ToUtf8(kv::view::RowAddress(row)));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}
BENCHMARK(BM_UsageListGridFill)->Unit(benchmark::kMillisecond);

// The reference: the same lists split into the image, nothing else.
void BM_SplitListsAlone(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  for (auto _ : state) {
    for (vx::VxSheet* sheet : project.sheets)
      for (int j = 0; j < sheet->UnitCount(); ++j) {
        vx::VxUnit* unit = sheet->UnitAt(j);
        int32_t kind = 0;
        unit->get_Id(kind);
        kv::parts::SplitPropertyList(kv::gbk::FromUtf16(unit->Description()), size_t(kv::parts::PropertyLineCount(kind)),
                                     *image);
      }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kScreens * kPartsPerScreen);
}
BENCHMARK(BM_SplitListsAlone)->Unit(benchmark::kMillisecond);

// --- the editing of a screen of 5,000 units ---------------------------------------------
// Invert selection and equal spacing over every unit, beside the reference: one pass that
// reads every unit's Left.
constexpr int kScreenUnits = 5000;

struct Screen {
  vx::VxDocument doc{true};
  vx::VxSheet* sheet = nullptr;
  Screen() {
    sheet = doc.AddSheet(u"screen");
    doc.SetActiveSheetIndex(0);
    for (int i = 0; i < kScreenUnits; ++i)
      vx::VxCreateUnit(doc, sheet, u"rect", double((i * 7919) % 4000), double(i % 400), 20, 10);
  }
};

Screen& TheScreen() {
  static Screen* screen = new Screen();
  return *screen;
}

void BM_InvertSelection(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) kv::InvertSelection(s.doc, *s.sheet);
  state.SetItemsProcessed(int64_t(state.iterations()) * kScreenUnits);
}
BENCHMARK(BM_InvertSelection)->Unit(benchmark::kMillisecond);

void BM_EqualSpacing(benchmark::State& state) {
  Screen& s = TheScreen();
  std::vector<vx::VxUnit*> units;
  for (int i = 0; i < s.sheet->UnitCount(); ++i) units.push_back(s.sheet->UnitAt(i));
  for (auto _ : state) kv::SpaceUnitsEvenly(s.doc, units, false);
  state.SetItemsProcessed(int64_t(state.iterations()) * kScreenUnits);
}
BENCHMARK(BM_EqualSpacing)->Unit(benchmark::kMillisecond);

// The reference: every unit's Left read once.
void BM_ReadEveryLeft(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < s.sheet->UnitCount(); ++i) {
      double left = 0;
      s.sheet->UnitAt(i)->get_Left(left);
      sum += left;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kScreenUnits);
}
BENCHMARK(BM_ReadEveryLeft)->Unit(benchmark::kMillisecond);

// --- multi-copy -----------------------------------------------------------------------------
// The editor's frame and view in a program folder of the bench's own (the device table and
// the counting module copied in), a screen of 801 x 601 and a multi-state button of 30 x 20
// at 0, 0 writing LW0 and watching LW1000. Every round starts from the button alone.
constexpr int kCopyGrid = 20;

struct Editor {
  std::filesystem::path program;
  std::unique_ptr<kv::CMainFrame> frame;
  kv::CSmView* view = nullptr;
  std::string list;

  Editor() {
    namespace fs = std::filesystem;
    const fs::path from = kv::GetAppDirectory();
    std::string pattern = (fs::temp_directory_path() / "kv_bench_program_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    program = pattern;
    for (const char* file : {"RQDevice.dll", "RQmca.so"}) fs::copy_file(from / file, program / file);
    kv::SetProgramDirForTesting(program.string());
    kv::g_workFolder.clear();
    frame = std::make_unique<kv::CMainFrame>();
    if (frame->Create()) view = dynamic_cast<kv::CSmView*>(kv::CreateEditorView(*frame));
    if (view == nullptr) return;
    vx::VxControl& canvas = view->Canvas();
    canvas.Design(u"");
    if (canvas.ActiveSheet() == nullptr) canvas.AddSheet();
    canvas.SetActiveSheetIndex(0);
    kv::project::Tables().screens[0].width = 801;
    kv::project::Tables().screens[0].height = 601;
    std::vector<std::string> lines;
    kv::parts::SplitText(kv::parts::BuildDefaultPartRecord(6, {canvas.ActiveSheet()}), "\r\n", lines);
    lines[531] = "0", lines[534] = "LW", lines[535] = "0";
    lines[530] = "0", lines[525] = "0", lines[528] = "LW", lines[529] = "1000";
    for (size_t i = 0; i + 1 < lines.size(); ++i) list += lines[i] + "\r\n";
    kv::MultiCopySettings& settings = view->MultiCopySettingsForTesting();
    settings.type = 1;
    settings.xCount = settings.yCount = kCopyGrid;
    settings.xSpacing = settings.ySpacing = 10;
    settings.incrementAddresses = 1;
    settings.incrementDirection = 0;
    settings.incrementStep = 1;
  }
  ~Editor() {
    frame.reset();
    kv::SetProgramDirForTesting("");
    std::error_code ignored;
    if (!program.empty()) std::filesystem::remove_all(program, ignored);
  }
  vx::VxSheet& Screen() { return *view->Canvas().ActiveSheet(); }
  // The screen holding the button alone, selected; the undo records of the round before gone.
  void Reset() {
    vx::VxDocument& doc = *view->Canvas().Document();
    doc.UndoBuffer()->Reset();
    kv::g_currentUnit = nullptr;
    Screen().Clear();
    vx::VxUnit* button = vx::VxCreateUnit(doc, &Screen(), u"rect", 0, 0, 30, 20);
    button->put_Id(6);
    button->SetDescription(kv::gbk::ToUtf16(list));
    Screen().ClearSelection();
    Screen().Select(button);
  }
};

// Made by the first multi-copy row; gone before the application, with its program folder.
std::unique_ptr<Editor>& EditorSlot() {
  static std::unique_ptr<Editor> editor;
  return editor;
}

Editor& TheEditor() {
  if (!EditorSlot()) EditorSlot() = std::make_unique<Editor>();
  return *EditorSlot();
}

void BM_MultiCopy20x20(benchmark::State& state) {
  Editor& e = TheEditor();
  if (e.view == nullptr) return state.SkipWithError("no editor frame");
  for (auto _ : state) {
    state.PauseTiming();
    e.Reset();
    state.ResumeTiming();
    e.view->MultiCopySelection();
  }
  // The last copy of the last row writes LW399.
  const std::vector<vx::VxUnit*> copies = e.Screen().Selection();
  if (copies.size() != size_t(kCopyGrid * kCopyGrid)) return state.SkipWithError("not 400 copies");
  std::vector<std::string> last;
  kv::parts::SplitText(kv::gbk::FromUtf16(copies.back()->Description()), "\r\n", last);
  if (last.size() <= 535 || last[535] != "399") state.SkipWithError("the addresses were not counted");
  state.SetItemsProcessed(int64_t(state.iterations()) * kCopyGrid * kCopyGrid);
}
BENCHMARK(BM_MultiCopy20x20)->Unit(benchmark::kMillisecond);

// The reference: the button copied once and pasted 400 times in one update.
void BM_Paste400(benchmark::State& state) {
  Editor& e = TheEditor();
  if (e.view == nullptr) return state.SkipWithError("no editor frame");
  vx::VxControl& canvas = e.view->Canvas();
  for (auto _ : state) {
    state.PauseTiming();
    e.Reset();
    state.ResumeTiming();
    canvas.BeginUpdate();
    canvas.CopyToClipboard();
    for (int i = 0; i < kCopyGrid * kCopyGrid; ++i) canvas.PasteFromClipboard();
    canvas.EndUpdate();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCopyGrid * kCopyGrid);
}
BENCHMARK(BM_Paste400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  EditorSlot().reset();
  benchmark::Shutdown();
  return 0;
}
