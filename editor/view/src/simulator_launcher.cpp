// The simulator's launch and the thread that waits for it.
#include "view/simulator_launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/format.h"
#include "common/zip_archive.h"
#include "platform/process.h"

namespace kv {

std::string SimulatorProgram(const SimulatorLaunch& launch) {
  return Format("%s/Monitor_%u_%u", launch.programDir.c_str(), unsigned(launch.width), unsigned(launch.height));
}

// The arguments are positional, so their order must match what the started program reads.
std::vector<std::string> SimulatorArguments(const SimulatorLaunch& launch) {
  return {launch.archivePath,           launch.online ? "-on" : "-off",   std::to_string(launch.panelModel),
          std::to_string(launch.displayMode), std::to_string(launch.width), std::to_string(launch.height)};
}

// Extracts every entry rather than only opening the archive, so a damaged entry is found before
// the launch. An archive with no entries counts as unreadable.
bool ArchiveReadable(const std::string& path, const std::string& password) {
  ZipReader zip;
  if (zip.OpenFile(path, password) != ZipError::Ok || zip.Entries().empty()) return false;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < zip.Entries().size(); ++i)
    if (zip.Extract(i, bytes) != ZipError::Ok) return false;
  return true;
}

// Blocks until a running simulator exits, because the thread uses this object and destroying a
// joinable std::thread ends the process.
SimulatorLauncher::~SimulatorLauncher() { Join(); }

void SimulatorLauncher::Join() {
  if (thread_.joinable()) thread_.join();
}

bool SimulatorLauncher::Start(SimulatorLaunch launch) {
  bool idle = false;
  // Test and set are one atomic step, so of two simultaneous calls only one goes on.
  if (!running_.compare_exchange_strong(idle, true)) {
    message_(kSimulatorRunningText);
    return false;
  }
  // Assigning to a std::thread that is still joinable would call std::terminate.
  Join();  // the launcher before has ended: only its thread object is left
  // True means only that the thread began; later failures arrive through message_, called on that
  // thread.
  thread_ = std::thread([this, launch = std::move(launch)] { Run(launch); });
  return true;
}

void SimulatorLauncher::Run(SimulatorLaunch launch) {
  auto fail = [this](const std::string& text) {
    running_ = false;
    message_(text);
  };
  if (!ArchiveReadable(launch.archivePath, launch.archivePassword)) return fail(kNotCompiledForSimulatorText);
  const std::string program = SimulatorProgram(launch);
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(Format("启动模拟器操作失败！\n\n错误代码: 文件丢失%s，请重新安装软件！", program.c_str()));
  if (::access(program.c_str(), X_OK) != 0) return fail(Format("启动模拟器操作失败！错误代码: %d", errno));
  Process process;
  std::string error;
  if (!process.Start(program, SimulatorArguments(launch), &error, launch.programDir))
    return fail(Format("启动模拟器操作失败！错误代码: %d", errno != 0 ? errno : -1));
  // Holds the thread, and so running_, until the simulator ends.
  process.Wait();
  running_ = false;
}

}  // namespace kv
