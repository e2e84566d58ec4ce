/*
 * Puts process-wide state in place around a real frame and view: the program folder,
 * XDG_CONFIG_HOME, the user settings file and the work folder are all globals. A test therefore
 * makes EditorFolders before EditorUi and lets the frame go first. WriteOneScreenProject fills the
 * shared project tables and saves them with a document, which OpenProject then loads through
 * g_openPath.
 */
#include "editor_ui_support.h"

#include <cstdlib>

#include "border/screen_border.h"
#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/program_dir.h"
#include "project/record_places.h"
#include "project/screen_records.h"
#include "project/tables.h"
#include "tests/support/shipped_pictures.h"

namespace kv::test {

namespace fs = std::filesystem;

EditorFolders::EditorFolders(const std::string& settings) {
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQDevice.dll", program_.path() / "RQDevice.dll");
  LinkShippedPictures(program_.path());
  if (!settings.empty()) WriteFile(program_.path() / "config.dll", settings);
  SetProgramDirForTesting(program_.path().string());
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    hadConfig_ = true;
    oldConfig_ = old;
  }
  ::setenv("XDG_CONFIG_HOME", user_.path().c_str(), 1);
  // Follows the setenv, so that a path derived from XDG_CONFIG_HOME lies in the test's own folder.
  CMainFrame::SetUserSettingsFile(UserSettingsPath());
  g_workFolder.clear();
}

EditorFolders::~EditorFolders() {
  SetProgramDirForTesting("");
  if (hadConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  CMainFrame::SetUserSettingsFile("");
  g_workFolder.clear();
}

EditorUi::EditorUi() {
  frame = std::make_unique<CMainFrame>();
  if (!frame->Create()) return;
  view = new RecordingView(*frame);
  // The frame owns the view from here on; the raw pointer in EditorUi must not be deleted or used
  // after the frame.
  frame->setCentralWidget(view);
  frame->SetView(view);
  if (!view->OnInitialUpdate()) view = nullptr;
}

EditorUi::~EditorUi() { frame.reset(); }

void WriteOneScreenProject(const std::string& path) {
  project::ProjectTables& t = project::Tables();
  vx::VxDocument doc(true);
  vx::VxSheet* sheet = doc.AddSheet(u"画面0");
  doc.SetActiveSheetIndex(0);
  // The entry comes first, as the border takes its width and height from it.
  t.screens[0] = project::NewScreenEntry(t.system);
  view::AddScreenBorder(doc, *sheet, t.screens[0].width, t.screens[0].height);
  project::SaveScreenTable(t, doc);
  project::SaveSystemSettings(t, doc);
  project::SaveProjectStamps(doc, "0");
  vx::VxSaveDocumentFile(doc, Utf8ToUtf16(path));
}

bool OpenProject(EditorUi& ui, const std::string& path) {
  g_openPath = path;
  ui.view->OpenProjectFile();
  return ui.frame->IsProjectOpen();
}

vx::VxUnit* AddSelectedRect(EditorUi& ui, double left, double top, double width, double height) {
  vx::VxControl& canvas = ui.view->Canvas();
  vx::VxSheet* sheet = canvas.ActiveSheet();
  if (sheet == nullptr) return nullptr;
  vx::VxUnit* unit = vx::VxCreateUnit(*canvas.Document(), sheet, u"rect", left, top, width, height);
  if (unit == nullptr) return nullptr;
  sheet->ClearSelection();
  sheet->Select(unit);
  return unit;
}

}  // namespace kv::test
