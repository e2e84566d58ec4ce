// The editor's main frame: the one top-level window and the owner of the editor's working
// state (the frame state every project command checks, the part property image, the run's
// work folder), its start-up (device table, fonts, work folder) and its close sequence.
// The command bars, panes, toolbox and the view are added by the parts of the editor that
// own them; the frame calls the view through FrameView once one is set.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/shell/app_settings.h"
#include "platform/ui/main_frame.h"

namespace kv {

// Frame states.
inline constexpr int kFrameNoProject = 0;
inline constexpr int kFrameProjectOpen = 11;
inline constexpr int kFrameClosing = 12;  // saved or discarded on the way to exit
// Answers of the close question, for the view's timer.
inline constexpr int kCloseNone = 0;
inline constexpr int kCloseCancel = 1;
inline constexpr int kCloseDiscard = 2;
inline constexpr int kCloseSave = 3;

inline constexpr size_t kPartPropertySlots = 700;

// Commands of the frame and the application.
inline constexpr int kCmdAbout = 57664;       // 关于软件
inline constexpr int kCmdMakerNews = 33167;   // 公司动态
inline constexpr int kCmdProductList = 33168; // 最新产品

// What the frame asks of the screen editor view.
class FrameView {
 public:
  virtual ~FrameView() = default;
  virtual void OpenProjectFile() = 0;  // opens g_openPath
  virtual void SaveProject() = 0;
  virtual void NewProject() = 0;
  virtual void OnAddressLabels() = 0;
  virtual bool IsProjectModified() = 0;
  // Deletes the files the view keeps in the work folder (all: every one).
  virtual void DeleteWorkFolderFiles(bool all) { (void)all; }
};

class CMainFrame : public kv::ui::MainFrame {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The members below are read and written directly by the project, view, compiler and
  // transfer code, as their names say.
  int projectFormatVersion = 0;  // 1, 2 or 3 once a project was opened
  CAppSettings settings;
  std::string versionStamp = "Kestrun QVDraw3.0 2015.04";
  std::string lockText;  // "0", or "1" and the project password
  int frameState = kFrameNoProject;
  int layoutChanged = 0;  // set by every resize and the view's first update
  int clientWidth = 0;
  std::string projectPath;
  int panelModel = 0;
  int panelDisplay = 0;
  std::string defaultFontName = "宋体";
  std::int32_t defaultFrontColor = 255;
  std::int32_t defaultBackColor = 0xFFFFFF;
  int stateSimulation = 0;  // 1 while the part-state preview is on
  int closeRequest = kCloseNone;
  std::array<std::string, kPartPropertySlots> PartPropertyImage;
  int pageCursor = 0;
  int linkCursor = 0;  // 0 COM1, 1 COM2
  int transferBusy = 0;
  int compileFinished = 0;
  int progressTotal = 0;
  std::intptr_t compileThread = -1;
  int settingsModified = 0;

  // Gives the members their first values again, except the project format version, the
  // project path, the version stamp, the lock text, the property image, the page and link
  // cursors, the compile-finished flag and the compile thread.
  void ResetProjectState();

  void SetView(FrameView* view) { view_ = view; }
  FrameView* View() const { return view_; }
  // The start-up error that ended OnCreate (its message was shown), 0 when none did.
  int StartupError() const { return startupError_; }
  bool IsProjectOpen() const { return frameState == kFrameProjectOpen; }
  // The update rule of commands that need an open project.
  std::function<void(kv::ui::CommandState&)> ProjectOpenRule();

  // Fills FontNameList with the installed font families (at most kMaxFontNames).
  void EnumerateFonts();
  void ShowAboutBox();

 protected:
  int OnCreate() override;
  bool OnClose() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;

 private:
  int Fail(int startupError);
  void AddShellCommands();

  FrameView* view_ = nullptr;
  int startupError_ = 0;
};

// The frame, once its creation finished; the frame whose creation runs.
extern CMainFrame* g_pMainFrame;
extern CMainFrame* g_pActiveFrame;

}  // namespace kv
