// The launch of the simulator QVHMI on the compiled archive: the program beside the
// editor is "Monitor_<width>_<height>" after the page size, started with an argument
// vector (the archive, "-off", the panel model, the display mode, width and height) in the
// program folder. One simulator runs at a time; a launcher thread waits for its end.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kv {

inline constexpr const char* kSimulatorRunningText = "当前模拟器已经在运行，请关闭后重试！";
inline constexpr const char* kNotCompiledForSimulatorText = "请先点击编译工程，再启动仿真模拟器！";

struct SimulatorLaunch {
  std::string programDir;
  std::string archivePath;
  std::string archivePassword;
  bool online = false;  // "-on"; the editor always starts "-off"
  int panelModel = 0;
  int displayMode = 0;
  int width = 0;   // the page size in pixels (the stored size less one)
  int height = 0;
};

// "<program folder>/Monitor_<w>_<h>".
std::string SimulatorProgram(const SimulatorLaunch& launch);
// The arguments after the program's own name.
std::vector<std::string> SimulatorArguments(const SimulatorLaunch& launch);
// True when the archive opens with the password and its entries read back whole.
bool ArchiveReadable(const std::string& path, const std::string& password);

class SimulatorLauncher {
 public:
  // `message` gets the launcher's messages, from the launcher thread, after the launcher
  // has gone idle again (so that the user may retry at once).
  explicit SimulatorLauncher(std::function<void(const std::string&)> message) : message_(std::move(message)) {}
  ~SimulatorLauncher();  // waits for the launcher, which waits for the simulator
  SimulatorLauncher(const SimulatorLauncher&) = delete;
  SimulatorLauncher& operator=(const SimulatorLauncher&) = delete;

  // False, with the running message, while a launcher runs.
  bool Start(SimulatorLaunch launch);
  // From the start until the simulator has ended or a step failed.
  bool Running() const { return running_.load(); }
  // Waits for the launcher's end (tests; the simulator must end by itself).
  void Join();

 private:
  void Run(SimulatorLaunch launch);

  std::function<void(const std::string&)> message_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace kv
