// The simulator's serial device choice (see host_serial_choice.h).
#include "simulator/host/host_serial_choice.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/file_io.h"
#include "platform/ini_file.h"
#include "platform/program_dir.h"
#include "platform/settings.h"

namespace {

// Names of `folder` that start with `prefix` followed by a number, in number order.
std::vector<std::string> numbered_names(const std::filesystem::path& folder, const std::string& prefix) {
  // Sorting pairs by number first puts ttyUSB2 before ttyUSB10, which plain text order would
  // reverse.
  std::vector<std::pair<long, std::string>> found;
  // With the error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // The prefix "ttyS" also matches names such as ttySAC0; the digit test drops them. At most six
    // digits keeps strtol within the range of long.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 6)
      continue;
    found.emplace_back(std::strtol(digits.c_str(), nullptr, 10), name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [number, name] : found) names.push_back(std::move(name));
  return names;
}

// False when the kernel says no UART stands behind a ttyS device.
bool uart_present(const std::filesystem::path& tty_class_root, const std::string& name) {
  std::string type;
  // An unreadable type file counts as present, so a device is hidden only when its type was read
  // and parses as 0.
  if (kv::ReadFileBounded((tty_class_root / name / "type").string(), type, 8192) != kv::FileStatus::kOk) return true;
  return std::strtol(type.c_str(), nullptr, 10) != 0;
}

}  // namespace

std::vector<std::string> host_serial_device_list(const std::string& dev_root, const std::string& tty_class_root) {
  const std::filesystem::path dev(dev_root);
  std::vector<std::string> devices;
  std::vector<std::string> by_id;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dev / "serial" / "by-id", ec))
    by_id.push_back(entry.path().string());
  // Directory iteration has no defined order, so the links are sorted as text to keep the list
  // stable.
  std::sort(by_id.begin(), by_id.end());
  devices = by_id;
  for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (const std::string& name : numbered_names(dev, prefix)) {
      // Only ttyS names are checked for a UART. An adapter with a by-id link is listed again under
      // its ttyUSB or ttyACM name, as links are not resolved.
      if (std::string(prefix) == "ttyS" && !uart_present(tty_class_root, name)) continue;
      devices.push_back((dev / name).string());
    }
  }
  return devices;
}

// Judges only the form of the path. Whether the device exists is not checked, so the path of an
// unplugged adapter passes.
std::string host_serial_path_refusal(const std::string& path) {
  if (path.empty()) return "没有输入设备路径";
  if (path.front() != '/') return "设备路径须以 / 开头: " + path;
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
  // count as control characters.
  if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return "设备路径中有控制字符";
  return "";
}

bool host_serial_choose(const std::string& path) {
  if (!host_serial_path_refusal(path).empty()) return false;
  // The switch comes before the write, so a failed write still leaves the link on the new device.
  host_serial_switch_device(path);
  return kv::IniWrite(kv::SettingsPath(), kv::kSimulatorSection, kv::kSimulatorSerialDeviceKey, path);
}

std::string host_serial_problem_message(const host_serial_problem& problem) {
  // The text, not the error number, decides whether there is a problem; errors without a hint
  // below show the text alone.
  if (problem.text.empty()) return "";
  std::string message = "串口打不开，PLC 通讯停止: " + problem.text;
  if (problem.error == EINVAL) {
    message += "\n设备不接受这组通讯参数（波特率、数据位、校验、停止位）: 请在工程的连接设置中改用设备支持的参数，或选择另一个串口设备";
  } else if (problem.error == EACCES || problem.error == EPERM) {
    message += "\n没有访问权限: 请把用户加入 dialout 组（以 root 运行驱动安装程序 " +
               (std::filesystem::path(kv::ProgramDir()) / "USB" / "Faldrin").string() +
               " /s），注销并重新登录后生效";
  }
  return message;
}
