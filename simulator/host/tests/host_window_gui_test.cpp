// The simulator window and program: LCD mapping and composition, mouse as touch, the menu
// commands, and the program run headless with a touch script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/zip_archive.h"
#include "platform/rt_kernel.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/settings.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/tests/fixture/screen_project.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/host/host_serial_choice.h"
#include "simulator/host/host_window.h"
#include "simulator/host/tests/touch_script.h"
#include "tests/support/script_answer.h"
#include "tests/support/test_files.h"

namespace {

TEST(HostWindow, ClientPointsMapToTheLcd) {
  struct row { const char* name; int x, y; bool inside; int lx, ly; };
  const row rows[] = {
      {"first row below the top edge", 59, 73, true, 0, 1},
      {"top edge drags", 59, 72, false, 0, 0},
      {"bottom-right corner, inclusive", 539, 392, true, 480, 320},
      {"right of the LCD", 540, 100, false, 0, 0},
      {"left of the LCD", 58, 100, false, 0, 0},
      {"below the LCD", 100, 393, false, 0, 0},
  };
  for (const row& r : rows) {
    int lx = -1;
    int ly = -1;
    EXPECT_EQ(host_window_to_lcd(r.x, r.y, &lx, &ly), r.inside) << r.name;
    if (r.inside) {
      EXPECT_EQ(lx, r.lx) << r.name;
      EXPECT_EQ(ly, r.ly) << r.name;
    }
  }
}

std::atomic<int> boots{0};
std::atomic<int> saves{0};
std::atomic<int> saves_while_running{0};
void counting_firmware() {
  boots.fetch_add(1);
  OSInit();
  OSStart();
}
void counting_saver() {
  saves.fetch_add(1);
  if (rt_kernel_running()) saves_while_running.fetch_add(1);
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    host_set_program_folder(dir.path().string());
    rt_kernel_configure(rt_clock_virtual, 1767225600);
    host_set_firmware_entry(counting_firmware);
    host_set_retained_saver(counting_saver);
    boots = saves = saves_while_running = 0;
    kv::ZipWriter zip;
    ASSERT_EQ(zip.Create(dir / "Kestrun.hmi", kv::ArchivePassword()), kv::ZipError::Ok);
    ASSERT_EQ(zip.AddBuffer("Compile/systempara.dat", "sys", 3), kv::ZipError::Ok);
    ASSERT_EQ(zip.Close(), kv::ZipError::Ok);
    args.archive_path = dir / "Kestrun.hmi";
  }
  void TearDown() override {
    host_set_firmware_entry(nullptr);
    host_set_retained_saver(nullptr);
    host_set_program_folder("");
  }
  kv::test::TempDir dir{"qvhmi_window"};
  host_start_args args;
};

TEST_F(WindowRun, ComposesTheFrontBufferUprightAndTakesTouches) {
  QvhmiWindow window(args);
  ASSERT_TRUE(window.start_runtime());
  EXPECT_EQ(flash_file_count(), 1) << "the archive was loaded with the archive password";
  rt_kernel_run_until_idle();
  ASSERT_EQ(host_lcd_put_pixel(0, 0, 0xF800), 1);     // row index 0: bottom row
  ASSERT_EQ(host_lcd_put_pixel(479, 318, 0x07E0), 1);
  const QImage shown = window.compose();
  EXPECT_EQ(shown.size(), QSize(host_panel_width, host_panel_height));
  EXPECT_EQ(shown.pixel(59, 72 + 319) & 0xFFFFFF, 0xF80000u);
  EXPECT_EQ(shown.pixel(59 + 479, 72 + 1) & 0xFFFFFF, 0x00FC00u);
  EXPECT_EQ(shown.pixel(100, 100) & 0xFFFFFF, 0u);
  EXPECT_NE(shown.pixel(20, 20) & 0xFFFFFF, 0u) << "the bezel";

  touch_reset();
  window.press(59, 72);
  EXPECT_EQ(touch_down_latch, 0) << "the top edge is not the LCD";
  window.press(59, 73);
  EXPECT_EQ(touch_down_latch, 1);
  EXPECT_EQ(touch_press_point.x, 0);
  EXPECT_EQ(touch_press_point.y, 1);
  window.press(10, 10);  // outside: no new touch
  EXPECT_EQ(touch_press_point.y, 1);
  // The mouse moved with the button down: the point follows, off the LCD too, and no new
  // press is latched.
  auto drag = [&](double x, double y, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), window.mapToGlobal(QPointF(x, y)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
  };
  drag(159, 173, Qt::LeftButton);
  EXPECT_EQ(touch_press_point.x, 100);
  EXPECT_EQ(touch_press_point.y, 101);
  drag(9, 60, Qt::LeftButton);
  EXPECT_EQ(touch_press_point.x, -50);
  EXPECT_EQ(touch_press_point.y, -12);
  EXPECT_EQ(touch_down_latch, 1);
  drag(200, 200, Qt::NoButton);
  EXPECT_EQ(touch_press_point.x, -50) << "a move without the button is no drag";
  window.release();
  EXPECT_EQ(touch_up_latch, 1) << "a release outside the LCD still ends the touch";
  drag(200, 200, Qt::LeftButton);
  EXPECT_EQ(touch_press_point.x, -50) << "released: the point stays";
  window.shut_down();
  EXPECT_EQ(host_display_pixels(), nullptr);
  EXPECT_EQ(flash_file_count(), 0);
}

TEST_F(WindowRun, MenuCommandsRestartClearAndExit) {
  QvhmiWindow window(args);
  ASSERT_TRUE(window.start_runtime());
  rt_kernel_run_until_idle();
  ASSERT_EQ(boots.load(), 1);
  const uint8_t data[] = {1, 2, 3};
  ASSERT_EQ(flash_write("C:\\powerofflblw.dat", data, 3), 1);
  uint8_t retained[8];
  ASSERT_EQ(flash_read("C:\\powerofflblw.dat", retained, sizeof retained), 3u);  // now held in memory too
  std::filesystem::create_directories(dir.path() / "Flash" / "sub");
  kv::test::WriteFile(dir.path() / "Flash" / "sub" / "old.dat", "x");

  window.command(host_cmd_restart);
  rt_kernel_run_until_idle();
  EXPECT_EQ(boots.load(), 2);
  EXPECT_EQ(saves.load(), 1);
  EXPECT_EQ(saves_while_running.load(), 1) << "saved before the threads stop";

  window.command(host_cmd_clear_retained);
  rt_kernel_run_until_idle();
  EXPECT_EQ(boots.load(), 3);
  EXPECT_EQ(saves.load(), 1) << "clearing does not save first";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Flash" / "powerofflblw.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Flash" / "sub" / "old.dat"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Flash" / "sub")) << "folders stay";
  uint8_t back[8];
  EXPECT_EQ(flash_read("C:\\powerofflblw.dat", back, sizeof back), 0u) << "the retained copy in memory went too";
  EXPECT_EQ(flash_read("D:\\systempara.dat", back, sizeof back), 3u) << "the project is there again";

  window.command(host_cmd_exit);
  EXPECT_EQ(saves.load(), 2);
  EXPECT_EQ(saves_while_running.load(), 2);
  EXPECT_FALSE(rt_kernel_running());
}

// Clearing removes only what is inside the Flash folder: a link there (to a file, to a
// folder) is removed itself, and a Flash folder that is a link is left alone.
TEST_F(WindowRun, ClearRetainedNeverFollowsALink) {
  namespace fs = std::filesystem;
  struct Case { const char* name; std::function<void(const fs::path& flash, const fs::path& outside)> make; };
  const Case cases[] = {
      {"Flash folder is a link", [](const fs::path& flash, const fs::path& outside) {
         fs::remove_all(flash);
         fs::create_directory_symlink(outside, flash);
       }},
      {"link to a file", [](const fs::path& flash, const fs::path& outside) {
         fs::create_symlink(outside / "victim.dat", flash / "victim.dat");
       }},
      {"link to a folder", [](const fs::path& flash, const fs::path& outside) {
         fs::create_directory_symlink(outside, flash / "sub" / "deeper");
       }},
  };
  QvhmiWindow window(args);
  ASSERT_TRUE(window.start_runtime());
  rt_kernel_run_until_idle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path flash = dir.path() / "Flash", outside = dir.path() / "outside";
    fs::remove_all(flash);
    fs::remove_all(outside);
    fs::create_directories(flash / "sub");
    fs::create_directories(outside / "inner");
    kv::test::WriteFile(outside / "victim.dat", "keep");
    kv::test::WriteFile(outside / "inner" / "victim.dat", "keep");
    c.make(flash, outside);
    window.command(host_cmd_clear_retained);
    rt_kernel_run_until_idle();
    EXPECT_EQ(kv::test::ReadFile(outside / "victim.dat"), "keep");
    EXPECT_EQ(kv::test::ReadFile(outside / "inner" / "victim.dat"), "keep");
    if (!fs::is_symlink(flash)) {
      EXPECT_TRUE(fs::is_empty(flash / "sub"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(flash / "victim.dat")));
    }
  }
  window.command(host_cmd_exit);
}

// The right-click menu beside 重启HMI, 清除掉电 and 退出程序: the serial device in use,
// the machine's devices and a typed path, which is stored in the settings; the link
// reopens on it, and a device it cannot use is shown above the LCD with the reason.
TEST_F(WindowRun, TheMenuShowsTheSerialDeviceAndTakesATypedPath) {
  kv::SetProgramDirForTesting(dir.path().string());  // the settings file of this test
  kv::RecordingDialogService dialogs;
  host_serial_set_device(dir / "first");
  std::filesystem::create_directory(dir.path() / "folder");
  QvhmiWindow window(args);
  ASSERT_TRUE(window.start_runtime());
  rt_kernel_run_until_idle();
  window.show();
  const QImage before = window.compose();

  QStringList captions, offered;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QMenu* serial = nullptr;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) captions << a->text();
      if (a->menu() != nullptr) serial = a->menu();
    }
    ASSERT_NE(serial, nullptr);
    for (QAction* a : serial->actions())
      if (!a->isSeparator()) offered << a->text();
    QTimer::singleShot(0, [&] {
      auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(ask, nullptr);
      EXPECT_EQ(ask->textValue().toStdString(), dir / "first") << "it starts from the device in use";
      ask->setTextValue(QString::fromStdString(dir / "folder"));
      ask->accept();
    });
    serial->actions().last()->trigger();
    menu->close();
  });
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(20, 20), window.mapToGlobal(QPointF(20, 20)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &right);

  EXPECT_EQ(captions, (QStringList{"重启HMI", "清除掉电", QString::fromStdString("串口: " + (dir / "first")), "退出程序"}));
  QStringList machine;
  for (const std::string& device : host_serial_device_list()) machine << QString::fromStdString(device);
  EXPECT_EQ(offered, machine + QStringList{"输入设备路径..."});
  EXPECT_EQ(kv::SimulatorSerialDevice(), dir / "folder") << "stored in the settings";
  EXPECT_EQ(host_serial_device(), dir / "folder");

  // The reopening fails on a folder: the window says so, the LCD stays as it was.
  // Each turn runs the window's refresh once; bounded at a minute.
  for (int i = 0; i < 3000 && window.serial_message().empty(); ++i) {
    QEventLoop turn;
    QTimer::singleShot(20, &turn, &QEventLoop::quit);
    turn.exec();
  }
  EXPECT_EQ(window.serial_message(),
            "串口打不开，PLC 通讯停止: cannot open the serial device (" + (dir / "folder") + "): Is a directory");
  const QImage shown = window.compose();
  EXPECT_EQ(shown.pixel(host_lcd_origin_x - 4, 10) & 0xFFFFFF, 0x8B1A1Au) << "the message above the LCD";
  EXPECT_EQ(before.pixel(host_lcd_origin_x - 4, 10), host_panel_picture().pixel(host_lcd_origin_x - 4, 10));
  EXPECT_EQ(shown.copy(host_lcd_origin_x, host_lcd_origin_y, lcd_width(), lcd_height()),
            before.copy(host_lcd_origin_x, host_lcd_origin_y, lcd_width(), lcd_height()));

  // A typed path that is not one is refused and changes nothing.
  window.choose_serial_device("ttyUSB0");
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "设备路径须以 / 开头: ttyUSB0");
  EXPECT_EQ(kv::SimulatorSerialDevice(), dir / "folder");

  window.shut_down();
  host_serial_set_device("");
  kv::SetProgramDirForTesting("");
}

// The program itself, run from a copy in a temporary folder so its Flash folder is there.
TEST(QvhmiProgram, RefusesBadStartsAndRunsAScriptHeadless) {
  kv::test::TempDir dir("qvhmi_program");
  const std::string program = dir / "QVHMI";
  std::filesystem::copy_file(std::string(KV_PROGRAM_DIR) + "/QVHMI", program);
  const std::string archive = dir / "Kestrun.hmi";
  {
    kv::ZipWriter zip;
    ASSERT_EQ(zip.Create(archive, kv::ArchivePassword()), kv::ZipError::Ok);
    ASSERT_EQ(zip.AddBuffer("Compile/systempara.dat", "sys", 3), kv::ZipError::Ok);
    ASSERT_EQ(zip.Close(), kv::ZipError::Ok);
  }
  // The same archive with an entry's stated size made false: damage, not a password.
  const std::string falsified = dir / "falsified.hmi";
  {
    std::string bytes = kv::test::ReadFile(archive);
    ASSERT_TRUE(kv::test::FalsifyStatedSizes(bytes, 1));
    kv::test::WriteFile(falsified, bytes);
  }
  kv::test::WriteFile(dir.path() / "script.txt", kv::test::ScriptAnswer::AwaitLine(dir.path() / "shown") +
                                                     "press 100 100\nwait 30\nrelease\npng shot.png\nquit\n");
  // The no-project screen's red, where the scripted run waits for it.
  auto no_project_red = [](const QImage& frame) {
    return (frame.pixel(host_lcd_origin_x + 300, host_lcd_origin_y + 280) & 0xFFFFFF) == 0xF80000u;
  };
  kv::test::WriteFile(dir.path() / "exit.txt", "wait 20\nmenu 32772\nwait 100000\n");
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.txt");
  const std::string env = "QVHMI_HEADLESS=1 QVHMI_FRAMES='" + dir.path().string() + "' ";
  const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  const std::string display_needed = "no display to show the panel window on";
  struct run {
    const char* name;
    std::string arguments;
    std::string extra_env;
    int status;
    std::string message;
    bool scripted = false;
  };
  const run runs[] = {
      {"three arguments", "'" + archive + "' -off 3", "", 1, "[70001] 请从组态软件启动程序！"},
      {"missing archive", "'" + (dir / "none.hmi") + "' -off 3 0 480 320", "", 1, "[10082] 请从组态软件启动程序！"},
      {"portrait", "'" + archive + "' -off 3 1 480 320", "", 1, "[10084] 此型号不支持竖屏模式！"},
      {"scripted run", "'" + archive + "' -off 3 0 480 320", "QVHMI_SCRIPT='" + (dir / "script.txt") + "' ", 0, "",
       true},
      {"exit command ends a headless run", "'" + archive + "' -off 3 0 480 320",
       "QVHMI_SCRIPT='" + (dir / "exit.txt") + "' ", 0, ""},
      {"archive entry of a false size", "'" + falsified + "' -off 3 0 480 320",
       "QVHMI_SCRIPT='" + (dir / "exit.txt") + "' ", 0,
       "cannot read archive entry \"Compile/systempara.dat\": an entry's data or CRC is wrong"},
      // Nothing writes the FIFO: a reader that opened it would wait for ever.
      {"script is a FIFO", "'" + archive + "' -off 3 0 480 320", "QVHMI_SCRIPT='" + (dir / "fifo.txt") + "' ", 1,
       "cannot read the script"},
      {"script is a folder", "'" + archive + "' -off 3 0 480 320", "QVHMI_SCRIPT='" + (dir / "folder.txt") + "' ", 1,
       "cannot read the script"},
      {"window without a display", "'" + archive + "' -off 3 0 480 320", no_display + "QVHMI_HEADLESS=0 ", 1,
       display_needed},
      {"no headless setting and no display", "'" + archive + "' -off 3 0 480 320", no_display + "-u QVHMI_HEADLESS ", 1,
       display_needed},
  };
  for (const run& r : runs) {
    SCOPED_TRACE(r.name);
    int status = -1;
    std::optional<kv::test::ScriptAnswer> answer;
    if (r.scripted) answer.emplace(dir.path() / "shown", kv::test::FrameShows(dir.path(), no_project_red));
    // A run that hangs is ended by the time-out and fails with its status 124.
    const std::string out =
        kv::test::RunCommand(env + r.extra_env + "timeout 300 '" + program + "' " + r.arguments + " 2>&1", &status);
    EXPECT_EQ(WEXITSTATUS(status), r.status) << out;
    if (!r.message.empty()) {
      EXPECT_NE(out.find(r.message), std::string::npos) << out;
    }
  }
  QImage shot(QString::fromStdString(dir / "shot.png"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(host_panel_width, host_panel_height));
  EXPECT_TRUE(no_project_red(shot)) << "an archive without the panel font shows the no-project screen";
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Flash")) << "the Flash folder beside the program";
}

// Runs a copy of the program headless in `dir` on `project`, its frames written into
// `dir`, in UTC and without a serial port, playing `script`, whose await lines name the
// files of `awaits` (the program goes on when the machine allows, not after set times).
// `env` comes after the test's own settings (it may replace them); `output` gets what the
// program wrote.
void run_headless_awaiting(const kv::test::TempDir& dir, const fixture::ProjectArchive& project,
                           const std::vector<FrameAwait>& awaits, const std::string& script,
                           const std::string& env = "", std::string* output = nullptr) {
  const std::string program = dir / "QVHMI";
  std::filesystem::copy_file(std::string(KV_PROGRAM_DIR) + "/QVHMI", program);
  ASSERT_TRUE(project.write(dir / "Kestrun.hmi"));
  kv::test::WriteFile(dir.path() / "script.txt", script);
  const auto answers = frame_answers(dir.path(), awaits);
  int status = -1;
  const std::string out =
      kv::test::RunCommand("TZ=UTC QVHMI_HEADLESS=1 QVHMI_SERIAL_DEVICE='" + (dir / "no-port") + "' QVHMI_FRAMES='" +
                               dir.path().string() + "' QVHMI_SCRIPT='" + (dir / "script.txt") + "' " + env +
                               " timeout 300 '" + program + "' '" + (dir / "Kestrun.hmi") + "' -off 3 0 480 320 2>&1",
                           &status);
  if (output != nullptr) *output = out;
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
}

// The same, the script starting once a frame passes `shown` (the boot is done).
void run_headless(const kv::test::TempDir& dir, const fixture::ProjectArchive& project,
                  const std::function<bool(const QImage&)>& shown, const std::string& script,
                  const std::string& env = "", std::string* output = nullptr) {
  run_headless_awaiting(dir, project, {{"shown", shown}},
                        kv::test::ScriptAnswer::AwaitLine(dir.path() / "shown") + script, env, output);
}

// Pixels of the LCD in the window picture `shot` that differ from the firmware tests'
// stored frame `golden`; -1 when either picture is missing or the frame is not the LCD's.
int lcd_differences(const QImage& shot, const std::string& golden_name) {
  const QImage golden(
      QString::fromStdString(std::string(KV_SOURCE_DIR) + "/simulator/firmware/tests/" + golden_name));
  if (shot.isNull() || golden.size() != QSize(lcd_width(), lcd_height())) return -1;
  int differing = 0;
  for (int y = 0; y < golden.height(); ++y) {
    for (int x = 0; x < golden.width(); ++x) {
      differing += (shot.pixel(host_lcd_origin_x + x, host_lcd_origin_y + y) & 0xFFFFFF) != (golden.pixel(x, y) & 0xFFFFFF);
    }
  }
  return differing;
}
int lcd_differences(const std::string& shot_path, const std::string& golden_name) {
  return lcd_differences(QImage(QString::fromStdString(shot_path)), golden_name);
}

// A `shown` for run_headless: the LCD shows the firmware tests' stored frame `golden`.
std::function<bool(const QImage&)> showing(const std::string& golden_name) {
  return [golden_name](const QImage& frame) { return lcd_differences(frame, golden_name) == 0; };
}

// The colour (0xRRGGBB) of LCD pixel x, y in the window picture `shot`.
uint32_t lcd_at(const QImage& shot, int x, int y) {
  return shot.pixel(host_lcd_origin_x + x, host_lcd_origin_y + y) & 0xFFFFFF;
}
// Pixels of the recording fixture's text colour in row `row` of a table of `rows` rows.
int table_row_text(const QImage& shot, const fixture::RecordingProject::Place& at, int rows, int row) {
  const uint32_t red = rgb565_to_rgb888(colour_to_rgb565(fixture::RecordingProject::text_colour));
  const int height = at.height / rows;
  int count = 0;
  for (int y = at.y + row * height; y < at.y + (row + 1) * height; ++y)
    for (int x = at.x; x < at.x + at.width; ++x) count += lcd_at(shot, x, y) == red;
  return count;
}
// The recording fixtures' screen is up (the logo has red petals of the text's colour).
bool recording_screen_up(const QImage& shot) {
  return lcd_at(shot, 475, 165) == rgb565_to_rgb888(fixture::RecordingProject::background);
}

// The retained local memory a last run left in the Flash folder beside the program.
void put_retained_local(const kv::test::TempDir& dir, const std::string& retained) {
  std::filesystem::create_directories(dir.path() / "Flash");
  kv::test::WriteFile(dir.path() / "Flash" / "powerofflblw.dat", retained);
}

// The program on a compiled project in real time: the logo, then the first screen, the
// same frame the firmware tests see on the virtual clock.
TEST(QvhmiProgram, BootsAProjectToItsFirstScreen) {
  kv::test::TempDir dir("qvhmi_boot");
  fixture::ProjectArchive project;
  fixture::ScreenProject().pack(project);
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, showing("boot_first_screen.png"), "png first.png\nquit\n"));
  EXPECT_EQ(lcd_differences(dir / "first.png", "boot_first_screen.png"), 0) << "kept in " << (dir / "first.png");
}

// A serial device the program cannot use is named above the LCD of its window (its frames
// here) and in its log with the system's reason; the panel's screen stays as the firmware
// draws it.
TEST(QvhmiProgram, ASerialDeviceItCannotUseIsShownWithTheSystemsReason) {
  struct Case {
    const char* name;
    const char* leaf;
    const char* reason;
  } cases[] = {
      {"a folder", "folder", "cannot open the serial device ({}): Is a directory"},
      {"a FIFO", "fifo", "not a serial device ({}): Inappropriate ioctl for device"},
      {"a missing file", "missing", "cannot open the serial device ({}): No such file or directory"},
  };
  fixture::ProjectArchive project;
  fixture::ScreenProject().pack(project);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::test::TempDir dir("qvhmi_serial");
    const std::string device = dir / c.leaf;
    if (std::string(c.leaf) == "folder") std::filesystem::create_directory(device);
    if (std::string(c.leaf) == "fifo") {
      ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
    }
    std::string reason = c.reason;
    reason.replace(reason.find("{}"), 2, device);
    auto told = [](const QImage& frame) {
      return (frame.pixel(host_lcd_origin_x - 4, 10) & 0xFFFFFF) == 0x8B1A1Au &&
             lcd_differences(frame, "boot_first_screen.png") == 0;
    };
    std::string out;
    ASSERT_NO_FATAL_FAILURE(
        run_headless(dir, project, told, "png shot.png\nquit\n", "QVHMI_SERIAL_DEVICE='" + device + "'", &out));
    EXPECT_NE(out.find("QVHMI: 串口打不开，PLC 通讯停止: " + reason + "\n"), std::string::npos) << out;
    EXPECT_EQ(lcd_differences(dir / "shot.png", "boot_first_screen.png"), 0) << "kept in " << dir.path();
  }
}

// A script's tap on a place of the touch project, in window points; the key click holds
// the panel 210 ms, so the waits are long.
std::string tap(const fixture::TouchProject::Place& at) {
  return "press " + std::to_string(host_lcd_origin_x + at.centre_x()) + " " +
         std::to_string(host_lcd_origin_y + at.centre_y()) + "\nwait 400\nrelease\nwait 600\n";
}

// Key clicks on a machine without the sound device: the program says so once and goes on.
TEST(QvhmiProgram, KeyClicksWithoutASoundDeviceAreSaidOnce) {
  using Project = fixture::TouchProject;
  kv::test::TempDir dir("qvhmi_sound");
  fixture::ProjectArchive project;
  Project().pack(project);
  std::string out;
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, showing("boot_first_screen.png"),
                                       tap(Project::set_lb3000) + tap(Project::set_lb3000) + "quit\n",
                                       "QVHMI_SOUND_DEVICE=kv_no_such_device", &out));
  const std::string said = "QVHMI: no sound device, the beeper stays silent: kv_no_such_device: ";
  const size_t first = out.find(said);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(said, first + 1), std::string::npos) << "once: " << out;
}

// The program on a screen of value parts: at their start values each part shows as the
// firmware tests see it, the clock holds digits, and within 2 s the lamp, whose bit is 0,
// shows both of its blink pictures.
TEST(QvhmiProgram, DrawsThePartsValuesAndBlinksTheLamp) {
  using Project = fixture::RendererProject;
  kv::test::TempDir dir("qvhmi_values");
  fixture::ProjectArchive project;
  Project().pack(project);
  const QImage golden(QString::fromStdString(std::string(KV_SOURCE_DIR) + "/simulator/firmware/tests/renderer_screen.png"));
  ASSERT_EQ(golden.size(), QSize(lcd_width(), lcd_height()));
  auto inside = [](const Project::Place& at, int x, int y, int margin) {
    return x >= at.x - margin && x < at.x + at.width + margin && y >= at.y - margin && y < at.y + at.height + margin;
  };
  auto lcd = [](const QImage& shot, int x, int y) {
    return shot.pixel(host_lcd_origin_x + x, host_lcd_origin_y + y) & 0xFFFFFF;
  };
  // The clock and the blinking lamp change while the program runs.
  auto moving = [&](int x, int y) { return inside(Project::clock, x, y, 1) || inside(Project::lamp, x, y, 1); };
  auto settled = [&](const QImage& frame) {
    for (int y = 0; y < golden.height(); ++y)
      for (int x = 0; x < golden.width(); ++x)
        if (!moving(x, y) && lcd(frame, x, y) != (golden.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
  };
  const int shots = 8;
  std::string script;
  for (int k = 0; k < shots; ++k) script += "png shot" + std::to_string(k) + ".png\nwait 250\n";
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, settled, script + "quit\n"));
  const uint32_t digits = rgb565_to_rgb888(colour_to_rgb565(Project::clock_digits));
  std::set<uint32_t> lamp;
  for (int k = 0; k < shots; ++k) {
    SCOPED_TRACE(k);
    const QImage shot(QString::fromStdString(dir / ("shot" + std::to_string(k) + ".png")));
    ASSERT_FALSE(shot.isNull());
    int differing = 0, digit_pixels = 0;
    for (int y = 0; y < golden.height(); ++y) {
      for (int x = 0; x < golden.width(); ++x) {
        if (moving(x, y)) {
          if (inside(Project::clock, x, y, -2)) digit_pixels += lcd(shot, x, y) == digits;
          if (inside(Project::lamp, x, y, -2)) lamp.insert(lcd(shot, x, y));
          continue;
        }
        differing += lcd(shot, x, y) != (golden.pixel(x, y) & 0xFFFFFF);
      }
    }
    EXPECT_EQ(differing, 0) << "kept in " << dir.path();
    EXPECT_GT(digit_pixels, 0) << "the clock shows digits";
  }
  EXPECT_EQ(lamp, (std::set<uint32_t>{rgb565_to_rgb888(Project::lamp_colours[2]),
                                      rgb565_to_rgb888(Project::lamp_colours[3])}));
}

// The program on a screen of buttons, touched by the script: the set button's bit is
// retained at the quit, a screen button opens window 2 and its close box closes it, the
// other opens screen 1; each frame is the one the firmware tests see.
TEST(QvhmiProgram, TouchesActOnTheButtons) {
  using Project = fixture::TouchProject;
  kv::test::TempDir dir("qvhmi_touch");
  fixture::ProjectArchive project;
  Project().pack(project);
  const std::string script = tap(Project::set_lb3000) + tap(Project::to_window_2) + "png window.png\n" +
                             tap(Project::window_2_close_box) + "png closed.png\n" + tap(Project::to_screen_1) +
                             "png screen1.png\nquit\n";
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, showing("boot_first_screen.png"), script));

  const std::string retained = kv::test::ReadFile(dir.path() / "Flash" / "powerofflblw.dat");
  ASSERT_EQ(retained.size(), 3000u);
  EXPECT_EQ(retained[2000], 1) << "LB3000 after the words 3000..3999";

  struct Shot {
    const char* file;
    const char* golden;
  } shots[] = {{"window.png", "boot_window.png"}, {"closed.png", "boot_first_screen.png"},
               {"screen1.png", "touch_screen_one.png"}};
  for (const Shot& s : shots) {
    EXPECT_EQ(lcd_differences(dir / s.file, s.golden), 0) << s.file << " kept in " << dir.path();
  }
}

// The program on the same screen with the retained local memory of a last run: LW3000 =
// 1234, LW3001 = 50 and LB3000 = 1 reach the parts through the refresh of local memory,
// so the number shows 12.34, the meter's needle stands straight up and the lamp is on, as
// the firmware tests see it.
TEST(QvhmiProgram, RetainedLocalValuesReachTheParts) {
  using Project = fixture::RendererProject;
  kv::test::TempDir dir("qvhmi_local_values");
  fixture::ProjectArchive project;
  Project().pack(project);
  std::string retained(3000, '\0');
  retained[0] = char(1234 & 0xFF);  // LW3000, low byte first
  retained[1] = char(1234 >> 8);
  retained[2] = char(50);           // LW3001
  retained[2000] = 1;               // LB3000
  put_retained_local(dir, retained);
  const QImage golden(
      QString::fromStdString(std::string(KV_SOURCE_DIR) + "/simulator/firmware/tests/renderer_values_screen.png"));
  ASSERT_EQ(golden.size(), QSize(lcd_width(), lcd_height()));
  const Project::Place parts[] = {Project::numeric, Project::meter, Project::lamp};
  auto differing_in = [&](const QImage& shot, const Project::Place& at) {
    int differing = 0;
    for (int y = at.y; y < at.y + at.height; ++y) {
      for (int x = at.x; x < at.x + at.width; ++x) {
        differing += (shot.pixel(host_lcd_origin_x + x, host_lcd_origin_y + y) & 0xFFFFFF) !=
                     (golden.pixel(x, y) & 0xFFFFFF);
      }
    }
    return differing;
  };
  auto all_shown = [&](const QImage& frame) {
    return std::all_of(std::begin(parts), std::end(parts),
                       [&](const Project::Place& at) { return differing_in(frame, at) == 0; });
  };
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, all_shown, "png shot.png\nquit\n"));
  const QImage shot(QString::fromStdString(dir / "shot.png"));
  ASSERT_FALSE(shot.isNull());
  for (const Project::Place& at : parts) {
    SCOPED_TRACE(at.x);
    EXPECT_EQ(differing_in(shot, at), 0) << "kept in " << dir.path();
  }
}

// A transfer run on every pass (period 0) of LW4049 into the retained LW3000: after the
// program's quit, the retained local memory in the Flash folder starts with 33012, low
// byte first.
TEST(QvhmiProgram, ATransferReachesTheRetainedWords) {
  kv::test::TempDir dir("qvhmi_transfer");
  fixture::ProjectArchive project;
  fixture::ScreenProject().pack(project);
  fixture::TrendFile trends;
  fixture::DataTransfer copy;
  copy.period = 0;
  copy.source = fixture::Address{0, 0, 'W', 4049};
  copy.target = fixture::Address{0, 0, 'W', 3000};
  trends.transfers = {copy};
  project.set("trendParaFile.dat", trends.bytes());
  // The transfer runs on every pass once the screen is up; a second is many passes.
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, showing("boot_first_screen.png"), "wait 1000\nquit\n"));
  const std::string retained = kv::test::ReadFile(dir.path() / "Flash" / "powerofflblw.dat");
  ASSERT_EQ(retained.size(), 3000u);
  EXPECT_EQ(uint8_t(retained[0]), 0xF4);
  EXPECT_EQ(uint8_t(retained[1]), 0x80);
}

// The fixture project with the panel font, for the Chinese texts of the built-in screens.
template <class Project>
fixture::ProjectArchive with_panel_font() {
  fixture::ProjectArchive project;
  Project().pack(project);
  project.set("ziku.xbin", fixture::panel_font());
  return project;
}

// The entry project's screen is up: the numeric entry shows its value in white digits,
// the corner, white under the start logo, is not, and the system words have set the keys'
// language word (its display as the firmware tests see it once they have), which they
// do not while a keypad is open.
bool entry_screen_shown(const QImage& f) {
  const uint32_t white = rgb565_to_rgb888(0xFFFF);
  auto lcd = [&f](int x, int y) { return f.pixel(host_lcd_origin_x + x, host_lcd_origin_y + y) & 0xFFFFFF; };
  if (lcd(5, 310) == white) return false;
  static const QImage golden(
      QString::fromStdString(std::string(KV_SOURCE_DIR) + "/simulator/firmware/tests/entry_first_screen.png"));
  const auto& k = fixture::EntryProject::key_language;
  for (int y = k.y; y < k.y + k.height; ++y)
    for (int x = k.x; x < k.x + k.width; ++x)
      if (lcd(x, y) != (golden.pixel(x, y) & 0xFFFFFF)) return false;
  const auto& n = fixture::EntryProject::numeric;
  for (int y = n.y; y < n.y + n.height; ++y)
    for (int x = n.x; x < n.x + n.width; ++x)
      if (lcd(x, y) == white) return true;
  return false;
}

// The program on an ASCII entry of LW3001: A B ENTER on its keyboard writes "AB", which
// the quit keeps at bytes 2 and 3 of the retained words.
TEST(QvhmiProgram, TypesIntoAnAsciiEntry) {
  using Project = fixture::EntryProject;
  const fixture::ProjectArchive project = with_panel_font<Project>();
  kv::test::TempDir dir("qvhmi_ascii");
  TouchScript keyboard(dir);
  auto keyboard_up = [](const QImage& f) {
    return (f.pixel(host_lcd_origin_x + 14, host_lcd_origin_y + 150) & 0xFFFFFF) ==
           shown_colour(0xC0C000);
  };
  const auto& a = Project::ascii;
  std::string script = keyboard.await("shown", entry_screen_shown);
  script += keyboard.open(a.centre_x(), a.centre_y(), keyboard_up);
  script += keyboard.keys("AB\x05", true, TouchScript::upper_keyboard());
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(dir, project, keyboard.awaits, script + "quit\n"));
  const std::string retained = kv::test::ReadFile(dir.path() / "Flash" / "powerofflblw.dat");
  ASSERT_EQ(retained.size(), 3000u);
  EXPECT_EQ(retained.substr(2, 2), "AB");
}

// The program on a numeric entry of the retained LW3000 (2 decimals, 0 .. 100.00), typed
// into by the script on the keypad it opens: 150 is refused and shown so, ESC leaves the
// word as it was; 12.34 ENTER writes 1234, which the quit keeps.
TEST(QvhmiProgram, TypesIntoANumericEntry) {
  using Project = fixture::EntryProject;
  const fixture::ProjectArchive project = with_panel_font<Project>();
  const auto& n = Project::numeric;
  struct Run {
    const char* name;
    uint8_t low, high;  // LW3000 in the retained file
  } runs[] = {{"refused, then ESC", 0x00, 0x00}, {"12.34 ENTER", 0xD2, 0x04}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    kv::test::TempDir dir("qvhmi_entry");
    TouchScript keypad(dir);
    std::string script = keypad.await("shown", entry_screen_shown);
    script += keypad.open(n.centre_x(), n.centre_y(), keypad_shown);
    if (r.low == 0) {
      // One statement a call: the waits are met in the order they are asked for.
      script += keypad.keys("150n");
      script += keypad.await("refused", showing("keypad_refused.png")) + "png refused.png\n";
      script += keypad.keys("e", true);
    } else {
      script += keypad.keys("12.34n", true);
      script += keypad.await("entered", showing("keypad_entered.png")) + "png entered.png\n";
    }
    ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(dir, project, keypad.awaits, script + "quit\n"));
    const std::string retained = kv::test::ReadFile(dir.path() / "Flash" / "powerofflblw.dat");
    ASSERT_EQ(retained.size(), 3000u);
    EXPECT_EQ(uint8_t(retained[0]), r.low);
    EXPECT_EQ(uint8_t(retained[1]), r.high);
    const std::string shot = r.low == 0 ? "refused.png" : "entered.png";
    EXPECT_EQ(lcd_differences(dir / shot, r.low == 0 ? "keypad_refused.png" : "keypad_entered.png"), 0)
        << "kept in " << dir.path();
  }
}

// The colour of the point x, y as the firmware draws it: the panel puts it one column to
// the left and one row down.
uint32_t drawn_at(const QImage& shot, int x, int y) { return lcd_at(shot, x - 1, y + 1); }

// The function key 系统参数: the menu as the firmware tests see it; 密码设定, the level-1
// field, 1234 ENTER, OK: the system parameter file in the Flash folder holds 1234 as the
// level-1 password, and after 重启HMI the password screen shows it again.
TEST(QvhmiProgram, TheSystemMenuSetsAPasswordThatSurvivesARestart) {
  using Project = fixture::MenuProject;
  const fixture::ProjectArchive project = with_panel_font<Project>();
  kv::test::TempDir dir("qvhmi_menu");
  TouchScript touches(dir);
  auto setting_screen = [](const QImage& f) {
    return lcd_at(f, 5, 300) == shown_colour(0xD2D200) && lcd_at(f, 48, 150) == shown_colour(0xD2D200);
  };
  const auto& m = Project::menu_key;
  std::string script = touches.await("shown", showing("boot_first_screen.png"));
  script += touches.open(m.centre_x(), m.centre_y(), showing("sys_menu.png")) + "png menu.png\n";
  script += touches.open(124, 109, setting_screen) + "png before.png\n";  // 密码设定
  script += touches.open(158, 75, keypad_shown);                             // 等级1
  script += touches.keys("1234n", true);
  script += touches.await("entered", setting_screen) + "png entered.png\n";
  script += touches.open(125, 244, showing("sys_menu.png"));  // 确定
  script += "menu 32774\n";
  script += touches.await("restarted", showing("boot_first_screen.png"));
  script += touches.open(m.centre_x(), m.centre_y(), showing("sys_menu.png"));
  script += touches.open(124, 109, setting_screen) + "png again.png\n";
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(dir, project, touches.awaits, script + "quit\n"));

  EXPECT_EQ(lcd_differences(dir / "menu.png", "sys_menu.png"), 0) << "kept in " << dir.path();
  const std::string saved = kv::test::ReadFile(dir.path() / "Flash" / "systempara.dat");
  ASSERT_GE(saved.size(), 124u);
  EXPECT_EQ(saved.substr(120, 4), std::string("\x00\x00\x04\xD2", 4)) << "level 1, big-endian";
  // The level-1 field: 1234 after ENTER and after the restart, not what it showed before.
  const QImage before(QString::fromStdString(dir / "before.png")), entered(QString::fromStdString(dir / "entered.png")),
      again(QString::fromStdString(dir / "again.png"));
  ASSERT_FALSE(before.isNull() || entered.isNull() || again.isNull());
  int changed = 0, lost = 0;
  for (int y = 64; y < 92; ++y) {
    for (int x = 113; x < 203; ++x) {
      changed += lcd_at(before, x, y) != lcd_at(entered, x, y);
      lost += lcd_at(again, x, y) != lcd_at(entered, x, y);
    }
  }
  EXPECT_GT(changed, 0) << "kept in " << dir.path();
  EXPECT_EQ(lost, 0) << "kept in " << dir.path();
}

// The function key 坐标调校: three presses on the crosses, the third turns red; the
// simulator's check refuses, so message 6 shows on blue, then the project's screen comes
// back and the saved calibration is as it was.
TEST(QvhmiProgram, ACalibrationEndsInItsMessageAndReturns) {
  using Project = fixture::MenuProject;
  const fixture::ProjectArchive project = with_panel_font<Project>();
  kv::test::TempDir dir("qvhmi_calibration");
  std::string calibration(128, '\0');
  for (size_t i = 1; i < 29; ++i) calibration[i] = char(i);
  calibration[29] = 'O';
  calibration[30] = 'K';
  std::filesystem::create_directories(dir.path() / "Flash");
  kv::test::WriteFile(dir.path() / "Flash" / "coordinate.dat", calibration);

  TouchScript touches(dir);
  const uint32_t black = 0, white = shown_colour(0xFFFFFF), red = shown_colour(0x0000FF), blue = shown_colour(0xFF0000);
  auto cross_at = [](int x, int y, uint32_t colour) {
    return [=](const QImage& f) { return drawn_at(f, x - 15, y) == colour && drawn_at(f, x, y + 15) == colour; };
  };
  auto first = cross_at(30, 60, black);
  auto second = [&](const QImage& f) { return cross_at(240, 260, black)(f) && cross_at(30, 60, white)(f); };
  auto third = [&](const QImage& f) { return cross_at(420, 60, black)(f) && cross_at(240, 260, white)(f); };
  auto message = [=](const QImage& f) { return drawn_at(f, 5, 5) == blue && drawn_at(f, 95, 105) == black; };
  const auto& c = Project::calibration_key;
  std::string script = touches.await("shown", showing("boot_first_screen.png"));
  script += touches.open(c.centre_x(), c.centre_y(), first) + "png first.png\n";
  script += touches.hold(30, 60, second);
  script += touches.hold(240, 260, third);
  // The red cross stands 0.6 s before the check: the message is what is waited for.
  script += touches.hold(420, 60, message) + "png message.png\n";
  script += touches.await("back", showing("boot_first_screen.png"));
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(dir, project, touches.awaits, script + "quit\n"));

  const QImage start(QString::fromStdString(dir / "first.png")), shown(QString::fromStdString(dir / "message.png"));
  ASSERT_FALSE(start.isNull() || shown.isNull());
  EXPECT_EQ(drawn_at(start, 5, 300), white);
  int title = 0, label = 0, text = 0;
  for (int y = 20; y < 36; ++y)
    for (int x = 300; x < 480; ++x) title += lcd_at(start, x, y) == blue;
  for (int y = 60; y < 76; ++y)
    for (int x = 90; x < 200; ++x) label += lcd_at(start, x, y) == red;
  for (int y = 120; y < 152; ++y)
    for (int x = 60; x < 390; ++x) text += lcd_at(shown, x, y) == white;
  EXPECT_GT(title, 0) << "触摸屏校准";
  EXPECT_GT(label, 0) << "触摸十字中心";
  EXPECT_GT(text, 0) << "the message's text";
  EXPECT_EQ(kv::test::ReadFile(dir.path() / "Flash" / "coordinate.dat"), calibration);
}

// The program on a recipe of three groups of two words: 42 typed into the entry of
// recipe word 1 and the store key (当前配方保存) leave it in the recipe file of the Flash
// folder as the current group's first word, high byte first behind the group names; the
// other groups keep their words.
TEST(QvhmiProgram, TheStoreKeyKeepsATypedRecipeWordInTheRecipeFile) {
  using Project = fixture::RecipeProject;
  const fixture::ProjectArchive project = with_panel_font<Project>();
  kv::test::TempDir dir("qvhmi_recipe");
  TouchScript keypad(dir);
  const Project::Place& n = Project::numeric;
  const Project::Place& key = Project::store;
  // The screen is up: the entry shows group 0's first word in white and the corner, white
  // under the start logo, is not. The system words give the keys their Chinese labels in
  // their first cycle of 600 ms; the keypad stops them while it is open.
  auto shown = [&](const QImage& f) {
    const uint32_t white = shown_colour(0xFFFFFF);
    if (lcd_at(f, 5, 310) == white) return false;
    for (int y = n.y; y < n.y + n.height; ++y)
      for (int x = n.x; x < n.x + n.width; ++x)
        if (lcd_at(f, x, y) == white) return true;
    return false;
  };
  std::string script = keypad.await("shown", shown) + "wait 1000\n";
  script += keypad.open(n.centre_x(), n.centre_y(), keypad_shown);
  script += keypad.keys("42n", true);
  script += "press " + std::to_string(host_lcd_origin_x + key.centre_x()) + " " +
            std::to_string(host_lcd_origin_y + key.centre_y()) + "\nwait 300\nrelease\nwait 500\n";
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(dir, project, keypad.awaits, script + "quit\n"));
  const std::string file = kv::test::ReadFile(dir.path() / "Flash" / "recipefile.dat");
  const size_t words = 40 + 20 * Project::groups;
  ASSERT_GE(file.size(), words + 4 * Project::groups) << "kept in " << dir.path();
  EXPECT_EQ(file.substr(words, 4), std::string("\x00\x2A\x00\x02", 4)) << "group 0: 42, then its second word";
  EXPECT_EQ(file.substr(words + 4, 4), std::string("\x00\x03\x00\x04", 4)) << "group 1 as it was";
}

// Bit alarm 0 on LB3000, which the last run left at 1: within 25 s of the start the
// alarm table and the history alarm table show it; after 重启HMI the history shows the
// old entry unchanged and, after the first scan, a second one; the quit saves both. A
// second start shows both at once from the file, and 清除掉电 empties both tables.
TEST(QvhmiProgram, AlarmsAreListedRecordedAndKeptOverARestart) {
  using Project = fixture::RecordingProject;
  kv::test::TempDir dir("qvhmi_alarms");
  fixture::ProjectArchive project;
  Project().pack(project);
  std::string retained(3000, '\0');
  retained[2000] = 1;  // LB3000
  put_retained_local(dir, retained);

  auto lcd = lcd_at;
  auto text_in = [](const QImage& shot, const Project::Place& at, int row) {
    return table_row_text(shot, at, Project::rows, row);
  };
  auto screen_up = recording_screen_up;
  auto listed = [&](const QImage& f) {
    return screen_up(f) && text_in(f, Project::alarm_table, 0) > 0 && text_in(f, Project::history_table, 0) > 0;
  };
  auto second = [&](const QImage& f) { return screen_up(f) && text_in(f, Project::history_table, 1) > 0; };
  const std::string started = kv::test::ScriptAnswer::AwaitLine(dir.path() / "listed");
  const std::string script = started + "png listed.png\nmenu 32774\n" +
                             kv::test::ScriptAnswer::AwaitLine(dir.path() / "second") + "png second.png\nquit\n";
  ASSERT_NO_FATAL_FAILURE(
      run_headless_awaiting(dir, project, {{"listed", listed}, {"second", second}}, script));
  const QImage first_shot(QString::fromStdString(dir / "listed.png"));
  const QImage second_shot(QString::fromStdString(dir / "second.png"));
  ASSERT_FALSE(first_shot.isNull());
  ASSERT_FALSE(second_shot.isNull());
  EXPECT_TRUE(listed(first_shot));
  EXPECT_EQ(text_in(first_shot, Project::history_table, 1), 0) << "one history entry before the restart";
  // The old entry keeps its stamp: its row is drawn the same after the restart.
  const Project::Place& h = Project::history_table;
  int changed = 0;
  for (int y = h.y; y < h.y + h.height / Project::rows; ++y)
    for (int x = h.x; x < h.x + h.width; ++x) changed += lcd(first_shot, x, y) != lcd(second_shot, x, y);
  EXPECT_EQ(changed, 0) << "kept in " << dir.path();
  EXPECT_TRUE(second(second_shot));
  const std::string saved = kv::test::ReadFile(dir.path() / "Flash" / "poweroffsavehisalarm.dat");
  ASSERT_EQ(saved.size(), 35842u);
  EXPECT_EQ(saved.substr(0, 2), std::string("\x02\x00", 2)) << "two alarms in the history";

  // The next start: both entries come back from the file; 清除掉电 empties the tables.
  kv::test::TempDir again("qvhmi_alarms_clear");
  std::filesystem::copy(dir.path() / "Flash", again.path() / "Flash");
  auto emptied = [&](const QImage& f) {
    return std::filesystem::exists(again.path() / "restored") && screen_up(f) &&
           text_in(f, Project::history_table, 0) == 0 && text_in(f, Project::alarm_table, 0) == 0;
  };
  const std::string clear_script = kv::test::ScriptAnswer::AwaitLine(again.path() / "restored") +
                                   "png restored.png\nmenu 32776\n" +
                                   kv::test::ScriptAnswer::AwaitLine(again.path() / "emptied") +
                                   "png emptied.png\nquit\n";
  ASSERT_NO_FATAL_FAILURE(
      run_headless_awaiting(again, project, {{"restored", second}, {"emptied", emptied}}, clear_script));
  const QImage cleared(QString::fromStdString(again / "emptied.png"));
  ASSERT_FALSE(cleared.isNull());
  for (int row = 0; row < Project::rows; ++row) {
    EXPECT_EQ(text_in(cleared, Project::history_table, row), 0) << row;
    EXPECT_EQ(text_in(cleared, Project::alarm_table, row), 0) << row;
  }
  const std::string after_clear = kv::test::ReadFile(again.path() / "Flash" / "poweroffsavehisalarm.dat");
  ASSERT_EQ(after_clear.size(), 35842u);
  EXPECT_EQ(after_clear.substr(0, 2), std::string("\0\0", 2)) << "the quit saved the emptied history";
}

// A collector of LW3000 (1234 from the last run), one word every second, 10 records:
// once the sampling has run, the history data table shows 10 rows; the quit saves 10
// records of 22 bytes, and the next start shows them again before it samples.
TEST(QvhmiProgram, TheCollectorsRecordsAreShownSavedAndRestored) {
  using Project = fixture::HistoryProject;
  kv::test::TempDir dir("qvhmi_history");
  fixture::ProjectArchive project;
  Project().pack(project);
  std::string retained(3000, '\0');
  retained[0] = char(1234 & 0xFF);
  retained[1] = char(1234 >> 8);
  put_retained_local(dir, retained);

  auto lcd = lcd_at;
  const Project::Place& t = Project::table;
  const int row_height = t.height / Project::rows;
  auto text_in = [&](const QImage& shot, int row) { return table_row_text(shot, t, Project::rows, row); };
  auto ten_rows = [&](const QImage& f) { return recording_screen_up(f) && text_in(f, 9) > 0; };
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(
      dir, project, {{"ten", ten_rows}},
      kv::test::ScriptAnswer::AwaitLine(dir.path() / "ten") + "wait 2000\npng ten.png\nquit\n"));
  const QImage ten(QString::fromStdString(dir / "ten.png"));
  ASSERT_FALSE(ten.isNull());
  for (int row = 0; row < 10; ++row) EXPECT_GT(text_in(ten, row), 0) << row;
  EXPECT_EQ(text_in(ten, 10), 0) << "no 11th record";
  const std::string length = kv::test::ReadFile(dir.path() / "Flash" / "poweroffhisdatalength.dat");
  ASSERT_EQ(length.size(), 128u);
  EXPECT_EQ(length.substr(0, 8), std::string("\0\0\0\x0A\0\0\0\xDC", 8));

  // The next start: the rows are the saved records (those shown at the quit, or moved on
  // by a sample taken after the picture).
  kv::test::TempDir again("qvhmi_history_again");
  std::filesystem::copy(dir.path() / "Flash", again.path() / "Flash");
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(
      again, project, {{"back", ten_rows}},
      kv::test::ScriptAnswer::AwaitLine(again.path() / "back") + "png back.png\nquit\n"));
  const QImage back(QString::fromStdString(again / "back.png"));
  ASSERT_FALSE(back.isNull());
  auto rows_match = [&](int shift) {
    for (int row = 0; row + shift < 10; ++row)
      for (int y = 0; y < row_height; ++y)
        for (int x = t.x; x < t.x + t.width; ++x)
          if (lcd(back, x, t.y + row * row_height + y) != lcd(ten, x, t.y + (row + shift) * row_height + y)) return false;
    return true;
  };
  EXPECT_TRUE(rows_match(0) || rows_match(1) || rows_match(2)) << "kept in " << dir.path() << " and " << again.path();
}

// The LCD of the window picture `shot` against the firmware tests' stored frame
// `golden_name`: the pixels that differ inside `region`, leaving out `skipped` (-1 when a
// picture is missing). With KV_UPDATE_GOLDEN set the LCD is stored as the golden first.
int lcd_region_differences(const QImage& shot, const std::string& golden_name, const fixture::RecordingProject::Place& region,
                           const fixture::RecordingProject::Place& skipped = {0, 0, 0, 0}) {
  const std::string path = std::string(KV_SOURCE_DIR) + "/simulator/firmware/tests/" + golden_name;
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr && !shot.isNull()) {
    shot.copy(host_lcd_origin_x, host_lcd_origin_y, lcd_width(), lcd_height()).save(QString::fromStdString(path), "PNG");
  }
  const QImage golden(QString::fromStdString(path));
  if (shot.isNull() || golden.size() != QSize(lcd_width(), lcd_height())) return -1;
  auto inside = [](const fixture::RecordingProject::Place& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  };
  int differing = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x)
      if (!inside(skipped, x, y)) differing += lcd_at(shot, x, y) != (golden.pixel(x, y) & 0xFFFFFF);
  return differing;
}

// A screen opened over collector records of an earlier run (14:05:00 .. 14:05:09) with the
// panel clock at 14:30:00: the trend's first frame labels its 10-second axis with the ten
// seconds up to the clock, not with the records' times. The clock runs on while the program
// starts, so the labels are those of one moment in the following minute: the black pixels
// of the label strip are those the firmware's digits draw for that moment.
TEST(QvhmiProgram, TheTrendsFirstFrameEndsItsTimeAxisAtThePanelClock) {
  using Project = fixture::HistoryScreenProject;
  kv::test::TempDir dir("qvhmi_trend_axis");
  fixture::ProjectArchive project;
  Project().pack(project);
  std::filesystem::create_directories(dir.path() / "Flash");
  for (const auto& [name, bytes] : Project::retained()) kv::test::WriteFile(dir.path() / "Flash" / name, bytes.data(), bytes.size());
  const uint32_t curve = rgb565_to_rgb888(colour_to_rgb565(Project::curve_colour));
  auto drawn = [&](const QImage& f) {
    const Project::Place& p = Project::plot;
    for (int y = p.y; y <= p.y + p.height; ++y)
      for (int x = p.x; x <= p.x + p.width; ++x)
        if (lcd_at(f, x, y) == curve) return true;
    return false;
  };
  ASSERT_NO_FATAL_FAILURE(run_headless(dir, project, drawn, "png first.png\nquit\n", "QVHMI_CLOCK='2024-05-06 14:30:00'"));
  const QImage first(QString::fromStdString(dir / "first.png"));
  ASSERT_FALSE(first.isNull());

  // Labels of 8 characters of 16-pixel digits, 8 pixels apart, centred under both ends;
  // the window shows the panel's drawing one pixel down and to the left.
  const Project::Place& p = Project::plot;
  const int y = p.y + p.height + 15, left = p.x - 32, width = p.width + 64;
  auto black_in_shot = [&] {
    std::vector<bool> b;
    for (int r = y; r < y + 16; ++r)
      for (int x = left; x < left + width; ++x) b.push_back(lcd_at(first, x - 1, r + 1) == 0);
    return b;
  };
  auto black_for = [&](int end) {
    lcd_reset();
    lcd_fill_block(left, left + width, y, y + 16, Project::trend_picture, 0);
    for (int n = 0; n < 2; ++n) {
      const int t = end - 10 + 10 * n;
      char label[9];
      std::snprintf(label, sizeof label, "%02d:%02d:%02d", t / 3600 % 24, t / 60 % 60, t % 60);
      for (int k = 0; k < 8; ++k) lcd_draw_big_digit(left + p.width * n + 8 * k, y, uint8_t(label[k]), 0, 255, 16, 0, 0);
    }
    std::vector<bool> b;
    for (int r = y; r < y + 16; ++r)
      for (int x = left; x < left + width; ++x) b.push_back(lcd_get_pixel(uint32_t(x), uint32_t(r)) == 0);
    return b;
  };
  const std::vector<bool> shown = black_in_shot();
  int matched = -1;
  for (int s = 0; s < 60 && matched < 0; ++s)
    if (black_for(14 * 3600 + 30 * 60 + s) == shown) matched = s;
  EXPECT_GE(matched, 0) << "the labels end at no moment of 14:30:00 .. 14:30:59, kept in " << dir.path();
  EXPECT_NE(black_for(14 * 3600 + 5 * 60 + 10), shown) << "the records' times";
}

// The retained alarm history and collector records a last run left in the Flash folder:
// the first screen shows them in the history alarm table, the history data table and the
// history trend; 清除掉电 empties all three, and the exit's save keeps them empty.
TEST(QvhmiProgram, TheRetainedHistoryIsShownAndClearedForGood) {
  using Project = fixture::HistoryScreenProject;
  kv::test::TempDir dir("qvhmi_history_screen");
  fixture::ProjectArchive project;
  Project().pack(project);
  std::filesystem::create_directories(dir.path() / "Flash");
  for (const auto& [name, bytes] : Project::retained()) kv::test::WriteFile(dir.path() / "Flash" / name, bytes.data(), bytes.size());

  const uint32_t curve = rgb565_to_rgb888(colour_to_rgb565(Project::curve_colour));
  auto curve_pixels = [&](const QImage& f) {
    int n = 0;
    const Project::Place& p = Project::plot;
    for (int y = p.y; y <= p.y + p.height; ++y)
      for (int x = p.x; x <= p.x + p.width; ++x) n += lcd_at(f, x, y) == curve;
    return n;
  };
  auto text_in = [](const QImage& f, const Project::Place& at, int rows, int row) { return table_row_text(f, at, rows, row); };
  auto trend_up = [](const QImage& f) {
    return lcd_at(f, Project::trend.x + 2, Project::trend.y + 2) == rgb565_to_rgb888(Project::trend_picture);
  };
  auto restored = [&](const QImage& f) {
    return recording_screen_up(f) && trend_up(f) && text_in(f, Project::alarm_table, Project::alarm_rows, 2) > 0 &&
           text_in(f, Project::data_table, Project::data_rows, 9) > 0 && curve_pixels(f) > 0;
  };
  auto cleared = [&](const QImage& f) {
    if (!std::filesystem::exists(dir.path() / "restored") || !recording_screen_up(f) || !trend_up(f)) return false;
    for (int row = 0; row < Project::data_rows; ++row)
      if (text_in(f, Project::data_table, Project::data_rows, row) > 0) return false;
    return text_in(f, Project::alarm_table, Project::alarm_rows, 0) == 0 && curve_pixels(f) == 0;
  };
  const std::string script = kv::test::ScriptAnswer::AwaitLine(dir.path() / "restored") +
                             "png restored.png\nmenu 32776\n" + kv::test::ScriptAnswer::AwaitLine(dir.path() / "cleared") +
                             "wait 500\npng cleared.png\nquit\n";
  ASSERT_NO_FATAL_FAILURE(run_headless_awaiting(dir, project, {{"restored", restored}, {"cleared", cleared}}, script));

  // The three parts as the last run left them: the newest alarm first, the ten records,
  // and their curve. The trend's time labels end at the panel clock's time, which runs on
  // while the program starts; they are left out here.
  const Project::Place labels = {Project::trend.x, Project::plot.y + Project::plot.height + 10, Project::trend.width, 30};
  const QImage first(QString::fromStdString(dir / "restored.png"));
  for (const auto& [name, at] : {std::pair<const char*, Project::Place>{"history alarm table", Project::alarm_table},
                                 {"history data table", Project::data_table},
                                 {"history trend", Project::trend}}) {
    EXPECT_EQ(lcd_region_differences(first, "history_screen_restored.png", at, labels), 0)
        << name << ", kept in " << dir.path();
  }
  // Emptied: the tables' pictures alone and the trend without its curve.
  const QImage emptied(QString::fromStdString(dir / "cleared.png"));
  EXPECT_EQ(lcd_region_differences(emptied, "history_screen_cleared.png", {0, 0, lcd_width(), lcd_height()}, labels), 0)
      << "kept in " << dir.path();

  const std::string alarms = kv::test::ReadFile(dir.path() / "Flash" / "poweroffsavehisalarm.dat");
  ASSERT_EQ(alarms.size(), 35842u);
  EXPECT_EQ(alarms.substr(0, 2), std::string("\0\0", 2)) << "no alarm in the saved history";
  const std::string length = kv::test::ReadFile(dir.path() / "Flash" / "poweroffhisdatalength.dat");
  ASSERT_EQ(length.size(), 128u);
  EXPECT_EQ(length.substr(0, 8), std::string(8, '\0')) << "no record saved";
  EXPECT_EQ(kv::test::ReadFile(dir.path() / "Flash" / "poweroffhisdata.dat"), "");
}

}  // namespace
