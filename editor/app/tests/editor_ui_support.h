// The editor as the program makes it, for the tests of its main frame: a program folder
// and a user settings folder of the test's own, the real frame and view (a view that also
// records the calls meant for the part insertion and the state switch), and a project
// file of one screen to open.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/frame/main_frame.h"
#include "tests/support/test_files.h"
#include "view/sm_view.h"

namespace vx {
class VxUnit;
}

namespace kv::test {

class RecordingView : public CSmView {
 public:
  using CSmView::CSmView;
  void InsertPart(int32_t kind) override { inserted.push_back(kind); }
  void OnStateComboChanged(int state, int count) override { states.emplace_back(state, count); }
  std::vector<int32_t> inserted;
  std::vector<std::pair<int, int>> states;
};

// The program and user folders, kept over several frames; the program folder holds the
// device table and the pictures of the bars and the toolbox.
class EditorFolders {
 public:
  // `settings`: the text of the program folder's config.dll ("" for none).
  explicit EditorFolders(const std::string& settings = "");
  ~EditorFolders();
  std::filesystem::path Program() const { return program_.path(); }
  std::filesystem::path Files() const { return files_.path(); }

 private:
  TempDir program_{"kv_ui_program"};
  TempDir user_{"kv_ui_user"};
  TempDir files_{"kv_ui_files"};
  std::string oldConfig_;
  bool hadConfig_ = false;
};

// The frame created and its view made, as RunEditor makes them (nothing shown yet).
struct EditorUi {
  EditorUi();
  ~EditorUi();
  std::unique_ptr<CMainFrame> frame;
  RecordingView* view = nullptr;
};

// A project of one 800 x 480 screen.
void WriteOneScreenProject(const std::string& path);
// Opens the file through g_openPath as the program does; true when a project is open.
bool OpenProject(EditorUi& ui, const std::string& path);
// A rectangle on the active screen, selected alone.
vx::VxUnit* AddSelectedRect(EditorUi& ui, double left, double top, double width, double height);

}  // namespace kv::test
