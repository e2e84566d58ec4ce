/*
 * Builds a working editor around a temporary program folder and drives it through its real
 * commands, and also writes project files and reads back what a run leaves. A command that opens a
 * modal window blocks its caller, so the helpers queue the file answer, canvas click or wizard
 * steps first and run the command afterwards. The constructor makes the frame and then the view,
 * which the other Editor methods use without checking for null. The free functions share no state
 * with Editor and work on the document, unit or path they are given.
 */
#include "view_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QListWidget>
#include <QToolButton>

#include "border/screen_border.h"
#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/task_panel.h"
#include "platform/ui/property_sheet.h"
#include "view/compile_commands.h"
#include "view/new_project_wizard.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"
#include "platform/program_dir.h"
#include "project/record_places.h"
#include "project/project_records.h"
#include "tests/support/drop_click.h"
#include "tests/support/shipped_pictures.h"
#include "widgets/new_wizard.h"

namespace kv::test {

namespace fs = std::filesystem;

// The folder is filled and made the program folder before the frame is created, so the frame
// starts with its device table, pictures and settings in place. If Create fails, `view` stays
// null.
Editor::Editor(const std::string& settings) {
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQDevice.dll", program.path() / "RQDevice.dll");
  LinkShippedPictures(program.path());
  if (!settings.empty()) WriteFile(program.path() / "config.dll", settings);
  SetProgramDirForTesting(program.path().string());
  g_workFolder.clear();
  frame = std::make_unique<CMainFrame>();
  if (frame->Create()) view = dynamic_cast<CSmView*>(CreateEditorView(*frame));
}

// The frame goes first, while the program folder setting still points at the test's folder; the
// globals are cleared afterwards so that the next test starts without them.
Editor::~Editor() {
  frame.reset();
  SetProgramDirForTesting("");
  g_workFolder.clear();
}

void Editor::OpenWithCommand(const std::string& path) {
  answers.QueueFiles({path});
  view->OnFileOpen();
}

std::vector<std::string> Editor::Messages() const {
  std::vector<std::string> texts;
  for (const auto& box : answers.messageBoxes()) texts.push_back(box.text);
  return texts;
}

void Editor::DropNextPart() {
  ui::Window* window = view->Canvas().Document()->Window().Widget();
  if (window != nullptr) QueueDropAt(window->viewport(), window->viewport()->rect().center());
}

// The whole walk through the wizard is a queued action that runs inside the modal loop RunCommand
// opens. `shown` stays false if the window that comes up is not the wizard.
bool Editor::NewProject(const std::string& name, const std::string& resolution, int maker,
                        std::vector<std::string>* names,
                        const std::function<void(ui::PropertySheet& wizard, int page)>& look) {
  bool shown = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* wizard = dynamic_cast<CNewWizard*>(window);
    if (wizard == nullptr) return;
    shown = true;
    QApplication::processEvents();
    ui::PropertyPage& first = *wizard->Page(0);
    first.SetItemText(kIdProjectName, name);
    answers.QueueFiles({files.path().string()});
    first.Click(kIdBrowseFolder);
    // Tries the models in turn until the resolution text matches. An empty `resolution` skips the
    // loop and keeps the wizard's own selection; if nothing matches, the last model stays
    // selected.
    for (int i = 0; !resolution.empty() && i < first.ItemCount(kIdModelList); ++i) {
      first.SetItemSel(kIdModelList, i);
      // The page's handler runs on this notification, so it has to come before the resolution is
      // read back.
      first.SendCommand(kIdModelList, ui::Notify::SelChange);
      if (first.ItemText(kIdSpecResolution) == resolution) break;
    }
    if (look) look(*wizard, 0);
    wizard->Click(ui::kIdNext);
    ui::PropertyPage& link = *wizard->Page(1);
    link.SetItemSel(kIdMakerList, maker);
    link.SendCommand(kIdMakerList, ui::Notify::SelChange);
    if (names != nullptr) *names = {link.ItemText(kIdMakerList), link.ItemText(kIdDeviceModelList)};
    if (look) look(*wizard, 1);
    wizard->Click(ui::kIdNext);
    wizard->Click(ui::kIdFinish);
    // A wizard that refused to finish is cancelled, because otherwise its modal loop would keep
    // RunCommand from returning.
    if (wizard->InModalLoop()) wizard->Click(ui::kIdCancel);
  });
  frame->RunCommand(kCmdNewProject);
  return shown && frame->IsProjectOpen();
}

// Success is judged by the sheet's unit count: exactly one more unit must be there after the
// click. The new unit is taken from the end of the list, so with 3 units before, it is the one at
// index 3.
vx::VxUnit* Editor::PlaceFromToolbox(int screen, int command, double x, double y, double w, double h) {
  view->Canvas().SetActiveSheetIndex(screen);
  vx::VxSheet& sheet = *view->Canvas().Document()->GetSheet(screen);
  const int before = sheet.UnitCount();
  QToolButton* button = frame->Toolbox()->ItemButton(command);
  if (button == nullptr) return nullptr;
  DropNextPart();
  button->click();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  if (sheet.UnitCount() != before + 1) return nullptr;
  vx::VxUnit* part = sheet.UnitAt(before);
  part->put_Left(x);
  part->put_Top(y);
  part->put_Width(w);
  part->put_Height(h);
  // The setters above write straight to the unit, so the view is told separately that the document
  // changed.
  view->SetModified(true);
  return part;
}

void Editor::Compile() {
  ui::QueueModalActionForTesting([this](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    if (dialog == nullptr || dialog->ResourceId() != 639) return;
    // Join blocks until the worker has ended; only then does DrainEvents handle the events it
    // left, so none can arrive after the drain.
    view->CompileCommands().Commands().Worker().Join();
    view->CompileCommands().Commands().DrainEvents();
  });
  frame->RunCommand(kCmdCompile);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::vector<std::string> Editor::Output() const {
  std::vector<std::string> lines;
  QListWidget* list = frame->OutputList();
  // Cuts the first 17 bytes, the time stamp. A shorter line would make substr throw
  // std::out_of_range.
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString().substr(17));
  return lines;
}

// Entries already present in `program` are kept, so a test can put its own version of a file there
// before calling this.
void LinkProgramData(const fs::path& program) {
  for (const auto& e : fs::directory_iterator(KV_PROGRAM_DIR)) {
    const std::string name = e.path().filename().string();
    if (name == "RQDevice.dll" || name == "config.dll" || name.rfind("Monitor_", 0) == 0 || name == "Log" ||
        name == "Flash" || name.find("Work") != std::string::npos || fs::exists(program / name))
      continue;
    // The macro builds write into the macro folder: each test has its own copy.
    if (name == "macro") {
      // Without the recursive option, fs::copy takes the files directly in the folder but not its
      // subfolders.
      fs::copy(e.path(), program / name);
      continue;
    }
    // A write through such a link would change the build's own data for every test.
    fs::create_symlink(e.path(), program / name);
  }
}

QWidget* ShowCanvasWindow(vx::VxDocument& document) {
  ui::Window* window = document.Window().Widget();
  if (window == nullptr) return nullptr;
  window->window()->resize(1600, 900);
  window->window()->show();
  QApplication::processEvents();
  return window->viewport();
}

QPoint SheetToViewport(vx::VxDocument& document, double x, double y) {
  vx::VxPoint p{x, y};
  document.SheetToClient(p);
  return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

// Each action serves one wait, so the order of queuing is the order of the gesture. A drag from
// (10, 10) to (50, 30) passes through (30, 20) with the left button held.
void QueueDrawing(QWidget* viewport, QPoint from, QPoint to) {
  ui::QueueModalActionForTesting([viewport, from](QWidget*) { MousePress(viewport, from); });
  ui::QueueModalActionForTesting([viewport, from, to](QWidget*) {
    MouseMove(viewport, (from + to) / 2, Qt::LeftButton);
    MouseMove(viewport, to, Qt::LeftButton);
    MouseRelease(viewport, to);
  });
}

// The lines are GBK bytes, not UTF-8. Text after the last CR LF is dropped: "a\r\nb\r\nc" gives
// "a" and "b".
std::vector<std::string> Lines(const vx::VxUnit& unit) {
  std::vector<std::string> lines;
  const std::string list = gbk::FromUtf16(unit.Description());
  for (size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(list.substr(start, end - start));
  return lines;
}

int32_t IdOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

std::u16string Property(vx::VxUnit& unit, const char16_t* name) {
  vx::VxScriptValue* value = unit.GetPropertyValue(name);
  if (value == nullptr) return u"<none>";
  std::u16string text = value->Text();
  // The caller owns the returned value, so its text is copied out before it is deleted.
  vx::VxScriptValue::Delete(value);
  return text;
}

std::unique_ptr<project::ProjectTables> ExampleTables(int sheets) {
  auto t = std::make_unique<project::ProjectTables>();
  project::ResetProjectTables(*t, {1, 2, 3, 4, 5, 6, 7, 8});
  t->system.panelModel = 6;
  t->system.screenWidth = 801;
  t->system.screenHeight = 481;
  t->system.startScreen = sheets - 1;
  t->access.uploadPassword = "up1";
  t->links[0].linkName = "COM1";
  t->links[0].deviceMaker = 2;
  t->links[1].linkName = "COM2\xC1\xAC\xBD\xD3";  // COM2连接
  for (int i = 0; i < sheets; ++i) {
    project::ScreenTableEntry& e = t->screens[size_t(i)];
    // Replaces the whole entry with defaults derived from the system table, so that table is
    // filled before the loop and the page's own values are set after this line.
    e = project::NewScreenEntry(t->system);
    e.backColor = 0x102030 + i;
    e.title = "\xD6\xF7\xBB\xAD\xC3\xE6" + std::to_string(i);  // 主画面
    // Only the last of several pages gets kind 1: with 3 sheets that is page 2, also the start
    // screen, while a single sheet keeps kind 0.
    e.pageKind = i == sheets - 1 && sheets > 1 ? 1 : 0;
  }
  t->projectLock = "0";
  return t;
}

void WriteProjectFile(const std::string& path, const project::ProjectTables& tables, int sheets,
                      const std::string& lock, const std::function<void(vx::VxDocument&)>& change) {
  vx::VxDocument doc(true);
  for (int i = 0; i < sheets; ++i) {
    // The name ends in one character counted up from '0', which is a digit for up to ten sheets.
    vx::VxSheet* sheet = doc.AddSheet((u"画面" + std::u16string(1, char16_t(u'0' + i))).c_str());
    doc.SetActiveSheetIndex(i);
    view::AddScreenBorder(doc, *sheet, tables.screens[size_t(i)].width, tables.screens[size_t(i)].height);
  }
  doc.SetActiveSheetIndex(0);
  project::SaveProjectRecords(tables, doc);
  project::SaveProjectStamps(doc, lock);
  // Runs after the records and stamps are stored, so what it alters is not overwritten before
  // saving.
  if (change) change(doc);
  vx::VxSaveDocumentFile(doc, Utf8ToUtf16(path));
}

std::vector<std::string> DebugBitmapNames(const std::filesystem::path& program) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a missing folder gives an empty list instead of an exception. The names
  // are sorted afterwards because directory order is unspecified.
  for (const auto& e : fs::directory_iterator(program / "BMP", ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<BmpHeader> ReadBmpHeader(const std::filesystem::path& path) {
  const std::string b = ReadFile(path);
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return std::nullopt;
  const auto u32 = [&b](size_t at) {
    // BMP numbers are little-endian; going through uint8_t keeps bytes from 0x80 up from being
    // sign-extended.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  BmpHeader h{int(u32(18)), int(u32(22)), int(uint8_t(b[28]) | uint8_t(b[29]) << 8)};
  // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes with one of padding.
  const size_t row = (size_t(h.bits) * size_t(h.width) + 31) / 32 * 4;
  if (u32(10) != 54 || u32(2) != b.size() || b.size() != 54 + row * size_t(h.height)) return std::nullopt;
  return h;
}

}  // namespace kv::test
