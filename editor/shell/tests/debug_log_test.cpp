// The debug log in a program folder of its own: its folder made on the first entry, entries
// joined by CR LF, the length cut, and entries from several threads kept whole.
#include "editor/shell/debug_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Writes entries to a debug log in a temporary program folder and checks the exact bytes of the
// file. An entry is a stamp and a tab followed by the text, and CR LF stands between entries, not
// after the last. The fixture redirects the process-wide program folder and clears it again, so
// each test starts without a log.
class DebugLog : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirForTesting(dir_.path().string()); }
  void TearDown() override { SetProgramDirForTesting(""); }
  std::string Log() const { return test::ReadFile(dir_.path() / "Log" / "debug.log"); }

  test::TempDir dir_{"kv_debug_log"};
};

// Matches exactly 20 characters: 10 of date, a space, 8 of time and the tab.
const std::regex kStamp("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t");

TEST_F(DebugLog, EntriesAreJoinedByLineBreaks) {
  EXPECT_EQ(WriteDebugLog("Init Device success."), 1);
  std::string log = Log();
  EXPECT_TRUE(std::regex_match(log.substr(0, 20), kStamp)) << log;
  EXPECT_EQ(log.substr(20), "Init Device success.");
  WriteDebugLogText("[2] buff null.");
  log = Log();
  ASSERT_EQ(log.size(), 20 + 20 + 2 + 20 + 14);
  EXPECT_EQ(log.substr(40, 2), "\r\n");
  EXPECT_TRUE(std::regex_match(log.substr(42, 20), kStamp));
  EXPECT_EQ(log.substr(62), "[2] buff null.");
  // A null text still makes an entry: a line break and a bare stamp, 22 bytes more.
  WriteDebugLogText(nullptr);
  EXPECT_EQ(Log().size(), log.size() + 2 + 20);
}

TEST_F(DebugLog, LongTextIsCut) {
  EXPECT_EQ(WriteDebugLog(std::string(2000, 'x')), 1);
  // The limit covers the whole entry, stamp included, not just the text.
  EXPECT_EQ(Log().size(), kDebugLogEntryLimit);
}

TEST_F(DebugLog, UnwritableFolder) {
  test::WriteFile(dir_.path() / "Log", "a file where the folder should be");
  EXPECT_EQ(WriteDebugLog("lost"), 0);
}

TEST_F(DebugLog, EntriesOfSeveralThreadsStayWhole) {
  constexpr int kThreads = 4, kEntries = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEntries; ++i)
        EXPECT_EQ(WriteDebugLog("thread " + std::to_string(t) + " entry " + std::to_string(i)), 1);
    });
  // The log is read only after every writer has finished.
  for (auto& t : threads) t.join();
  const std::string log = Log();
  std::vector<std::string> entries;
  for (size_t start = 0;;) {
    const size_t end = log.find("\r\n", start);
    // For the last entry end is npos, and substr then takes the rest of the log.
    entries.push_back(log.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  ASSERT_EQ(entries.size(), size_t(kThreads * kEntries));
  const std::regex entry("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\tthread \\d entry \\d+");
  // The whole entry must match, so two entries mixed together would fail here even if the count
  // came out right.
  for (const std::string& e : entries) EXPECT_TRUE(std::regex_match(e, entry)) << e;
}

}  // namespace
}  // namespace kv
