// The view's 下载 menu and tool bar 584 "调试": compile (33024), compile and download
// (33106), offline simulation (33025), online simulation (33119), USB download (32814),
// and the macro search (33162) and manager (33164). The compile runs through the compiler's commands on the
// open project; its events reach the output pane, the simulator launcher and the download
// dialog 272, which runs from the view's message 7025 on the frame's USB object.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "compiler/compile_commands.h"
#include "view/simulator_launcher.h"

namespace kv::transfer {
class UsbHost;
}

namespace kv {

class CSmView;

inline constexpr int kCmdCompile = 33024;            // " 编译(&C)"
inline constexpr int kCmdCompileAndDownload = 33106; // " 编译下载(A)"
inline constexpr int kCmdSimulate = 33025;           // " 离线模拟(&M)"
inline constexpr int kCmdOnlineSimulate = 33119;     // " 在线模拟"
inline constexpr int kCmdUsbDownload = 32814;        // " USB下载(&D)"
inline constexpr int kCmdMacroSearch = 33162;        // "宏指令查找"
inline constexpr int kCmdMacroManager = 33164;       // "宏指令管理器"
inline constexpr int kCmdMacroEditor = 33131;        // "宏指令编辑器"
inline constexpr int kCmdGlobalMacros = 33155;       // "全局宏"
inline constexpr int kCmdInitMacros = 33156;         // "初始化宏"
inline constexpr int kToolBarDebug = 584;            // "调试"

// Messages of the view.
inline constexpr int kMsgRunDownloadDialog = 7025;
inline constexpr int kMsgSimulatorMessage = 7026;  // text: a message of the simulator launcher

inline constexpr const char* kNotCompiledText = "数据未编译，请单击菜单栏/下载/编译";
inline constexpr const char* kFeatureNotOpenText = "功能暂未开放！";

class ViewCompileCommands : public compiler::CompileEventSink {
 public:
  explicit ViewCompileCommands(CSmView& view);
  ~ViewCompileCommands() override;

  // Declares the commands, their menu and tool bar, and the view's messages.
  void AddCommands();

  void Compile();
  void CompileAndDownload();
  void Simulate();
  void OnlineSimulate();
  // The archive of this run, the start-screen rule, then message 7025 to the view.
  void UsbDownload();
  // Message 7025: dialog 272 on the frame's USB object.
  void RunDownloadDialog();
  void StartSimulatorThread();
  // The find-macro dialog 299; its OK lists the uses of the macros of that name in the
  // output pane ("位置: …" lines lead to their parts).
  void OnMacroSearch();
  void OnMacroManager();
  // The macro manager 593; the view follows its changes of the compiled macros.
  void OnMacroEditor();
  // The global macros 288 and the initialisation macros 631; their OK marks the project
  // modified.
  void OnGlobalMacros();
  void OnInitMacros();

  compiler::CompileCommands& Commands() { return commands_; }
  SimulatorLauncher& Launcher() { return launcher_; }
  // The frame's one USB object (made when the frame lacks it).
  transfer::UsbHost& Usb();
  // The program folder the simulator is started from; the editor's by default.
  void SetProgramDirForTesting(std::string dir) { programDir_ = std::move(dir); }
  // Runs on the compile worker each time the macro check looks for a cancel: a test holds
  // the worker there while the user cancels.
  void SetMacroCheckHookForTesting(std::function<void()> hook) { macroCheckHook_ = std::move(hook); }

  // --- CompileEventSink ---
  void ClearOutput() override;
  void OutputLine(const std::string& line) override;
  void ShowOutputPane() override;
  void CurrentPage(int screen) override;
  void StartSimulator() override { StartSimulatorThread(); }
  void StartDownload() override { UsbDownload(); }
  void Finished(bool succeeded) override;

 private:
  // The open project as the compile takes it.
  void FillProject();
  bool StartScreenIsWindow() const;
  std::string ArchivePath() const;

  CSmView& view_;
  compiler::CompileCommands commands_{*this};
  SimulatorLauncher launcher_;
  compiler::CompileProject project_;
  std::string programDir_;
  bool lastSucceeded_ = false;  // the last compile of this run succeeded
  std::atomic<bool> macroCheckCancelled_{false};  // set by the worker's macro check
  std::function<void()> macroCheckHook_;
};

}  // namespace kv
