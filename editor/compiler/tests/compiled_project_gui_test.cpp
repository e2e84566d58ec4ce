// A project compiled by the worker as the panel reads it: each parameter file byte for byte
// against the simulator fixture's layout of the same settings, every field through the
// simulator's own readers, and the archive booted in the real QVHMI to its first screen.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "editor/compiler/tests/compile_fixture.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/project_files.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"
#include "simulator/firmware/trend_file.h"
#include "tests/support/script_answer.h"
#include "tests/support/test_files.h"

namespace kv::compiler::test {
namespace {

namespace fs = std::filesystem;

// Link 0 word n: station 100, letter 'W'.
project::StoredAddress Lw(int n) { return {0, 1, 100, std::to_string(n), "LW"}; }
// The same address as Lw(n) in the form the simulator fixture takes: the letter as a character and
// the number as an integer. One builds the project and the other the expected bytes, so a change
// to station or letter must be made in both.
fixture::Address FixtureLw(uint32_t n) { return {0, 100, 'W', n}; }

// A green 480 x 320 screen with a lamp, a titled window with two trend graphs, and every
// table of the parameter files set.
struct SettingsProject : FixtureProject {
  // The values are chosen to differ from one another where they can, so that a field written in a
  // neighbour's place shows. EachFileHasTheFixtureLayoutOfItsSettings and
  // TheSimulatorsReadersTakeEveryField repeat these numbers by hand; a change here needs the same
  // change in both.
  SettingsProject() {
    vx::VxSheet* main = AddScreen(480, 320, 0x00FF00, u"main");
    AddPart(main, 26, 10, 10, 60, 30);
    vx::VxSheet* window = AddScreen(200, 100, 0xFFFFFF, u"window");
    // Row 1 belongs to the second screen added, so the window must stay the second AddScreen call.
    project::ScreenTableEntry& w = tables->screens[1];
    w.pageKind = 1;
    w.placement = 1;
    w.posX = 40;
    w.posY = 30;
    w.titleBar = w.closeButton = 1;
    w.title = "\xB1\xA8\xBE\xAF";  // 报警 in GBK
    // The order of the two graphs matters: the one added last takes slot 0, and the slot decides
    // each group's data address and its place in the trend file.
    AddPart(window, 31, 10, 10, 80, 40);
    AddPart(window, 31, 100, 10, 80, 40);

    project.panelType = 3;
    tables->system.panelModel = 3;
    tables->links[0] = {.linkNumber = "1", .linkName = {}, .deviceMaker = 0, .deviceModel = 1,
                        .addressInterval = 3, .baudRate = 3, .dataBits = 1, .parity = 1, .stopBits = 0,
                        .panelStation = 1, .plcStation = 2, .commTimeMs = 100, .retries = 3,
                        .addressMode = 0};  // 9600 8E1
    tables->links[1] = {.linkNumber = "2", .linkName = {}, .deviceMaker = 4, .deviceModel = 0,
                        .addressInterval = 5, .baudRate = 7, .dataBits = 0, .parity = 2, .stopBits = 1,
                        .panelStation = 0, .plcStation = 9, .commTimeMs = 250, .retries = 5, .addressMode = 1};

    // Trigger, source, target.
    tables->transfers.count = 2;
    // The four numbers are mode, period, unit and count, as the simulator's reader names them:
    // transfer 0 has mode 1, period 5, unit 1 and count 4.
    tables->transfers.entries[0] = {1, 5, 1, 4, Lw(30), Lw(10), Lw(20)};
    tables->transfers.entries[1] = {2, 1, 0, 16, Lw(31), Lw(11), Lw(21)};

    project::DigitalAlarmArea& alarms = tables->bitAlarms;
    alarms.sizeIndex = 3;
    alarms.readAddress = Lw(100);
    alarms.scanSeconds = 2;
    // Alarms are numbered from 1 in this table and row 0 is not used, so entries[1] is read back
    // as alarm 0 and entries[3] as alarm 2.
    alarms.entries[1] = {1, "overheat", 2, 0};
    alarms.entries[2] = {0, "low oil", 0, 1};
    alarms.entries[3] = {1, "door", 1, 2};

    tables->system.recipesEnabled = 1;
    project::RecipeTable& r = tables->recipes;
    r.recipeName = "mix";
    r.itemCount = 10;
    r.recipeCount = 4;
    r.dataType = 1;
    r.writeToPlc = 1;
    r.writeAddress = Lw(200);
    r.readAddress = Lw(300);
    r.recipeNames = {"a", "b", "c", "d"};
    // 10 items in 4 recipes are 40 values, and 80 words are filled for them. They run from 1000 to
    // 1079 without a repeat, so a shifted or swapped word is noticed.
    for (uint16_t i = 0; i < 80; ++i) r.recipeValues[i] = uint16_t(1000 + i);

    tables->system.collectorCount = 1;
    project::HistoryCollector& h = tables->collector;
    // The number of channels in use: two are filled below, and the reader reports it as the item
    // count, 2.
    h.sampleLength = 2;
    h.sampleTotal = 500;
    h.intervalSeconds = 3;
    h.fullLimitPercent = 80;
    h.readAddress = Lw(400);
    // The gain is stored as a whole number followed by its count of decimals: -15 with 1 is read
    // back as -1.5. The offset works the same way, 25 with 0 decimals being 25.
    h.channels[0] = {"temp", 2, 0, 5, 1, 1, -15, 1, 25, 0};
    h.channels[1] = {"speed", 0, 0, 4, 0, 0, 1, 0, 0, 0};
  }

  // The request, with graphs that register their sampling group as the encoders do.
  CompileRequest GraphRequest() {
    CompileRequest r = Request();
    // Replaces the handling of kind 31 for this request only, with one that draws nothing and just
    // appends a sampling group. The data address is 500 plus the slot, which gives the two graphs
    // 500 and 501 and lets the tests tell which group came from which part.
    r.kinds.Set(31, {[](const PartJob& job, PartRecord&) {
                       TrendGroupEntry e;
                       e.links = {0, 0, 0};
                       e.stations = {100, 100, 100};
                       e.letters = {'B', 'W', 'B'};
                       e.numbers = {5, 500 + job.slot, 6};
                       e.dataType = 1;
                       e.groupCount = 2;
                       e.screen = job.screen;
                       e.partIndex = job.slot;
                       e.kind = 31;
                       e.samplingSeconds = 300;
                       job.trendGroups->Append(e);
                       return std::string();
                     },
                     nullptr});
    return r;
  }
};

std::vector<uint8_t> Bytes(const std::string& path) {
  const std::string s = kv::test::ReadFile(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The project is compiled once and the tests share the result, reading the compile folder and the
// archive without changing them. A test that writes there would disturb the ones after it.
class CompiledProject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    project_ = new SettingsProject;
    const auto events = RunCompile(project_->GraphRequest());
    // Only remembered here; SetUp makes the check, so each test of the suite reports the failed
    // compile together with its log.
    compiled_ = FirstValue(events, CompileEventKind::Finished) == 1;
    for (const auto& line : Texts(events, CompileEventKind::OutputLine)) log_ += line + "\n";
    for (const auto& line : Texts(events, CompileEventKind::DebugLog)) log_ += line + "\n";
  }
  static void TearDownTestSuite() {
    // Deleted only after the last test, since the tests take the paths of the archive and the
    // compile folder from this object.
    delete project_;
    project_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test goes on to read files
  // that a failed compile did not write.
  void SetUp() override { ASSERT_TRUE(compiled_) << log_; }
  std::vector<uint8_t> Compiled(const std::string& name) const { return Bytes(project_->CompileFolder() + "/" + name); }

  // Static because gtest builds a new fixture object for each test, while the compile has to
  // outlive them all.
  static SettingsProject* project_;
  static bool compiled_;
  static std::string log_;
};
SettingsProject* CompiledProject::project_ = nullptr;
bool CompiledProject::compiled_ = false;
std::string CompiledProject::log_;

TEST_F(CompiledProject, EachFileHasTheFixtureLayoutOfItsSettings) {
  fixture::SystemPara para;
  para.panel_type = 3;
  // SettingsProject sets neither the blink period nor the start picture time, so 5 and 1 are what
  // the project holds without being told.
  para.blink_period = 5;
  para.start_picture_seconds = 1;

  // `main` keeps the record's defaults, so these have to describe the plain 480 x 320 screen; only
  // the window's fields are filled in.
  fixture::ScreenRec main;
  fixture::ScreenRec window;
  window.kind = 1;
  window.width = 200;
  window.height = 100;
  window.placement = 1;
  window.x = 40;
  window.y = 30;
  window.title_bar = window.close_box = 1;
  window.title = "\xB1\xA8\xBE\xAF";

  // The graph last in the sheet's order takes slot 0 and is encoded first.
  fixture::TrendFile trends;
  // `part` stands for the slot: group 0 reads word 500 and group 1 word 501, the same sum the
  // encoder in GraphRequest makes.
  for (uint8_t part = 0; part < 2; ++part) {
    fixture::TrendGroupRec g;
    g.read_trigger = {0, 100, 'B', 5};
    g.data = {0, 100, 'W', 500u + part};
    g.clear_trigger = {0, 100, 'B', 6};
    g.channels = 2;
    g.data_type = 1;
    g.screen = 1;
    g.part = part;
    g.seconds = 300;
    trends.groups.push_back(g);
  }
  // The addresses stand here as source, target, trigger, while the project's table has the trigger
  // first: Lw(30), Lw(10), Lw(20) there is 10, 20, 30 here.
  trends.transfers = {{1, 5, 1, 4, FixtureLw(10), FixtureLw(20), FixtureLw(30)},
                      {2, 1, 0, 16, FixtureLw(11), FixtureLw(21), FixtureLw(31)}};

  fixture::AlarmFile alarms;
  alarms.bits_on = true;
  alarms.first_bit = FixtureLw(100);
  alarms.scan_time = 2;
  // The list starts with the project's entries[1], as the file has no record for the unused row 0.
  alarms.bit_alarms = {{1, "overheat", 2, 0}, {0, "low oil", 0, 1}, {1, "door", 1, 2}};
  alarms.tail = 2048 - 11;  // the compiler's file is 55 x 3 + 2048 bytes; the fixture adds 11 of its own

  fixture::LinkPara com1;
  // The fixture's names differ from the project's: block_code is addressInterval, slave_kind is
  // panelStation, station is plcStation, cycle is commTimeMs, family and model are deviceMaker and
  // deviceModel.
  com1.baud = 3, com1.stop_bits = 0, com1.parity = 1, com1.data_bits = 1, com1.block_code = 3;
  com1.slave_kind = 1, com1.station = 2, com1.cycle = 100, com1.retries = 3, com1.family = 0, com1.model = 1;
  fixture::LinkPara com2;
  // The port number is given only for the second link; the first relies on the record's default.
  // The model is left out here too, since this link's deviceModel is 0.
  com2.com = 2;
  com2.baud = 7, com2.stop_bits = 1, com2.parity = 2, com2.data_bits = 0, com2.block_code = 5;
  com2.slave_kind = 0, com2.station = 9, com2.cycle = 250, com2.retries = 5, com2.family = 4, com2.station_mode = 1;

  fixture::RecipeFile recipe;
  recipe.name = "mix";
  recipe.items = 10;
  recipe.data_type = 1;
  recipe.write_to_plc = 1;
  recipe.write_station = 100, recipe.write_letter = 'W', recipe.write_reg = 200;
  recipe.read_station = 100, recipe.read_letter = 'W', recipe.read_reg = 300;
  recipe.group_names = {"a", "b", "c", "d"};
  for (uint16_t i = 0; i < 80; ++i) recipe.words.push_back(uint16_t(1000 + i));

  fixture::HistoryFile history;
  history.capacity = 500;
  history.period = 3;
  history.fill_percent = 80;
  history.data = FixtureLw(400);
  // Each item has one number fewer than its channel in the project: the 0 after the data type has
  // no counterpart in this record.
  history.items = {{"temp", 2, 5, 1, 1, -15, 1, 25, 0}, {"speed", 0, 4, 0, 0, 1, 0, 0, 0}};
  history.item_count = 2;  // byte 0, the sampling length

  // All expected bytes are built before the first comparison. The screens go in as main, then
  // window, the order in which the project added them.
  const std::pair<const char*, fixture::Bytes> files[] = {
      {"systemPara.dat", para.bytes()},      {"sheetPara.dat", fixture::sheet_para({main, window})},
      {"trendParaFile.dat", trends.bytes()}, {"alarmFile.dat", alarms.bytes()},
      {"com1ParaFile.dat", com1.bytes()},    {"com2ParaFile.dat", com2.bytes()},
      {"recipeFile.dat", recipe.bytes()},    {"HistoryFile.dat", history.bytes()},
  };
  for (const auto& [name, want] : files) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> got = Compiled(name);
    // Checked first, and fatally, because the loop below indexes `want` by the length of `got`.
    ASSERT_EQ(got.size(), want.size());
    // Stops at the first byte that differs, so the message gives the offset of the field to look
    // for. The casts make gtest print numbers instead of characters.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;
  }
  // These files are copied unchanged from the program folder, some under another name:
  // zikuQM82.dat becomes QVRamQM106.dat. Comparing with the source means the test needs no copy of
  // its own.
  EXPECT_EQ(Compiled("ziku.xbin"), Bytes(std::string(KV_PROGRAM_DIR) + "/dat/ziku.xbin"));
  EXPECT_EQ(Compiled("QVRamQM106.dat"), Bytes(std::string(KV_PROGRAM_DIR) + "/dat/zikuQM82.dat"));
  EXPECT_EQ(Compiled("QVRamQM1065A.dat"), Bytes(std::string(KV_PROGRAM_DIR) + "/dat2019/zikuQM825a.dat"));
  EXPECT_EQ(Compiled("com1Prog.bin"), Bytes(std::string(KV_PROGRAM_DIR) + "/Driver/FX_1.bin"));
  EXPECT_EQ(Compiled("com2Prog.bin"), Bytes(std::string(KV_PROGRAM_DIR) + "/Driver/FX_2.bin"));
}

TEST_F(CompiledProject, TheSimulatorsReadersTakeEveryField) {
  // The simulator keeps its settings in global tables. They are cleared first so that a value left
  // by an earlier test cannot pass for one read from this archive.
  fixture::reset_project_tables();
  fixture::FlashProject flash;
  // The archive has to be in place before reload() reads it, and the reload has to succeed before
  // project_files_load() fills the tables from it.
  fs::copy_file(project_->Archive(), flash.archive());
  ASSERT_GT(flash.reload(), 0) << flash_last_error();
  project_files_load();

  // One integer type for all the checks. Texts are entered as the result of strcmp, where 0 means
  // equal, and fractions are scaled and rounded first: the gain of -1.5 is compared as -15.
  struct Field {
    const char* name;
    int64_t got, want;
  };
  // The list is filled on the spot, so it must come after the load. Some values are expected in
  // the reader's units, not the project's: a sampling time of 300 s becomes 300000 ms, and the
  // block codes 3 and 5 become limits of 8 and 24. The window title is compared over 5 bytes, its
  // 4 GBK bytes and the closing zero.
  const Field fields[] = {
      {"screens", screen_count, 2},
      {"screen 0 width", screen_table[0].width, 480},
      {"screen 0 height", screen_table[0].height, 320},
      {"window kind", screen_table[1].kind, 1},
      {"window width", screen_table[1].width, 200},
      {"window placement", screen_table[1].placement, 1},
      {"window x", screen_table[1].x, 40},
      {"window y", screen_table[1].y, 30},
      {"window title bar", screen_table[1].title_bar, 1},
      {"window close box", screen_table[1].close_box, 1},
      {"window title", std::strncmp(screen_table[1].title, "\xB1\xA8\xBE\xAF", 5), 0},
      {"trend groups", trend_group_count, 2},
      {"group 0 kind", trend_groups[0].kind, 31},
      {"group 1 data address", trend_groups[1].data_address.address, 501},
      {"group 0 channels", trend_groups[0].channel_count, 2},
      {"group 0 period", trend_groups[0].period_ms, 300000},
      {"group 1 screen", trend_groups[1].options[0], 1},
      {"group 1 part", trend_groups[1].options[1], 1},
      {"transfers", data_transfer_count, 2},
      {"transfer 0 mode", data_transfers[0].mode, 1},
      {"transfer 0 period", data_transfers[0].period, 5},
      {"transfer 0 count", data_transfers[0].count, 4},
      {"transfer 0 source", data_transfers[0].source.address, 10},
      {"transfer 0 target", data_transfers[0].destination.address, 20},
      {"transfer 1 trigger", data_transfers[1].trigger.address, 31},
      {"transfer 1 unit", data_transfers[1].unit, 0},
      {"bit alarms on", bit_alarms.enabled, 1},
      {"bit alarms", bit_alarms.count, 3},
      {"first alarm bit", bit_alarms.first.address, 100},
      {"first alarm bit letter", bit_alarms.first.letter, 'W'},
      {"alarm 1 enabled", bit_alarms.alarms[1].enabled, 0},
      {"alarm 0 message", std::strcmp(bit_alarms.alarms[0].message, "overheat"), 0},
      {"alarm 0 raise screen", bit_alarms.alarms[0].raise_screen, 2},
      {"alarm 2 clear screen", bit_alarms.alarms[2].clear_screen, 2},
      {"analog alarms", analog_alarms.enabled, 0},
      {"recipes on", recipe_settings.enabled, 1},
      {"recipe items", recipe_settings.items, 10},
      {"recipes", recipe_settings.group_count, 4},
      {"recipe type", recipe_settings.data_type, 1},
      {"recipe write flag", recipe_settings.transfer_flag, 1},
      {"recipe write register", recipe_settings.transfer_register, 200},
      {"recipe write letter", recipe_settings.transfer_letter, 'W'},
      {"recipe read register", recipe_settings.second_register, 300},
      {"recipe 3 name", std::strcmp(recipe_settings.group_names[3], "d"), 0},
      {"recipe word 79", recipe_settings.table[79], 1079},
      {"collector on", history_collector.enabled, 1},
      {"history items", history_collector.item_count, 2},
      {"history capacity", history_collector.capacity, 500},
      {"history period", history_collector.period, 3},
      {"history fill", history_collector.fill_percentage, 80},
      {"history data address", history_collector.data_address.address, 400},
      {"item 0 scaling", history_collector.items[0].scaling, 1},
      {"item 0 gain x 10", std::lround(history_collector.items[0].gain * 10), -15},
      {"item 0 offset", std::lround(history_collector.items[0].offset), 25},
      {"item 1 name", std::strcmp(history_collector.items[1].name, "speed"), 0},
      {"com1 baud", com1_settings.baud_index, 3},
      {"com1 stop bits", com1_settings.stop_bits_index, 0},
      {"com1 parity", com1_settings.parity_index, 1},
      {"com1 data bits", com1_settings.data_bits_index, 1},
      {"com1 block", com1_settings.block_limit, 8},
      {"com1 station", com1_settings.default_station, 2},
      {"com1 cycle", com1_settings.cycle_ticks, 100},
      {"com1 retries", com1_settings.fail_limit, 3},
      {"com1 family", com1_settings.protocol_type, 0},
      {"com1 model", com1_settings.protocol_subtype, 1},
      {"com1 present", com1_settings.program_present, 1},
      {"com2 baud", com2_settings.baud_index, 7},
      {"com2 block", com2_settings.block_limit, 24},
      {"com2 family", com2_settings.protocol_type, 4},
      {"com2 station mode", com2_settings.multi_station, 1},
      {"font", font_present(), 1},
  };
  for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
}

// The real program on the compiled archive: the logo, then the green first screen.
TEST_F(CompiledProject, QvhmiBootsTheArchiveToItsFirstScreen) {
  kv::test::TempDir dir("kv_compiled_boot");
  const std::string program = dir / "QVHMI";
  fs::copy_file(std::string(KV_PROGRAM_DIR) + "/QVHMI", program);
  fs::copy_file(project_->Archive(), dir / "Kestrun.hmi");
  // Where the LCD lies in the panel picture (simulator/host/host_window.h); the share of
  // sampled LCD points in the first screen's green.
  const int x0 = 59, y0 = 72;
  // Used twice: on the running program's frames to decide when to take the picture, and on the
  // saved picture as the test's verdict.
  auto green_share = [&](const QImage& shot) {
    int green = 0, samples = 0;
    // Every eighth point in both directions is enough for a share. The project's green is 0x00FF00
    // but 0x00FC00 is looked for, as the panel keeps only the upper six bits of green; the mask
    // removes the alpha byte of QImage::pixel.
    for (int y = 0; y < lcd_height(); y += 8)
      for (int x = 0; x < lcd_width(); x += 8, ++samples) green += (shot.pixel(x0 + x, y0 + y) & 0xFFFFFF) == 0x00FC00;
    return double(green) / samples;
  };
  // The picture is taken once a frame shows the screen: the logo alone lasts 3 s, and the
  // boot behind it takes what the machine gives it.
  const fs::path shown = dir.path() / "shown";
  // The program waits at the first line until the answer arrives, and only then saves the picture
  // and quits. The script must be complete before the program starts.
  kv::test::WriteFile(dir.path() / "script.txt", kv::test::ScriptAnswer::AwaitLine(shown) + "png first.png\nquit\n");
  // Made before the command is run, because RunCommand returns only when the program has ended,
  // and the program waits for this answer to go on.
  kv::test::ScriptAnswer answer(
      shown, kv::test::FrameShows(dir.path(), [&](const QImage& frame) { return green_share(frame) > 0.9; }));
  int status = -1;
  // The paths are quoted for the shell, and 2>&1 puts the error output into `out` for the failure
  // messages. If the program hangs, timeout ends it after 300 s with a status other than 0, which
  // the next check catches.
  const std::string out =
      kv::test::RunCommand("QVHMI_HEADLESS=1 QVHMI_SERIAL_DEVICE='" + (dir / "no-port") + "' QVHMI_FRAMES='" +
                               dir.path().string() + "' QVHMI_SCRIPT='" + (dir / "script.txt") + "' timeout 300 '" +
                               program + "' '" + (dir / "Kestrun.hmi") + "' -off 3 0 480 320 2>&1",
                           &status);
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  // QImage gives a null image when the file is missing or cannot be read, so that is checked
  // before any pixel is sampled.
  const QImage shot(QString::fromStdString(dir / "first.png"));
  ASSERT_FALSE(shot.isNull()) << out;
  // Not 1.0, because the lamp covers part of the screen: 60 x 30 of 480 x 320 points is a little
  // over 1 percent, well inside the margin.
  EXPECT_GT(green_share(shot), 0.9) << "the screen's background fills the panel; kept in " << (dir / "first.png");
}

}  // namespace
}  // namespace kv::compiler::test
