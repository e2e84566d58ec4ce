// The program online against a real PLC: QVHMI run headless on a project whose COM1 link
// is a Modbus RTU master, its serial device one end of a socat pty pair, the libmodbus
// RTU slave program on the other. The run mode on the command line is read by nothing:
// with -on and -off alike the slave answers the screen's blocks over and over.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "platform/core/tests/serial_port_pty_support.h"
#include "simulator/firmware/tests/fixture/link_project.h"
#include "simulator/firmware/tests/modbus_slave_process.h"
#include "simulator/host/tests/touch_script.h"
#include "tests/support/script_answer.h"
#include "tests/support/test_files.h"

namespace {

// The program and its Modbus RTU module copied into `dir`; the program's path.
std::string copy_program(const kv::test::TempDir& dir) {
  std::filesystem::copy_file(std::string(KV_PROGRAM_DIR) + "/QVHMI", dir / "QVHMI");
  std::filesystem::copy_file(std::string(KV_PROGRAM_DIR) + "/ModbusRtu.so", dir / "ModbusRtu.so");
  return dir / "QVHMI";
}

// The same, with the fixture project `Project` packed beside it as its archive.
template <class Project>
std::string copy_program_on(const kv::test::TempDir& dir) {
  fixture::ProjectArchive project;
  Project().pack(project);
  EXPECT_TRUE(project.write(dir / "Kestrun.hmi"));
  return copy_program(dir);
}

// The program run headless on `device` in run mode `mode` ("-on" or "-off"), with the
// script "script.txt" and the project "Kestrun.hmi" of `dir`; its output. A run that
// hangs is ended by the time-out and fails with its status 124.
std::string run_script(const kv::test::TempDir& dir, const std::string& program, const std::string& device,
                       const std::string& mode, int* status) {
  return kv::test::RunCommand("QVHMI_HEADLESS=1 QVHMI_SERIAL_DEVICE='" + device + "' QVHMI_SCRIPT='" +
                                  (dir / "script.txt") + "' timeout 300 '" + program + "' '" + (dir / "Kestrun.hmi") +
                                  "' " + mode + " 3 0 480 320 2>&1",
                              status);
}

TEST(QvhmiLinkPeer, TheSlaveAnswersTheScreensBlocksOverAndOver) {
  kv::test::TempDir dir("qvhmi_link");
  const std::string program = copy_program_on<fixture::ModbusLinkProject>(dir);
  // The run ends once the slave answered the screen's blocks five times each, after the
  // boot (logo and start-up waits) and however long the machine takes.
  const std::filesystem::path polled = dir.path() / "polled";
  kv::test::WriteFile(dir.path() / "script.txt", kv::test::ScriptAnswer::AwaitLine(polled) + "quit\n");

  for (const char* mode : {"-on", "-off"}) {
    SCOPED_TRACE(mode);
    serial_pty_pair pty;
    ASSERT_TRUE(pty.start());
    modbus_slave_process slave;
    const std::string log = dir / (std::string("slave") + mode + ".log");
    ASSERT_TRUE(slave.start(pty.b, 9600, 1, log));
    std::filesystem::remove(polled);
    kv::test::ScriptAnswer answer(polled,
                                  [&] { return slave.answered("3 100 1") >= 5 && slave.answered("1 0 8") >= 5; });
    int status = -1;
    const std::string out = run_script(dir, program, pty.a, mode, &status);
    slave.stop();
    pty.stop();
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_GE(slave.answered("3 100 1"), 5) << "4x100, read over and over\n" << out;
    EXPECT_GE(slave.answered("1 0 8"), 5) << "the coils' byte of coil 1\n" << out;
    EXPECT_EQ(out.find("QVHMI serial:"), std::string::npos) << out;
  }
}

// A momentary button on coil 1, touched by the script: the slave sees the coil written ON
// at the press and OFF after the release.
TEST(QvhmiLinkPeer, AMomentaryButtonWritesOnThenOff) {
  using Project = fixture::ModbusTouchProject;
  kv::test::TempDir dir("qvhmi_touch_link");
  const std::string program = copy_program_on<Project>(dir);
  // Window points: the LCD starts at 59, 72.
  const std::string press = "press " + std::to_string(59 + Project::momentary.centre_x()) + " " +
                            std::to_string(72 + Project::momentary.centre_y());
  // The press once the link polls (the screen is up), the release once the slave saw the
  // coil written ON, the quit once it saw it OFF and polling went on.
  const std::filesystem::path online = dir.path() / "online", on = dir.path() / "on", off = dir.path() / "off";
  using kv::test::ScriptAnswer;
  kv::test::WriteFile(dir.path() / "script.txt", ScriptAnswer::AwaitLine(online) + press + "\n" +
                                                     ScriptAnswer::AwaitLine(on) + "release\n" +
                                                     ScriptAnswer::AwaitLine(off) + "quit\n");

  serial_pty_pair pty;
  ASSERT_TRUE(pty.start());
  modbus_slave_process slave;
  ASSERT_TRUE(slave.start(pty.b, 9600, 1, dir / "slave.log"));
  ScriptAnswer polling(online, [&] { return slave.answered("1 0 8") >= 1; });
  ScriptAnswer written_on(on, [&] { return slave.answered("5 1 65280") >= 1; });
  ScriptAnswer written_off(off, [&] { return slave.answered("5 1 0") >= 1 && slave.answered("1 0 8") >= 5; });
  int status = -1;
  const std::string out = run_script(dir, program, pty.a, "-off", &status);
  slave.stop();
  pty.stop();
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  const std::vector<std::string> requests = slave.requests();
  std::vector<std::string> writes;
  for (const std::string& r : requests) {
    if (r.rfind("5 ", 0) == 0) writes.push_back(r);
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"5 1 65280", "5 1 0"})) << "coil 1 ON, then OFF\n" << out;
  EXPECT_GE(slave.answered("1 0 8"), 5) << "polling went on around the writes";
}

// A value typed on the keypad of a numeric entry on 4x100 (2 decimals): 12.34 ENTER
// reaches the slave as 1234 written into the register.
TEST(QvhmiLinkPeer, AnEnteredValueIsWrittenToThePlc) {
  using Project = fixture::ModbusEntryProject;
  kv::test::TempDir dir("qvhmi_entry_link");
  const std::string program = copy_program_on<Project>(dir);
  TouchScript touches(dir);
  const std::filesystem::path online = dir.path() / "online", written = dir.path() / "written";
  const auto& n = Project::numeric;
  std::string script = kv::test::ScriptAnswer::AwaitLine(online);
  script += touches.open(n.centre_x(), n.centre_y(), keypad_shown);
  script += touches.keys("12.34n", true);
  script += kv::test::ScriptAnswer::AwaitLine(written) + "quit\n";
  kv::test::WriteFile(dir.path() / "script.txt", script);

  serial_pty_pair pty;
  ASSERT_TRUE(pty.start());
  modbus_slave_process slave;
  ASSERT_TRUE(slave.start(pty.b, 9600, 1, dir / "slave.log"));
  kv::test::ScriptAnswer polling(online, [&] { return slave.answered("3 100 1") >= 1; });
  kv::test::ScriptAnswer write_seen(written, [&] { return slave.answered("6 100 1234") >= 1; });
  const auto frames = frame_answers(dir.path(), touches.awaits);
  int status = -1;
  const std::string out =
      kv::test::RunCommand("QVHMI_HEADLESS=1 QVHMI_SERIAL_DEVICE='" + pty.a + "' QVHMI_FRAMES='" + dir.path().string() +
                               "' QVHMI_SCRIPT='" + (dir / "script.txt") + "' timeout 300 '" + program + "' '" +
                               (dir / "Kestrun.hmi") + "' -on 3 0 480 320 2>&1",
                           &status);
  slave.stop();
  pty.stop();
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  std::vector<std::string> writes;
  for (const std::string& r : slave.requests()) {
    if (r.rfind("6 ", 0) == 0 || r.rfind("16 ", 0) == 0) writes.push_back(r);
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"6 100 1234"})) << "one write of the entered value\n" << out;
}

// Whether a frame shows the communication-error box: its red inside at LCD 45, 106 (the
// LCD starts at 59, 72 in the window).
bool error_box_shows(const QImage& shot) {
  const QColor inside = shot.pixelColor(59 + 45, 72 + 106);
  return inside.red() > 200 && inside.green() < 60 && inside.blue() < 60;
}

// QVHMI run headless and offline on the archive in `dir` with a silent line: the script's
// `before` lines, then, once a frame shows the error box, its `after` lines and the quit.
// The program's output; its status in *status.
std::string run_until_error_box(const kv::test::TempDir& dir, const std::string& program, const std::string& before,
                                const std::string& after, int* status) {
  const std::filesystem::path shown = dir.path() / "shown";
  kv::test::WriteFile(dir.path() / "script.txt", before + kv::test::ScriptAnswer::AwaitLine(shown) + after + "quit\n");
  serial_pty_pair pty;  // the far end stays silent
  if (!pty.start()) return "no pty pair";
  kv::test::ScriptAnswer answer(shown, kv::test::FrameShows(dir.path(), error_box_shows));
  const std::string out =
      kv::test::RunCommand("QVHMI_HEADLESS=1 QVHMI_SERIAL_DEVICE='" + pty.a + "' QVHMI_FRAMES='" + dir.path().string() +
                               "' QVHMI_SCRIPT='" + (dir / "script.txt") + "' timeout 300 '" + program + "' '" +
                               (dir / "Kestrun.hmi") + "' -off 3 0 480 320 2>&1",
                           status);
  pty.stop();
  return out;
}

// No PLC on the line from the start: after the link's four time-outs the communication-
// error box stands over the screen with COM1's settings and PLC model, and the panel goes
// on: the script plays to its end.
TEST(QvhmiLinkPeer, WithoutAPlcTheErrorBoxShowsAndThePanelRuns) {
  kv::test::TempDir dir("qvhmi_no_plc");
  const std::string program = copy_program_on<fixture::ModbusLinkProject>(dir);
  // The red box at LCD 40, 102 (the LCD starts at 59, 72 in the window), its yellow frame
  // outside it, white texts inside; the picture is taken once a frame shows the box, after
  // the four time-outs of 8 s each and however long the machine takes.
  int status = -1;
  const std::string out = run_until_error_box(dir, program, "", "png box.png\nwait 500\npng later.png\n", &status);
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  const QImage box(QString::fromStdString(dir / "box.png"));
  ASSERT_FALSE(box.isNull()) << out;
  EXPECT_TRUE(std::filesystem::exists(dir / "later.png")) << "the panel goes on";
  const QColor inside = box.pixelColor(59 + 45, 72 + 106), frame = box.pixelColor(59 + 36, 72 + 150);
  EXPECT_TRUE(error_box_shows(box)) << inside.name().toStdString();
  EXPECT_TRUE(frame.red() > 60 && frame.green() > 60 && frame.blue() < 40) << frame.name().toStdString();
  int white = 0;
  for (int y = 72 + 110; y < 72 + 200; ++y)
    for (int x = 59 + 100; x < 59 + 400; ++x) {
      const QColor c = box.pixelColor(x, y);
      white += c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
    }
  EXPECT_GT(white, 100) << "the link's settings in the box";
}

// QVHMI run online on `project` against the peer answering stations 1 and 2, until the
// peer answered six requests and a second more; the peer's log is dir/peer.log, the
// program's output in *out.
void run_against_two_stations(const kv::test::TempDir& dir, const fixture::ProjectArchive& project, std::string* out) {
  const std::string program = copy_program(dir);
  ASSERT_TRUE(project.write(dir / "Kestrun.hmi"));
  const std::filesystem::path online = dir.path() / "online";
  kv::test::WriteFile(dir.path() / "script.txt", kv::test::ScriptAnswer::AwaitLine(online) + "wait 1000\nquit\n");
  serial_pty_pair pty;
  ASSERT_TRUE(pty.start());
  modbus_slave_process peer;
  ASSERT_TRUE(peer.start(pty.b, 9600, 1, dir / "peer.log", 2));
  kv::test::ScriptAnswer answer(online, [&] { return peer.requests().size() >= 6; });
  int status = -1;
  *out = run_script(dir, program, pty.a, "-on", &status);
  peer.stop();
  pty.stop();
  ASSERT_EQ(WEXITSTATUS(status), 0) << *out;
}

// Station mode: one line, two PLCs. The peer answers stations 1 and 2 from a mapping
// each; QVHMI reads the two parts' slots in turn, each at its own station.
TEST(QvhmiLinkPeer, StationModeReadsEachSlotAtItsStation) {
  kv::test::TempDir dir("qvhmi_stations");
  fixture::ProjectArchive project;
  fixture::StationLinkProject().pack(project);
  std::string out;
  ASSERT_NO_FATAL_FAILURE(run_against_two_stations(dir, project, &out));
  modbus_slave_process peer;
  peer.log_path = dir / "peer.log";
  const std::vector<std::string> lines = peer.requests();
  ASSERT_GE(lines.size(), 6u) << out;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(lines[i] == "1 3 100 1" || lines[i] == "2 3 100 1") << lines[i];
    EXPECT_NE(lines[i].substr(0, 1), lines[i + 1].substr(0, 1)) << "the stations take turns";
  }
}

// Online, a transfer on every pass of 4x100 of station 2 (4321 there) into the retained
// LW3001: after the quit the retained local memory holds it at byte 2, low byte first.
TEST(QvhmiLinkPeer, ATransferFromThePlcReachesTheRetainedWords) {
  kv::test::TempDir dir("qvhmi_plc_transfer");
  fixture::ModbusLinkProject link;
  link.com1.station = 2;
  fixture::ProjectArchive project;
  link.pack(project);
  fixture::TrendFile trends;
  fixture::DataTransfer copy;
  copy.period = 0;
  copy.source = fixture::Address{1, 2, 'D', 100};
  copy.target = fixture::Address{0, 0, 'W', 3001};
  trends.transfers = {copy};
  project.set("trendParaFile.dat", trends.bytes());
  std::string out;
  ASSERT_NO_FATAL_FAILURE(run_against_two_stations(dir, project, &out));
  const std::string retained = kv::test::ReadFile(dir.path() / "Flash" / "powerofflblw.dat");
  ASSERT_EQ(retained.size(), 3000u) << out;
  EXPECT_EQ(uint8_t(retained[2]), 0xE1);
  EXPECT_EQ(uint8_t(retained[3]), 0x10);
}

// Analog alarms online, from the alarm file through the panel's reads of the PLC to the
// alarm history: three words 4x300..4x302 all at 950, each with its own zones in use. A
// zone in use holds its values whatever the limit of a neighbour that is not in use; a
// zone not in use raises nothing. The run ends once a bit alarm on coil 5, switched on
// after the slave has answered the analog reads, opened screen 1 (whose display reads
// 4x200): by that scan every analog alarm has been judged on 950.
TEST(QvhmiLinkPeer, AnalogAlarmsRaiseInTheZonesInUseOnly) {
  kv::test::TempDir dir("qvhmi_analog_alarms");
  fixture::ModbusLinkProject link;
  fixture::Bytes display = fixture::part_record(16, 20, 30, 40, 40);
  display[40] = 1;
  display[41] = 1;
  display[42] = 'D';
  kv::WriteBe24(&display[43], 200);
  fixture::put_part(link.pages, 1, 0, display);
  fixture::ProjectArchive project;
  link.pack(project);
  fixture::AlarmFile alarms;
  alarms.bits_on = true;
  alarms.first_bit = fixture::Address{1, 1, 'Y', 5};
  alarms.bit_alarms = {fixture::BitAlarm{1, "MARK", 2, 0}};
  alarms.analog_on = true;
  alarms.analog_first = fixture::Address{1, 1, 'D', 300};
  struct Zone {
    uint8_t on;
    uint32_t limit;
  };
  const std::array<std::array<Zone, 4>, 3> words = {{
      {{{0, 0}, {0, 0}, {1, 900}, {0, 0}}},        // the high zone alone, the highest at 0
      {{{0, 0}, {0, 0}, {1, 900}, {1, 60000}}},    // the high zone below the highest
      {{{0, 0}, {0, 0}, {1, 2000}, {0, 0}}},       // nothing in use holds 950
  }};
  for (size_t w = 0; w < words.size(); ++w) {
    std::array<fixture::AnalogZone, 4> zones{};
    for (size_t z = 0; z < 4; ++z) {
      zones[z].enabled = words[w][z].on;
      zones[z].value = words[w][z].limit;
      zones[z].message = "W" + std::to_string(w) + " Z" + std::to_string(z);
    }
    alarms.analog_alarms.push_back(zones);
  }
  project.set("alarmFile.dat", alarms.bytes());
  const std::string program = copy_program(dir);
  ASSERT_TRUE(project.write(dir / "Kestrun.hmi"));

  serial_pty_pair pty;
  ASSERT_TRUE(pty.start());
  modbus_slave_process slave;
  slave.values_path = dir / "plc.txt";
  const std::string values = "hr 300 950\nhr 301 950\nhr 302 950\n";
  kv::test::WriteFile(slave.values_path, values + "coil 5 0\n");
  ASSERT_TRUE(slave.start(pty.b, 9600, 1, dir / "slave.log"));
  auto analog_reads = [&] {
    int n = 0;
    for (const std::string& line : slave.requests()) n += line.rfind("3 300 ", 0) == 0 ? 1 : 0;
    return n;
  };
  const std::filesystem::path switched = dir.path() / "switched";
  bool coil_on = false;
  kv::test::ScriptAnswer answer(switched, [&] {
    if (!coil_on && analog_reads() >= 2) {
      kv::test::WriteFile(slave.values_path, values + "coil 5 1\n");
      coil_on = true;
    }
    return coil_on && slave.answered("3 200 1") >= 1;
  });
  kv::test::WriteFile(dir.path() / "script.txt", kv::test::ScriptAnswer::AwaitLine(switched) + "quit\n");
  int status = -1;
  const std::string out = run_script(dir, program, pty.a, "-on", &status);
  slave.stop();
  pty.stop();
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  ASSERT_GE(slave.answered("3 200 1"), 1) << "screen 1 never opened\n" << out;
  // The history the panel keeps over a power cycle: the count, then 50 bytes a message.
  const std::string history = kv::test::ReadFile(dir.path() / "Flash" / "poweroffsavehisalarm.dat");
  ASSERT_GE(history.size(), 2u) << out;
  const size_t count = uint8_t(history[0]) | uint8_t(history[1]) << 8;
  std::vector<std::string> recorded;
  for (size_t i = 0; i < count && 2 + 50 * (i + 1) <= history.size(); ++i)
    recorded.push_back(std::string(history.c_str() + 2 + 50 * i));
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(recorded, (std::vector<std::string>{"MARK", "W0 Z2", "W1 Z2"})) << out;
}

}  // namespace

namespace {

// The touch project on a PLC family the simulator has no driver for (三菱 FX, with the
// link program the compile packs) and a numeric display on its D100: the local button
// works while COM1 tries its PLC.
struct NoDriverTouchProject : fixture::TouchProject {
  fixture::LinkPara com1;
  NoDriverTouchProject() {
    fixture::Bytes display = fixture::part_record(16, 20, 30, 40, 40);
    display[40] = 1;  // COM1, station 1, letter D, register 100
    display[41] = 1;
    display[42] = 'D';
    kv::WriteBe24(&display[43], 100);
    fixture::put_part(pages, 0, 5, display);
    pages.set_part_count(0, 6);
    com1.family = 0;
    com1.model = 0;
    com1.baud = 3;
    com1.data_bits = 1;
    com1.parity = 0;
    com1.station = 1;
  }
  void pack(fixture::ProjectArchive& project) const {
    fixture::TouchProject::pack(project);
    project.set("com1ParaFile.dat", com1.bytes());
    project.set("com1prog.bin", fixture::Bytes{'F', 'X', 0, 1});
  }
};

// A family without a simulator driver: the program starts, its log names the missing
// driver once, local memory works, and after the link's time-outs the communication-error
// box stands over the screen as it does on a panel without its PLC.
TEST(QvhmiLinkPeer, AFamilyWithoutADriverRunsLikeAPanelWithoutItsPlc) {
  using Project = NoDriverTouchProject;
  kv::test::TempDir dir("qvhmi_no_driver");
  const std::string program = copy_program_on<Project>(dir);
  const std::string tap = "press " + std::to_string(59 + Project::set_lb3000.centre_x()) + " " +
                          std::to_string(72 + Project::set_lb3000.centre_y()) + "\nwait 400\nrelease\nwait 600\n";
  int status = -1;
  const std::string out = run_until_error_box(dir, program, tap, "png box.png\n", &status);
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  int naming = 0;
  for (size_t at = 0; (at = out.find("QVHMI link driver:", at)) != std::string::npos; ++at) ++naming;
  EXPECT_EQ(naming, 1) << "the missing driver named once\n" << out;
  EXPECT_NE(out.find("MelsecFx.so"), std::string::npos) << out;
  const QImage box(QString::fromStdString(dir / "box.png"));
  ASSERT_FALSE(box.isNull()) << out;
  EXPECT_TRUE(error_box_shows(box));
  const std::string retained = kv::test::ReadFile(dir.path() / "Flash" / "powerofflblw.dat");
  ASSERT_EQ(retained.size(), 3000u) << out;
  EXPECT_EQ(retained[2000], 1) << "LB3000 set by the local button";
}

}  // namespace
