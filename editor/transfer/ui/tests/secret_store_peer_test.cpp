// The desktop's secret store against a real Secret Service: a D-Bus session of the test's
// own with gnome-keyring-daemon, its login keyring unlocked with a test password. The
// batch login password goes in, comes back, is replaced and cleared; the settings file
// never holds it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <string>

#include "tests/support/test_files.h"
#include "transfer/ui/batch_publish.h"
#include "transfer/ui/secret_store.h"

namespace kv::transfer {
namespace {

// One bus for the suite: the process keeps its first session bus connection.
class SecretServicePeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = new kv::test::TempDir("kv_secret_home");
    // The bus prints its address and pid; the keyring quits when its bus goes.
    const std::string bus = kv::test::RunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    const size_t line = bus.find('\n');
    ASSERT_NE(line, std::string::npos) << "dbus-daemon did not start: " << bus;
    const std::string address = bus.substr(0, line);
    busPid_ = std::atoi(bus.c_str() + line + 1);
    ASSERT_GT(busPid_, 0) << bus;
    const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + address + "' XDG_RUNTIME_DIR='" + (*home / "run") +
                            "' XDG_DATA_HOME='" + (*home / "data") + "' HOME='" + home->path().string() + "' ";
    kv::test::RunCommand("mkdir -m 700 -p '" + (*home / "run") + "' '" + (*home / "data") + "'");
    int status = -1;
    kv::test::RunCommand("printf kv-test | " + env + "timeout 30 gnome-keyring-daemon --unlock --components=secrets",
                         &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "gnome-keyring-daemon did not start";
    // Bounded wait until the service owns its name on the bus.
    const std::string owned = kv::test::RunCommand(
        env + "timeout 30 sh -c 'until dbus-send --session --print-reply --dest=org.freedesktop.DBus "
              "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
              "| grep -q \"boolean true\"; do sleep 0.1; done; echo owned'");
    ASSERT_EQ(owned, "owned\n") << "no Secret Service on the test's bus";
    // The service's process, from the bus that started it.
    const std::string pid = kv::test::RunCommand(
        env + "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
              "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets");
    const size_t number = pid.find("uint32 ");
    ASSERT_NE(number, std::string::npos) << pid;
    servicePid_ = std::atoi(pid.c_str() + number + 7);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (servicePid_ > 0) kill(servicePid_, SIGCONT);
    if (busPid_ > 0) kill(busPid_, SIGTERM);
    delete home;
    home = nullptr;
  }
  void SetUp() override {
    if (servicePid_ <= 0) GTEST_FAIL() << "no Secret Service of the test's own";
  }

  static inline kv::test::TempDir* home = nullptr;
  static inline int busPid_ = -1;
  static inline int servicePid_ = -1;
};

TEST_F(SecretServicePeer, TheLoginPasswordGoesInComesBackAndIsCleared) {
  kv::test::TempDir dir("kv_secret_settings");
  const std::string file = dir / "config.dll";
  SecretStore& store = DesktopSecretStore();
  std::string problem = "unset";
  ASSERT_TRUE(WriteBatchSettings(file, {"线", "", true, false, "线上 pw"}, store, &problem));
  EXPECT_EQ(problem, "");
  BatchSettings read = ReadBatchSettings(file, store, &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(read.password, "线上 pw");
  EXPECT_EQ(kv::test::ReadFile(file).find("pw"), std::string::npos);

  ASSERT_TRUE(WriteBatchSettings(file, {"线", "", true, false, "second"}, store, &problem));
  EXPECT_EQ(ReadBatchSettings(file, store).password, "second") << "replaced, not added";

  ASSERT_TRUE(WriteBatchSettings(file, {"线", "", true, false, ""}, store, &problem));
  std::string secret, why;
  EXPECT_EQ(store.Lookup(BatchPasswordKey(file), &secret, &why), SecretStatus::NotFound) << why;
}

// A service that stops answering: the call gives up at its time-out, the password is not
// remembered and the reason says so; nothing hangs.
TEST_F(SecretServicePeer, AServiceThatDoesNotAnswerIsGivenUp) {
  kv::test::TempDir dir("kv_secret_settings");
  const std::string file = dir / "config.dll";
  ASSERT_GT(servicePid_, 0);
  ASSERT_EQ(kill(servicePid_, SIGSTOP), 0);
  std::string problem;
  ASSERT_TRUE(WriteBatchSettings(file, {"线", "", true, false, "pw"}, DesktopSecretStore(), &problem));
  EXPECT_EQ(problem, "the secret store did not answer in time");
  kill(servicePid_, SIGCONT);
  EXPECT_EQ(kv::test::ReadFile(file).find("pw"), std::string::npos);
}

}  // namespace
}  // namespace kv::transfer
