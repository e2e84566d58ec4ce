// Helpers of the batch program's tests: entry bytes, compiled archives in memory, a fixed
// local time and a gate that holds a worker inside the emulated panel.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "common/zip_archive.h"

namespace kv::batch::test {

inline const std::string kTestPassword = "archive-secret";

inline std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 31 + (i >> 8));
  return v;
}

struct Entry {
  std::string name;  // ending in '/': a folder
  std::vector<uint8_t> data;
};

// A compiled archive as the editor writes it: fixed entry dates, every entry encrypted.
inline std::vector<uint8_t> Archive(const std::vector<Entry>& entries, const std::string& password = kTestPassword) {
  ZipWriter w;
  EXPECT_EQ(w.CreateInMemory(password), ZipError::Ok);
  w.UseFixedEntryDate();
  for (const Entry& e : entries) {
    if (e.name.ends_with('/'))
      EXPECT_EQ(w.AddDirectory(e.name.substr(0, e.name.size() - 1)), ZipError::Ok);
    else
      EXPECT_EQ(w.AddBuffer(e.name, e.data.data(), e.data.size()), ZipError::Ok);
  }
  EXPECT_EQ(w.Close(), ZipError::Ok);
  return w.TakeMemory();
}

// 2024-05-05 14:05:09, a Sunday.
inline std::tm Sunday() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 4;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_wday = 0;
  return t;
}

// Holds the thread that arrives until the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false, open = false;
  void Arrive() {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  void WaitReached() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return reached; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace kv::batch::test
