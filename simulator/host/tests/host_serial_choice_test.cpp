// The serial devices the window's menu offers, the paths it takes, the setting it stores
// and the text it shows for a device it cannot use.
#include "simulator/host/host_serial_choice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/program_dir.h"
#include "platform/settings.h"
#include "tests/support/test_files.h"

namespace {

TEST(HostSerialChoice, DevicesByIdComeFirstThenUsbAcmAndUartsInNumberOrder) {
  kv::test::TempDir dev("qvhmi_dev");
  kv::test::TempDir sys("qvhmi_sys");
  std::filesystem::create_directories(dev.path() / "serial" / "by-id");
  for (const char* name : {"usb-Vendor_B-if00-port0", "usb-Vendor_A-if00-port0"})
    kv::test::WriteFile(dev.path() / "serial" / "by-id" / name, "");
  for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyUSBx", "tty", "ttyS"})
    kv::test::WriteFile(dev.path() / name, "");
  // ttyS1 has no UART behind it; ttyS2 says nothing, so it is offered.
  for (auto [name, type] : {std::pair{"ttyS0", "4\n"}, {"ttyS1", "0\n"}}) {
    std::filesystem::create_directories(sys.path() / name);
    kv::test::WriteFile(sys.path() / name / "type", type);
  }
  const std::vector<std::string> expected = {
      dev / "serial/by-id/usb-Vendor_A-if00-port0", dev / "serial/by-id/usb-Vendor_B-if00-port0",
      dev / "ttyUSB2", dev / "ttyUSB10", dev / "ttyACM0", dev / "ttyS0", dev / "ttyS2"};
  EXPECT_EQ(host_serial_device_list(dev.path().string(), sys.path().string()), expected);
  EXPECT_TRUE(host_serial_device_list(dev / "missing", sys / "missing").empty());
}

TEST(HostSerialChoice, ATypedPathMustBeAnAbsoluteSingleLine) {
  struct Case {
    const char* name;
    std::string path;
    bool taken;
  } cases[] = {
      {"a device", "/dev/ttyUSB0", true},
      {"nothing", "", false},
      {"a relative path", "dev/ttyUSB0", false},
      {"a line break", "/dev/ttyUSB0\n[x]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(host_serial_path_refusal(c.path).empty(), c.taken) << c.name;
}

TEST(HostSerialChoice, TheChoiceIsStoredInTheSettings) {
  kv::test::TempDir dir("qvhmi_choice");
  kv::SetProgramDirForTesting(dir.path().string());
  ASSERT_TRUE(host_serial_choose(dir / "folder"));
  host_serial_wait_idle();
  EXPECT_EQ(kv::SimulatorSerialDevice(), dir / "folder");
  EXPECT_EQ(host_serial_device(), dir / "folder");
  EXPECT_FALSE(host_serial_choose("relative")) << "refused, nothing stored";
  EXPECT_EQ(kv::SimulatorSerialDevice(), dir / "folder");
  EXPECT_EQ(host_serial_device(), dir / "folder");

  // A settings file that cannot be written: the link still takes the device.
  kv::test::TempDir locked("qvhmi_choice_locked");
  std::filesystem::create_directory(locked.path() / "config.dll");
  kv::SetProgramDirForTesting(locked.path().string());
  EXPECT_FALSE(host_serial_choose(dir / "other"));
  host_serial_wait_idle();
  EXPECT_EQ(host_serial_device(), dir / "other");
  host_serial_set_device("");
  kv::SetProgramDirForTesting("");
}

TEST(HostSerialChoice, TheMessageGivesTheReasonAndForAMissingRightTheGroupAndTheInstaller) {
  EXPECT_EQ(host_serial_problem_message({}), "");
  const std::string folder = "cannot open the serial device (/tmp/x): Is a directory";
  EXPECT_EQ(host_serial_problem_message({"/tmp/x", folder, EISDIR}), "串口打不开，PLC 通讯停止: " + folder);
  for (int error : {EACCES, EPERM}) {
    const std::string text = host_serial_problem_message({"/dev/ttyUSB0", "cannot open (...): Permission denied", error});
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("dialout"), std::string::npos) << text;
    EXPECT_NE(text.find(kv::ProgramDir() + "/USB/Faldrin /s"), std::string::npos) << text;
  }
  // Settings the device refuses: what they are and where to change them.
  const std::string refused = "cannot apply the serial settings (/dev/ttyUSB0): Invalid argument";
  const std::string text = host_serial_problem_message({"/dev/ttyUSB0", refused, EINVAL});
  EXPECT_EQ(text.rfind("串口打不开，PLC 通讯停止: " + refused, 0), 0u) << text;
  EXPECT_NE(text.find("通讯参数"), std::string::npos) << text;
  EXPECT_NE(text.find("连接设置"), std::string::npos) << text;
}

}  // namespace
