// The simulator program's start: command line, refusals, window or headless run, touch
// script (see host_app.h).
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/file_io.h"
#include "common/format.h"
#include "platform/dialog_service.h"
#include "platform/font_faces.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/host_services.h"
#include "platform/ui/qt_language.h"
#include "simulator/host/host_app.h"
#include "simulator/host/host_sound_alsa.h"
#include "simulator/host/host_window.h"

#ifndef QVHMI_FALLBACK_ARCHIVE
#define QVHMI_FALLBACK_ARCHIVE ""
#endif

namespace {

// A touch script is a few hundred lines; anything near this is not one.
constexpr size_t kTouchScriptLimit = size_t(16) << 20;

// Message boxes of the simulator: Qt boxes on a display, the error stream headless.
class HostDialogs : public kv::DialogService {
 public:
  kv::DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override {
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    if (host_headless()) return kv::MessageBoxDefault(flags);
    QMessageBox::information(nullptr, QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                             QString::fromUtf8(text.data(), qsizetype(text.size())));
    return kv::DialogButton::Ok;
  }
  kv::FileDialogResult FileDialog(const kv::FileDialogRequest&) override { return {}; }
};

void show_refusal(int number) {
  kv::Dialogs().MessageBox(host_refusal_text(number), "提示", kv::mb::kOk | kv::mb::kIconInformation);
}

// Plays the touch script one step after another on the user-interface thread.
struct ScriptRunner {
  QvhmiWindow* window;
  std::vector<host_touch_step> steps;
  size_t next_step = 0;
  std::string frames;
  int press_held_ms = 0;
  static constexpr int kPressHoldLimitMs = 5000;

  // Looks for `path` every 50 ms, at most `ms` long, then goes on with the script.
  void await(const std::string& path, int ms) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ms <= 0) {
      if (!std::filesystem::exists(path, ec))
        std::fprintf(stderr, "QVHMI script: no %s came\n", kv::EscapeControlBytes(path).c_str());
      QTimer::singleShot(0, [this] { next(); });
      return;
    }
    QTimer::singleShot(std::min(ms, 50), [this, path, ms] { await(path, ms - std::min(ms, 50)); });
  }

  void next() {
    while (next_step < steps.size()) {
      const host_touch_step& step = steps[next_step++];
      switch (step.op) {
        case host_touch_wait:
          QTimer::singleShot(step.a, [this] { next(); });
          return;
        case host_touch_press:
          // A press while the panel has not yet taken the last release would be taken as
          // that release and lost: it waits for the release to be taken (bounded, for a
          // release that no press went before).
          if (touch_up_latch != 0 && press_held_ms < kPressHoldLimitMs) {
            press_held_ms += 10;
            --next_step;
            QTimer::singleShot(10, [this] { next(); });
            return;
          }
          press_held_ms = 0;
          window->press(step.a, step.b);
          break;
        case host_touch_move:
          window->move(step.a, step.b);
          break;
        case host_touch_release:
          window->release();
          break;
        case host_touch_png: {
          const std::string path = host_touch_png_path(step.word, frames);
          if (!host_write_png(window->compose(), path)) std::fprintf(stderr, "QVHMI: cannot write %s\n", path.c_str());
          break;
        }
        case host_touch_await:
          await(host_touch_png_path(step.word, frames), step.a);
          return;
        case host_touch_menu:
          window->command(step.a);
          if (step.a == host_cmd_exit) return;
          break;
        case host_touch_quit:
          next_step = steps.size();
          break;
        case host_touch_unknown:
          std::fprintf(stderr, "QVHMI script: unknown command \"%s\"\n", kv::EscapeControlBytes(step.word).c_str());
          break;
      }
    }
    window->shut_down();
    QApplication::quit();
  }
};

// QVHMI_CLOCK="YYYY-MM-DD HH:MM:SS" starts the panel clock at that local time rather than
// at the PC's (a run that must show a known clock); 0, the PC's clock, without it or for
// a text of another form, which is said on the error stream.
std::time_t panel_clock_start() {
  const char* text = std::getenv("QVHMI_CLOCK");
  if (text == nullptr || *text == '\0') return 0;
  std::tm at{};
  std::istringstream in(text);
  in >> std::get_time(&at, "%Y-%m-%d %H:%M:%S");
  at.tm_isdst = -1;
  const std::time_t start = in.fail() || in.peek() != std::char_traits<char>::eof() ? std::time_t(-1) : std::mktime(&at);
  if (start > 0) return start;
  std::fprintf(stderr, "QVHMI: QVHMI_CLOCK is no time of the form YYYY-MM-DD HH:MM:SS: %s\n",
               kv::EscapeControlBytes(text).c_str());
  return 0;
}

}  // namespace

int host_run(int argc, char** argv) {
  const bool headless = host_headless();
  if (host_display_missing()) {
    // Qt would abort here; say what is missing and how to run without it.
    std::fprintf(stderr,
                 "QVHMI: no display to show the panel window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                 "Run it without a window with QVHMI_HEADLESS=1 (QVHMI_FRAMES=<folder> writes the frames, "
                 "QVHMI_SCRIPT=<file> plays touches).\n");
    return 1;
  }
  if (headless && std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Before Qt loads its font database: text is drawn with the faces the suite names.
  kv::UseSuiteFontConfiguration();
  QApplication app(argc, argv);
  kv::ui::LoadQtTranslation(app);
  HostDialogs dialogs;
  kv::SetDialogService(&dialogs);
  struct restore { ~restore() { kv::SetDialogService(nullptr); } } restore_dialogs;

  std::vector<std::string> args(argv, argv + argc);
  host_start_args start;
  if (int refusal = host_parse_command_line(args, QVHMI_FALLBACK_ARCHIVE, &start); refusal != 0) {
    show_refusal(refusal);
    return 1;
  }
  if (start.orientation != 0) {
    show_refusal(host_refuse_portrait);
    return 1;
  }

  if (host_panel_picture().isNull()) {
    show_refusal(host_refuse_no_picture);
    return 1;
  }

  rt_kernel_configure(rt_clock_real, panel_clock_start());
  // The beeper plays on ALSA's default device, or on the one QVHMI_SOUND_DEVICE names. A
  // headless run is silent unless that names one: tests and build machines do not beep.
  if (const char* sound = std::getenv("QVHMI_SOUND_DEVICE"); sound != nullptr && *sound != '\0') {
    host_sound_set_output(host_sound_alsa(sound));
  } else if (!headless) {
    host_sound_set_output(host_sound_alsa());
  }
  host_set_firmware_entry(firmware_main);
  QvhmiWindow window(start);
  if (!window.start_runtime()) std::fprintf(stderr, "QVHMI: no memory for the display; the firmware does not run\n");
  if (!headless) window.show();

  std::unique_ptr<ScriptRunner> script;
  if (const char* path = std::getenv("QVHMI_SCRIPT"); path != nullptr && *path != '\0') {
    // A FIFO, folder or device named here is refused before it is opened, never waited on.
    std::string text;
    if (const kv::FileStatus status = kv::ReadFileBounded(path, text, kTouchScriptLimit); status != kv::FileStatus::kOk) {
      std::fprintf(stderr, "QVHMI: cannot read the script %s: %s\n", kv::EscapeControlBytes(path).c_str(),
                   kv::FileStatusText(status));
      window.shut_down();
      return 1;
    }
    script = std::make_unique<ScriptRunner>();
    script->window = &window;
    if (const char* frames = std::getenv("QVHMI_FRAMES")) script->frames = frames;
    script->steps = host_parse_touch_script(text);
    QTimer::singleShot(0, [&] { script->next(); });
  }
  const int code = app.exec();
  window.shut_down();
  host_sound_stop();
  return code;
}

int main(int argc, char** argv) { return host_run(argc, argv); }
