// Output lines from worker threads: every line arrives once, each thread's lines in their
// order, and the owner is told after every line.
#include "editor/shell/output_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace kv {
namespace {

// Checks a queue that threads append text to and an owner empties through a callback.
// Notifications are counted by a lambda given to SetNotify, drained lines are collected in a
// vector, and both are compared with what was appended. Only the two-worker test starts threads;
// the others append and drain on the test's own thread.
TEST(OutputQueue, DrainsInOrderPastAHundredLines) {
  OutputQueue queue;
  int told = 0;
  queue.SetNotify([&told] { ++told; });
  for (int i = 0; i < 250; ++i) queue.Append("line " + std::to_string(i));
  EXPECT_EQ(queue.Count(), 250u);
  EXPECT_EQ(told, 250);
  std::vector<std::string> written;
  EXPECT_EQ(queue.Drain([&written](const std::string& line) { written.push_back(line); }), 250u);
  ASSERT_EQ(written.size(), 250u);
  EXPECT_EQ(written.front(), "line 0");
  EXPECT_EQ(written.back(), "line 249");
  EXPECT_EQ(queue.Count(), 0u);
  // The failing callback proves that draining an empty queue returns 0 without calling out.
  EXPECT_EQ(queue.Drain([](const std::string&) { FAIL(); }), 0u);
}

TEST(OutputQueue, LinesAppendedWhileDrainingAreTakenToo) {
  OutputQueue queue;
  queue.Append("a");
  std::vector<std::string> written;
  queue.Drain([&](const std::string& line) {
    written.push_back(line);
    // Append runs inside Drain's callback, so Drain must not hold a lock that Append needs while
    // it calls out.
    if (line == "a") queue.Append("b");
  });
  EXPECT_EQ(written, (std::vector<std::string>{"a", "b"}));
}

TEST(OutputQueue, TwoThreadsAppendingAtOnceWhileTheOwnerDrains) {
  OutputQueue queue;
  std::atomic<int> told{0};
  queue.SetNotify([&told] { ++told; });
  constexpr int kLines = 2000;
  std::atomic<bool> done{false};
  std::vector<std::string> written;
  std::thread owner([&] {
    while (!done.load()) queue.Drain([&](const std::string& line) { written.push_back(line); });
  });
  std::vector<std::thread> workers;
  for (char who : {'a', 'b'}) {
    workers.emplace_back([&queue, who] {
      for (int i = 0; i < kLines; ++i) queue.Append(std::string(1, who) + std::to_string(i));
    });
  }
  for (auto& w : workers) w.join();
  done = true;
  owner.join();
  // The owner can see `done` before it takes the last lines, so the rest is drained here, after
  // the join, when `written` has one user.
  queue.Drain([&](const std::string& line) { written.push_back(line); });

  ASSERT_EQ(written.size(), size_t(2 * kLines));
  EXPECT_EQ(told.load(), 2 * kLines);
  std::map<char, int> next;
  for (const std::string& line : written) {
    // A new key starts at 0, so a0, b0, a1 passes and leaves a at 2 and b at 1.
    EXPECT_EQ(std::stoi(line.substr(1)), next[line[0]]) << line;
    ++next[line[0]];
  }
}

TEST(OutputQueue, WithoutANotificationLinesStillQueue) {
  OutputQueue queue;
  queue.SetNotify([] { FAIL(); });
  queue.SetNotify({});
  queue.Append("x");
  EXPECT_EQ(queue.Count(), 1u);
}

}  // namespace
}  // namespace kv
