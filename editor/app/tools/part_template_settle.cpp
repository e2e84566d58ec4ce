// Gives the part templates the look of their kind's default lines:
//   part_template_settle <template list> <drawn templates> <program folder> <Default folder>
// part_template_gen draws each template's sub-units; what they show (colours, fills, texts,
// the state shown, scales) is what the kind's pages make of its default lines. So the real
// editor, offscreen on a program folder of its own beside the built one, places each kind
// from its drawn template on a new project's screen, opens its sheet as a double-click does
// and confirms it unchanged; the part the sheet leaves becomes the kind's template. Kinds
// that placement does not take from their template as it stands (the picture display gets
// the sample picture, the timer its sheet first) keep their drawn templates. A part
// placed from it then looks, before and after an untouched OK, as the default lines say.
// A sheet that does not open or refuses its OK, or any message shown, fails the build,
// naming the kind.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "common/file_io.h"
#include "common/gbk.h"
#include "editor/frame/main_frame.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/model/vx_unit_factory.h"
#include "editor/app/startup.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "platform/draw/draw.h"
#include "platform/draw/qt_access.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "project/tables.h"
#include "view/new_project_wizard.h"
#include "view/macro_references.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& text) {
  std::fprintf(stderr, "part_template_settle: %s\n", text.c_str());
  return 1;
}

// The kinds of the template list, in its order.
bool ListedKinds(const std::string& listFile, std::vector<int>& kinds) {
  std::string text;
  if (!kv::ReadWholeFile(listFile, text)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    int kind = 0;
    if (std::istringstream(line) >> kind) kinds.push_back(kind);
  }
  return true;
}

// The editor's program folder: the built one's files linked, its Default folder holding the
// drawn templates (and what else the built one has there, the tank outlines).
bool MakeProgramFolder(const fs::path& folder, const fs::path& built, const fs::path& drawn) {
  std::error_code ec;
  fs::create_directories(folder / "Default", ec);
  if (ec) return false;
  for (const auto& e : fs::directory_iterator(built, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "Default" || name == "config.dll" || name == "Log" || name.find("Work") != std::string::npos) continue;
    fs::create_symlink(e.path(), folder / name, ec);
    if (ec) return false;
  }
  std::set<std::string> own;
  for (const auto& e : fs::directory_iterator(drawn, ec)) {
    own.insert(e.path().filename().string());
    fs::copy_file(e.path(), folder / "Default" / e.path().filename(), ec);
    if (ec) return false;
  }
  if (fs::is_directory(built / "Default"))
    for (const auto& e : fs::directory_iterator(built / "Default", ec))
      if (!own.count(e.path().filename().string())) fs::create_symlink(e.path(), folder / "Default" / e.path().filename(), ec);
  return !ec;
}

// The part as its template holds it: one sheet "Part<kind>" whose unit 0 is the part at
// (0, 0), without lines (a new part gets its record as it is placed).
bool WriteTemplate(int kind, const vx::VxUnit& part, const std::u16string& name, const fs::path& file) {
  vx::VxDocument doc(true);
  const std::string digits = std::to_string(kind);
  const std::u16string sheetName = u"Part" + std::u16string(digits.begin(), digits.end());
  vx::VxSheet* sheet = doc.AddSheet(sheetName.c_str());
  doc.SetActiveSheetIndex(0);
  vx::VxUnit* copy = sheet != nullptr ? vx::VxCopyUnit(&doc, part) : nullptr;
  if (copy == nullptr || !sheet->AppendUnit(copy)) return false;
  double w = 0, h = 0;
  copy->get_Width(w);
  copy->get_Height(h);
  copy->put_Left(0);
  copy->put_Top(0);
  copy->StoreName(name);
  copy->SetDescription(u"");
  copy->put_Id(kind);
  copy->put_Protect(0);
  copy->put_Locked(0);
  return vx::VxSaveDocumentFile(doc, file.u16string());
}

// The sheet of the selected part confirmed unchanged, as a double-click opens it; an empty
// text when it went well, else what went wrong.
std::string ConfirmSheet(vx::VxControl& canvas, kv::RecordingDialogService& answers) {
  bool opened = false, closed = false;
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    if (sheet == nullptr) return;
    opened = true;
    sheet->Click(kv::ui::kIdOk);
    closed = !sheet->InModalLoop();
    if (!closed) sheet->Click(kv::ui::kIdCancel);
  });
  const size_t shown = answers.messageBoxes().size();
  vx::VxOnHostNotification(canvas.Document(), vx::kNotifyDblClick, 0, nullptr);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  if (!opened) return "its sheet did not open";
  if (answers.messageBoxes().size() != shown) return "its sheet said \"" + answers.messageBoxes().back().text + "\"";
  if (!closed) return "its sheet refused its OK";
  return {};
}

// The editor's paint of the part alone, over its box, on white.
QImage Paint(vx::VxDocument& doc, vx::VxUnit& part) {
  double left = 0, top = 0, width = 0, height = 0;
  part.get_Left(left);
  part.get_Top(top);
  part.get_Width(width);
  part.get_Height(height);
  kv::draw::Bitmap painted;
  if (!painted.Create(int(std::ceil(width)) + 2, int(std::ceil(height)) + 2, kv::draw::Rgb(255, 255, 255))) return {};
  vx::VxGraphics dc(painted);
  dc.SetViewportOrigin({1 - int(std::floor(left)), 1 - int(std::floor(top))});
  doc.PaintTo(dc, &part);
  return kv::draw::QtImage(painted).copy();
}

// The kinds that show one of two states in the editor, and the line that says which: each
// state's look is set by the sheet while it is the one shown, so the template's part is
// confirmed with each of them shown, the record's own last.
struct ShownState {
  int kind;
  size_t line;
};
constexpr ShownState kShownStates[] = {{1, 56}, {14, 25}};

// The part's line `line` set to `text`.
void SetLine(vx::VxUnit& part, int kind, size_t line, const std::string& text) {
  auto lines = std::make_unique<kv::parts::PartPropertyImage>();
  const size_t count = size_t(kv::parts::PropertyLineCount(kind));
  kv::parts::SplitPropertyList(kv::gbk::FromUtf16(part.Description()), count, *lines);
  (*lines)[line] = text;
  part.SetDescription(kv::gbk::ToUtf16(kv::parts::JoinPropertyList(*lines, count)));
}

// One kind: its drawn template placed, its sheet confirmed unchanged until an OK leaves the
// part's paint as it found it, the part then written as the template. Most kinds need one
// OK; the scale lays its ticks and labels along the part's axis and fits them into the
// part's box, which takes a few. An empty text when it went well, else what went wrong.
std::string Settle(kv::CSmView& view, int kind, const fs::path& out, kv::RecordingDialogService& answers) {
  constexpr int kMostPasses = 24;
  vx::VxControl& canvas = view.Canvas();
  vx::VxSheet* screen = canvas.ActiveSheet();
  vx::VxUnit* drawn = view.LoadPartTemplate(kind);
  if (screen == nullptr || drawn == nullptr) return "its drawn template does not load";
  const std::u16string name = drawn->Name();
  vx::VxUnit* part = vx::VxCopyUnit(canvas.Document(), *drawn);
  if (part == nullptr || !screen->AppendUnit(part)) return "it cannot be placed";
  auto confirm = [&]() -> std::string {
    QImage before;
    for (int pass = 0;; ++pass) {
      if (pass == kMostPasses) return "its look changes with every OK";
      screen->ClearSelection();
      screen->Select(part);
      if (std::string fault = ConfirmSheet(canvas, answers); !fault.empty()) return fault;
      // The sheet's part replaces the one it opened on, as the screen's last unit.
      part = screen->UnitCount() > 0 ? screen->UnitAt(screen->UnitCount() - 1) : nullptr;
      if (part == nullptr) return "its sheet left no part";
      QImage after = Paint(*canvas.Document(), *part);
      if (pass > 0 && after == before) return {};
      before = std::move(after);
    }
  };
  for (const ShownState& s : kShownStates) {
    if (s.kind != kind) continue;
    const std::string record = kv::gbk::FromUtf16(part->Description());
    auto lines = std::make_unique<kv::parts::PartPropertyImage>();
    kv::parts::SplitPropertyList(record, size_t(kv::parts::PropertyLineCount(kind)), *lines);
    const std::string own = (*lines)[s.line];
    for (const char* other : {"0", "1"}) {
      if (own == other) continue;
      SetLine(*part, kind, s.line, other);
      if (std::string fault = confirm(); !fault.empty()) return fault + " (state " + other + " shown)";
      SetLine(*part, kind, s.line, own);
    }
  }
  if (std::string fault = confirm(); !fault.empty()) return fault;
  const fs::path file = out / (std::to_string(kind) + ".dll");
  if (!WriteTemplate(kind, *part, name, file)) return "cannot write " + file.string();
  screen->ClearSelection();
  screen->DeleteUnit(part);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: part_template_settle <template list> <drawn templates> <program folder> <Default folder>");
  QApplication app(argc, argv);
  std::vector<int> kinds;
  if (!ListedKinds(argv[1], kinds)) return Fail(std::string("cannot read ") + argv[1]);
  char pattern[] = "/tmp/kv_part_templates_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return Fail("cannot make a program folder");
  const fs::path folder = pattern;
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } remove{folder};
  if (!MakeProgramFolder(folder / "program", argv[3], argv[2])) return Fail("cannot fill the program folder");
  std::error_code ec;
  fs::create_directories(folder / "files", ec);
  fs::create_directories(argv[4], ec);
  kv::SetProgramDirForTesting((folder / "program").string());
  kv::RecordingDialogService answers;
  kv::RegisterEditorPages();
  int status = 0;
  {
    kv::CMainFrame frame;
    kv::CSmView* view = frame.Create() ? dynamic_cast<kv::CSmView*>(kv::CreateEditorView(frame)) : nullptr;
    if (view == nullptr) return Fail("the editor did not start");
    kv::NewProjectChoice choice;
    choice.path = (folder / "files" / "templates.qvhmi").string();
    choice.screenName = "画面1";
    choice.backColor = 0xFFFFFF;
    if (!kv::CreateNewProject(*view, choice)) return Fail("no project");
    // The history displays show the project's collector; the timer asks for a macro.
    kv::project::Tables().system.collectorCount = 1;
    kv::project::Tables().macros.compiledCount = 1;
    for (int kind : kinds) {
      if (kv::FindPartSheet(kind) == nullptr || kind == 26 || kind == kv::kKindTimer) {
        fs::copy_file(fs::path(argv[2]) / (std::to_string(kind) + ".dll"), fs::path(argv[4]) / (std::to_string(kind) + ".dll"),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
          status = Fail("cannot copy the template of kind " + std::to_string(kind));
          break;
        }
        continue;
      }
      const std::string fault = Settle(*view, kind, argv[4], answers);
      if (!fault.empty()) {
        status = Fail("kind " + std::to_string(kind) + ": " + fault);
        break;
      }
    }
    view->SetModified(false);
  }
  kv::SetProgramDirForTesting("");
  return status;
}
