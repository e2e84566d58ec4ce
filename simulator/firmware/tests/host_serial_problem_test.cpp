// Why the online link's device cannot be used, as the window shows it: every bad kind of
// path fails at once with the system's reason, and a device that opens clears it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "simulator/firmware/host_serial.h"
#include "tests/support/test_files.h"

namespace {

TEST(HostSerialProblem, ADeviceThatCannotBeUsedIsNamedWithTheSystemsReason) {
  kv::test::TempDir dir("qvhmi_serial_problem");
  std::filesystem::create_directory(dir.path() / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  kv::test::WriteFile(dir.path() / "plain", "x");
  struct Case {
    const char* name;
    std::string path;
    int error;
    const char* reason;
  } cases[] = {
      {"a folder", dir / "folder", EISDIR, "cannot open the serial device"},
      {"a FIFO", dir / "fifo", ENOTTY, "not a serial device"},
      {"a regular file", dir / "plain", ENOTTY, "not a serial device"},
      {"a missing file", dir / "missing", ENOENT, "cannot open the serial device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_serial_set_device(c.path);
    const uint32_t changes = host_serial_problem_changes();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host_serial_open(), 0);
    ::testing::internal::GetCapturedStderr();
    const host_serial_problem p = host_serial_last_problem();
    EXPECT_EQ(host_serial_problem_changes(), changes + 1);
    EXPECT_EQ(p.device, c.path);
    EXPECT_EQ(p.error, c.error);
    EXPECT_EQ(p.text, std::string(c.reason) + " (" + c.path + "): " + std::strerror(c.error));
  }

  // A terminal opens, and the problem is gone.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  host_serial_set_device(ptsname(master));
  EXPECT_EQ(host_serial_open(), 1);
  EXPECT_EQ(host_serial_last_problem().text, "");
  EXPECT_EQ(host_serial_last_problem().device, "");

  // Switched to a bad device, the link is reopened on it at once.
  host_serial_switch_device(dir / "folder");
  host_serial_wait_idle();
  EXPECT_EQ(serial_link_is_open(), 0);
  EXPECT_EQ(host_serial_last_problem().device, dir / "folder");
  serial_link_close();
  close(master);
  host_serial_set_device("");
}

}  // namespace
