// Touch scripts of the headless program tests: presses at LCD points and waits for what
// the frames show, met in the order the script asks for them. Header only; needs Qt Gui
// ("simulator/host/tests/touch_script.h").
#pragma once
#include <QImage>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd.h"
#include "simulator/host/host_window.h"
#include "tests/support/script_answer.h"
#include "tests/support/test_files.h"

// The colour (0xRRGGBB) a 24-bit panel colour (red in the low byte) shows as.
inline uint32_t shown_colour(uint32_t colour) { return rgb565_to_rgb888(colour_to_rgb565(colour)); }

// A numeric keypad is up: its frame's grey beside the keys.
inline bool keypad_shown(const QImage& f) {
  return (f.pixel(host_lcd_origin_x + 48, host_lcd_origin_y + 150) & 0xFFFFFF) == shown_colour(0xC3C3C3);
}

// What a headless run waits for: the script line "await" of `file` goes on once a frame
// passes `met`; with `ready`, only a frame read after `ready` held counts.
struct FrameAwait {
  FrameAwait(std::string file_name, std::function<bool(const QImage&)> shown, std::function<bool()> first = {})
      : file(std::move(file_name)), met(std::move(shown)), ready(std::move(first)) {}
  std::string file;
  std::function<bool(const QImage&)> met;
  std::function<bool()> ready;
};

// The answers of `awaits` for a run whose frames are written into `frames`.
inline std::vector<std::unique_ptr<kv::test::ScriptAnswer>> frame_answers(const std::filesystem::path& frames,
                                                                         const std::vector<FrameAwait>& awaits) {
  std::vector<std::unique_ptr<kv::test::ScriptAnswer>> answers;
  for (const FrameAwait& a : awaits) {
    auto shows = kv::test::FrameShows(frames, a.met);
    answers.push_back(std::make_unique<kv::test::ScriptAnswer>(
        frames / a.file, [ready = a.ready, shows] { return (!ready || ready()) && shows(); }));
  }
  return answers;
}

// Script lines that touch the panel and wait for what it shows, each wait met only after
// the one before it, so a picture shown twice (the menu, a screen after a restart) is
// awaited where the script stands. Keys of a keypad or keyboard are pressed, held until
// the frame shows them pressed, released and waited for until drawn released, so every
// key counts however slow the machine (a press while a key is still drawn pressed is
// dropped); a last key that closes the keypad is held 300 ms and followed by 500 ms. The
// waits go into `awaits`. Key codes: the digits, '.', '-', b BS, c CLR, z 00, e ESC, n ENTER.
class TouchScript {
 public:
  explicit TouchScript(const kv::test::TempDir& dir) : dir_(dir), met_(std::make_shared<std::atomic<int>>(0)) {}

  // The script line that waits until `shown` holds, after every wait before it: only a
  // frame read once the wait before was met counts (an older one may still show what the
  // next step waits for, a key drawn released before it was pressed).
  std::string await(const std::string& name, std::function<bool(const QImage&)> shown) {
    const int order = count_++;
    auto met = met_;
    awaits.push_back({name,
                      [=](const QImage& f) {
                        if (!shown(f)) return false;
                        met->store(order + 1);
                        return true;
                      },
                      [=] { return met->load() == order; }});
    return kv::test::ScriptAnswer::AwaitLine(dir_ / name);
  }

  // A tap at an LCD point that is not a key (a part, a button of a built-in screen),
  // then the wait until `shown` holds.
  std::string open(int x, int y, std::function<bool(const QImage&)> shown) {
    // Held past the part's key click (210 ms).
    return press(x, y) + "wait 300\nrelease\nwait 400\n" + await("open" + std::to_string(count_), std::move(shown));
  }

  // A press at an LCD point held until `shown` holds, then the release.
  std::string hold(int x, int y, std::function<bool(const QImage&)> shown) {
    return press(x, y) + await("hold" + std::to_string(count_), std::move(shown)) + "release\n";
  }

  // A grid of keys: the key codes by index, columns, the first cell and the cell size.
  struct Grid {
    std::string keys;
    int columns, x0, y0, width, height;
  };
  static const Grid& decimal_keypad() {
    static const Grid g{"12345b67890cz.-enn", 6, 55, 81, 60, 58};
    return g;
  }
  // The upper-case page of the keyboard; \x05 is ENTER.
  static const Grid& upper_keyboard() {
    static const Grid g{"ABCDEFG\x01HIJKLMN\x02OPQRST\x03\x04UVWXYZ\x05\x05", 8, 19, 86, 54, 43};
    return g;
  }

  std::string keys(const std::string& codes, bool last_closes = false, const Grid& grid = decimal_keypad()) {
    std::string script;
    for (size_t k = 0; k < codes.size(); ++k) {
      const int i = int(grid.keys.find(codes[k]));
      const int x = grid.x0 + grid.width * (i % grid.columns), y = grid.y0 + grid.height * (i / grid.columns);
      const int cx = x + grid.width / 2, cy = y + grid.height / 2;
      auto face = [x, y](const QImage& f) {
        return f.pixel(host_lcd_origin_x + x + 8, host_lcd_origin_y + y + 8) & 0xFFFFFF;
      };
      const uint32_t pressed = shown_colour(0x808000), normal = shown_colour(0xFFFF00);
      if (last_closes && k + 1 == codes.size()) {
        // ENTER taken or ESC: the keypad goes without showing the key.
        script += press(cx, cy) + "wait 300\nrelease\nwait 500\n";
        break;
      }
      const std::string key = "key" + std::to_string(count_);
      script += press(cx, cy) + await(key + "down", [=](const QImage& f) { return face(f) == pressed; }) + "release\n";
      script += await(key + "up", [=](const QImage& f) { return face(f) == normal; });
    }
    return script;
  }

  std::vector<FrameAwait> awaits;

 private:
  static std::string press(int x, int y) {
    return "press " + std::to_string(host_lcd_origin_x + x) + " " + std::to_string(host_lcd_origin_y + y) + "\n";
  }
  const kv::test::TempDir& dir_;
  std::shared_ptr<std::atomic<int>> met_;  // how many of the waits were met
  int count_ = 0;
};
