// Answering a simulator's touch script from a test: the script line "await <ms> <file>"
// holds the script until the file exists. A ScriptAnswer writes the file once a condition
// of the test holds (a frame shows the screen, a peer answered the link's reads), so the
// script goes on when the panel is there, however slow the machine, not after a guessed
// time. The headless QVHMI writes every new frame as "frame.png" in its frames folder
// (QVHMI_FRAMES); FrameShows makes a condition of it. Header only; needs Qt Gui
// ("tests/support/script_answer.h").
#pragma once
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/test_files.h"

namespace kv::test {

class ScriptAnswer {
 public:
  // The script line that waits for `file`; the bound (two minutes) is only for a
  // condition that never comes, which the test's own checks then report.
  static std::string AwaitLine(const std::filesystem::path& file) { return "await 120000 " + file.string() + "\n"; }

  // Looks at `met` every 50 ms on a thread of its own and writes `file` once it holds.
  ScriptAnswer(const std::filesystem::path& file, std::function<bool()> met)
      : file_(file), met_(std::move(met)), thread_([this] { Watch(); }) {}
  ~ScriptAnswer() {
    stop_ = true;
    thread_.join();
  }
  ScriptAnswer(const ScriptAnswer&) = delete;
  ScriptAnswer& operator=(const ScriptAnswer&) = delete;

 private:
  void Watch() {
    while (!stop_) {
      if (met_()) {
        WriteFile(file_, "");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  const std::filesystem::path file_;
  const std::function<bool()> met_;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts once the rest is there
};

// A ScriptAnswer's condition: the frame the program last wrote into `frames` passes `shown`.
inline std::function<bool()> FrameShows(const std::filesystem::path& frames, std::function<bool(const QImage&)> shown) {
  return [frame = QString::fromStdString((frames / "frame.png").string()), shown = std::move(shown)] {
    const QImage image(frame);  // null while the program writes it
    return !image.isNull() && shown(image);
  };
}

}  // namespace kv::test
