// A machine builder's first afternoon, as one test: in the real editor (offscreen) a
// project for a 480 x 320 panel on COM1 Modbus RTU is made, its parts placed from the
// toolbox, saved, closed and opened again; it is compiled from the tool bar and the menu,
// simulated through the offline simulation command in the real simulator (headless) against
// a libmodbus RTU slave on a socat pty pair, exported to a flash disk and downloaded to the
// emulated panel. Every step prints one line (step, result, time), so a red run says where
// the road broke. Every part is set on its own property pages, as a user sets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "common/crc16.h"
#include "common/gbk.h"
#include "common/md5.h"
#include "common/zip_archive.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "flashdisk/flash_disk_image.h"
#include "parts/property_list.h"
#include "address_dialogs/address_input_dialog.h"
#include "pages/alarms/alarm_bar_page.h"
#include "pages/alarms/alarm_control_page.h"
#include "pages/alarms/alarm_pages.h"
#include "pages/alarms/history_data_pages.h"
#include "pages/alarms/history_trend_pages.h"
#include "pages/buttons/bitbutton.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/button_pages.h"
#include "pages/buttons/functionbutton.h"
#include "pages/buttons/screenbutton.h"
#include "pages/graphs/graph.h"
#include "pages/graphs/graph_pages.h"
#include "pages/numbers/datainput.h"
#include "pages/numbers/datashow.h"
#include "pages/numbers/number_pages.h"
#include "platform/settings.h"
#include "project/collector_pages.h"
#include "project/recipe_pages.h"
#include "project/link_pages.h"
#include "project/system_parameters.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/task_panel.h"
#include "platform/core/tests/serial_port_pty_support.h"
#include "platform/serial_port.h"
#include "simulator/firmware/tests/modbus_slave_process.h"
#include "simulator/host/tests/touch_script.h"
#include "tests/support/golden_image.h"
#include "tests/support/script_answer.h"
#include "transfer/download.h"
#include "transfer/panel_models.h"
#include "transfer/ui/download_dialog.h"
#include "transfer/ui/flash_disk_export.h"
#include "transfer/ui/usb_host.h"
#include "emulated_panel.h"
#include "view/compile_commands.h"
#include "view/new_project_wizard.h"
#include "view/page_dialogs.h"
#include "view/simulator_launcher.h"
#include "settings_sheet_support.h"
#include "road_support.h"
#include "view_support.h"
#include "widgets/new_wizard.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::ArchiveEntries;
using road::AwaitFile;
using road::Clock;
using road::kLcdX;
using road::kLcdY;
using road::Line;
using road::Place;
using road::Pump;
using road::QueueKeypad;

// Where the parts go on screen 0 (panel pixels) and what the touch script presses.
constexpr Place kBitButton = {40, 40, 80, 50};
constexpr Place kBitLamp = {160, 40, 60, 50};
constexpr Place kNumeric = {260, 40, 120, 40};
constexpr Place kScreenButton = {40, 250, 100, 50};
constexpr Place kLocalButton = {200, 250, 80, 50};
constexpr Place kLocalLamp = {320, 250, 60, 50};
constexpr Place kAlarmTable = {20, 100, 440, 140};
constexpr Place kAlarmBar = {20, 260, 440, 30};
constexpr Place kAlarmHistory = {20, 8, 440, 88};
constexpr Place kHistoryTrend = {20, 10, 440, 170};
constexpr Place kHistoryData = {20, 190, 240, 120};
constexpr Place kReadRecipe = {40, 60, 140, 50};
constexpr Place kWriteRecipe = {260, 60, 140, 50};
constexpr Place kRecipeEntry = {40, 60, 140, 50};
constexpr Place kStoreRecipe = {260, 60, 140, 50};
constexpr Place kPolledWord = {40, 160, 120, 40};
constexpr Place kTrendGraph = {10, 20, 240, 180};
constexpr Place kXYGraph = {260, 20, 210, 180};

// A PLC that answers every read of the panel in the right shape but wrongly, in turn from
// station 2 and with a broken CRC; the words and bits it sends are all 0.
class WrongAnswers {
 public:
  bool Start(const std::string& device) {
    if (serial_port_open(&port_, device, serial_settings{9600, 8, serial_parity_none, 1}) != 0) return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  ~WrongAnswers() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    serial_port_close(&port_);
  }
  int FromOtherStation() const { return otherStation_; }
  int WithBadCrc() const { return badCrc_; }

 private:
  void Serve() {
    while (!stop_) {
      uint8_t request[256];
      const int n = serial_port_read(&port_, request, sizeof request, serial_timeouts{20, 0, 200});
      if (n != 8 || (request[1] != 1 && request[1] != 3)) continue;
      const int count = request[4] << 8 | request[5];
      const int bytes = request[1] == 1 ? (count + 7) / 8 : 2 * count;
      const bool otherStation = (otherStation_ + badCrc_) % 2 == 0;
      std::vector<uint8_t> answer = {uint8_t(otherStation ? request[0] + 1 : request[0]), request[1], uint8_t(bytes)};
      answer.resize(answer.size() + size_t(bytes), 0);
      const uint16_t crc = Crc16Modbus(answer.data(), answer.size());
      answer.push_back(uint8_t(crc));
      answer.push_back(uint8_t((crc >> 8) ^ (otherStation ? 0 : 0xFF)));
      serial_port_write(&port_, answer.data(), answer.size());
      ++(otherStation ? otherStation_ : badCrc_);
    }
  }
  serial_port port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> otherStation_{0}, badCrc_{0};
  std::thread thread_;
};

class FirstProjectRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, "coil 1 0\nhr 100 4321\n");
    if (HasFatalFailure()) return;
    // As the program does at its start.
    pages::RegisterButtonPages();
    pages::RegisterNumberPages();
  }
  bool NewProjectWithWizard() { return PanelRoad::NewProjectWithWizard("第一个工程"); }
  // COM1连接设置: 9600 8N1, PLC station 1; false when the sheet did not open.
  bool SetLink1ModbusRtu() { return SetLink1(road::SerialChoice{}); }

  // The alarm and history roads' first step: a new project on COM1 Modbus RTU 9600 8N1
  // with the back light on; false when it failed.
  bool ModbusProjectStep() {
    return road_.Step("new project, COM1 Modbus RTU 9600 8N1, back light on", [&] {
      ASSERT_TRUE(NewProjectWithWizard());
      ASSERT_TRUE(Frame().IsProjectOpen()) << ::testing::PrintToString(editor_->Messages());
      ASSERT_TRUE(SetLink1ModbusRtu());
      ASSERT_TRUE(KeepBacklightOn());
    });
  }
  // Their compile from the tool bar; false when it failed.
  bool CompileStep() {
    return road_.Step("compile (编译)", [&] { CompileProject(); });
  }
  // Clicks OK on the sheet, which closes.
  void OkCloses(ui::PropertySheet& s) {
    s.Click(ui::kIdOk);
    EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
  }

  // 配方 from the tree with 配方导入 of a CSV file: MIX, 2 recipes of 3 words (11, 22, 33
  // and 44, 55, 66), written to and read from 4x400; false when the step failed.
  bool ImportRecipeStep() {
    const fs::path csv = dir_.path() / "mix.csv";
    test::WriteFile(csv, gbk::FromUtf8("配方名称:MIX\n描述:\n配方长度:3\n配方总数:2\n数据类别:16位正整数\n"
                                       "是否写配方到PLC:是\n写出地址:4x 400\n是否从PLC读取配方:是\n"
                                       "读取地址与写入地址是否相同:是\n读取地址:4x 400\nA,B,\n11,44,\r\n22,55,\r\n33,66,\r\n"));
    return road_.Step("配方 from the tree: 配方导入 of 2 recipes x 3 words at 4x400", [&] {
      ASSERT_TRUE(TreeMenu(Frame().RecipeNode(), kCmdAddRecipe)) << "添加配方 in the recipe's menu";
      QTreeWidgetItem* node = Frame().RecipeNode();
      ASSERT_TRUE(node != nullptr && node->childCount() == 1);
      ASSERT_TRUE(test::RunSettingsSheet([&] { TreeMenu(node->child(0), kCmdRecipeProperties); }, 2,
                                         [&](ui::PropertySheet& sheet) {
                                           editor_->answers.QueueFiles({csv.string()});
                                           sheet.Page(0)->Click(project::rc::kImport);
                                           OkCloses(sheet);
                                         }));
      const project::RecipeTable& r = project::Tables().recipes;
      EXPECT_EQ(r.itemCount, 3);
      EXPECT_EQ(r.recipeCount, 2);
      EXPECT_EQ(std::vector<int>(r.recipeValues.begin(), r.recipeValues.begin() + 6),
                (std::vector<int>{11, 22, 33, 44, 55, 66}));
      EXPECT_EQ(r.readFromPlc, 1);
    });
  }

  // The tree's 添加画面 with the name and colour in dialog 351; false when it did not open.
  bool AddScreenFromTree(const std::string& name, uint32_t colour) {
    bool shown = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      if (dialog == nullptr || dialog->ResourceId() != kDlgScreen) return;
      shown = true;
      QApplication::processEvents();
      dialog->SetItemText(kIdPageName, name);
      dialog->SetItemColor(kIdScreenBackColor, colour);
      dialog->Click(ui::kIdOk);
      if (dialog->InModalLoop()) dialog->EndDialog(ui::kIdCancel);
    });
    Frame().RunCommand(kCmdAddScreen);
    return shown;
  }

  // A bit button's general page: alternate, writing `address` and showing the bit it writes.
  vx::VxUnit* SetBitButtonPage(int screen, vx::VxUnit* part, const std::string& address) {
    return EditWithSheet(screen, part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<pages::CBitbutton*>(s.Page(0));
      ASSERT_NE(g, nullptr) << s.Caption();
      g->SetItemText(pages::CBitbutton::kIdWriteAddress, address);
      g->Click(pages::CBitbutton::kIdAlternate);
      if (g->ItemCheck(pages::CBitbutton::kIdMonitor) == 0) g->Click(pages::CBitbutton::kIdMonitor);
      if (g->ItemCheck(pages::CBitbutton::kIdSameAsWrite) == 0) g->Click(pages::CBitbutton::kIdSameAsWrite);
      s.Click(ui::kIdOk);
      EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
    });
  }
  vx::VxUnit* SetBitLampPage(int screen, vx::VxUnit* part, const std::string& address) {
    return EditWithSheet(screen, part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<pages::CBitPilotLamp*>(s.Page(0));
      ASSERT_NE(g, nullptr) << s.Caption();
      g->SetItemText(pages::CBitPilotLamp::kIdMonitorAddress, address);
      s.Click(ui::kIdOk);
      EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
    });
  }

  // A numeric display's general page: the monitored word and the total digits.
  vx::VxUnit* SetNumericDisplayPage(int screen, vx::VxUnit* part, const std::string& address, const std::string& digits) {
    return EditWithSheet(screen, part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<pages::CDataShow*>(s.Page(0));
      ASSERT_NE(g, nullptr) << s.Caption();
      g->SetItemText(pages::CDataShow::kIdMonitorAddress, address);
      g->SetItemText(pages::CDataShow::kIdTotal, digits);
      s.Click(ui::kIdOk);
      EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
    });
  }

  // A screen button's general page: 打开画面 with the screen chosen by its number.
  vx::VxUnit* SetScreenButtonPage(int screen, vx::VxUnit* part, int target) {
    return EditWithSheet(screen, part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<pages::CScreenbutton*>(s.Page(0));
      ASSERT_NE(g, nullptr) << s.Caption();
      g->Click(pages::CScreenbutton::kIdOpenScreen);
      g->SetItemSel(pages::CScreenbutton::kIdScreenNumber, target);
      g->SendCommand(pages::CScreenbutton::kIdScreenNumber, ui::Notify::SelChange);
      EXPECT_EQ(g->ItemSel(pages::CScreenbutton::kIdScreenName), target) << "the name list follows";
      s.Click(ui::kIdOk);
      EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
    });
  }

};

TEST_F(FirstProjectRoad, FromANewProjectToAPlcValueOnTheSimulatedPanel) {
  // ---- the editor ----------------------------------------------------------------------
  if (!road_.Step("new project (新建工程): 480 x 320, COM1 Modbus RTU master", [&] {
        ASSERT_TRUE(NewProjectWithWizard()) << "the wizard";
        ASSERT_TRUE(Frame().IsProjectOpen()) << ::testing::PrintToString(editor_->Messages());
        EXPECT_EQ(g_projectPath, projectPath_);
        const project::ProjectTables& t = project::Tables();
        EXPECT_EQ(t.system.screenWidth, 481);
        EXPECT_EQ(t.system.screenHeight, 321);
        EXPECT_EQ(t.links[0].deviceMaker, 19);
        EXPECT_EQ(t.links[0].deviceModel, 0);
      })) return;
  if (!road_.Step("COM1 link sheet (COM1连接设置): 9600 8N1, station 1", [&] {
        const bool opened = SetLink1ModbusRtu();
        ASSERT_TRUE(opened) << "the link sheet";
        const project::LinkSettings& com1 = project::Tables().links[0];
        EXPECT_EQ(com1.deviceMaker, 19);
        EXPECT_EQ(com1.baudRate, 3);
        EXPECT_EQ(com1.dataBits, 1);
        EXPECT_EQ(com1.parity, 0);
        EXPECT_EQ(com1.stopBits, 0);
        EXPECT_EQ(com1.plcStation, 1);
      })) return;
  // Without a touch for the saver's minutes the panel turns its back light off, and the
  // next touch only lights it again: the road's touches come minutes apart on a slow
  // machine.
  if (!road_.Step("system parameters (系统参数): back light always on", [&] {
        const bool opened = KeepBacklightOn();
        ASSERT_TRUE(opened) << "the system parameters sheet";
        EXPECT_EQ(project::Tables().system.screenSaverMinutes, 0);
      })) return;
  if (!road_.Step("second screen from the project tree (添加画面)", [&] {
        ASSERT_TRUE(AddScreenFromTree("第二画面", 0x00A0A0)) << "dialog 351";
        ASSERT_EQ(editor_->view->GetScreenCount(), 2);
      })) return;

  if (!road_.Step("toolbox and pages: bit button on coil 0x1, bit lamp, LB pair", [&] {
        vx::VxUnit* button = PlaceFromToolbox(0, 53042, kBitButton);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(SetBitButtonPage(0, button, "0x1"), nullptr) << "the bit button's sheet";
        vx::VxUnit* lamp = PlaceFromToolbox(0, 53046, kBitLamp);
        ASSERT_NE(lamp, nullptr);
        ASSERT_NE(SetBitLampPage(0, lamp, "0x1"), nullptr) << "the bit lamp's sheet";
        // A second pair on local memory, for the panel without its PLC.
        vx::VxUnit* local = PlaceFromToolbox(0, 53042, kLocalButton);
        ASSERT_NE(local, nullptr);
        ASSERT_NE(SetBitButtonPage(0, local, "LB10"), nullptr);
        vx::VxUnit* localLamp = PlaceFromToolbox(0, 53046, kLocalLamp);
        ASSERT_NE(localLamp, nullptr);
        ASSERT_NE(SetBitLampPage(0, localLamp, "LB10"), nullptr);
      })) return;
  if (!road_.Step("toolbox and page: numeric display on 4x100, 5 digits", [&] {
        vx::VxUnit* numeric = PlaceFromToolbox(0, 53049, kNumeric);
        ASSERT_NE(numeric, nullptr);
        ASSERT_NE(SetNumericDisplayPage(0, numeric, "4x100", "5"), nullptr) << "the numeric display's sheet";
      })) return;
  if (!road_.Step("toolbox and page: screen button opening screen 1", [&] {
        vx::VxUnit* screenButton = PlaceFromToolbox(0, 53044, kScreenButton);
        ASSERT_NE(screenButton, nullptr);
        ASSERT_NE(SetScreenButtonPage(0, screenButton, 1), nullptr) << "the screen button's sheet";
      })) return;

  if (!road_.Step("save, close, open again: every setting kept", [&] {
    ASSERT_TRUE(Frame().RunCommand(kCmdSave));
    Pump();
    ASSERT_TRUE(Frame().RunCommand(kCmdClose));
    Pump();
    ASSERT_FALSE(Frame().IsProjectOpen());
    editor_->OpenWithCommand(projectPath_);
    ASSERT_TRUE(Frame().IsProjectOpen());
    const project::ProjectTables& t = project::Tables();
    EXPECT_EQ(t.system.screenWidth, 481);
    EXPECT_EQ(t.system.screenHeight, 321);
    EXPECT_EQ(t.screens[1].backColor, 0x00A0A0);
    EXPECT_EQ(t.links[0].deviceMaker, 19);
    EXPECT_EQ(t.links[0].baudRate, 3);
    EXPECT_EQ(t.links[0].dataBits, 1);
    EXPECT_EQ(t.links[0].plcStation, 1);
    EXPECT_EQ(t.system.screenSaverMinutes, 0);
    vx::VxSheet& screen = Screen(0);
    ASSERT_GE(screen.UnitCount(), 6);
    std::map<int32_t, int> kinds;
    for (int i = 0; i < screen.UnitCount(); ++i) {
      int32_t id = 0;
      screen.UnitAt(i)->get_Id(id);
      ++kinds[id];
      if (id == 1 && Line(*screen.UnitAt(i), 71) == "0x") {
        EXPECT_EQ(Line(*screen.UnitAt(i), 65), "3");
        EXPECT_EQ(Line(*screen.UnitAt(i), 72), "1");
      }
      if (id == 16) {
        EXPECT_EQ(Line(*screen.UnitAt(i), 19), "4x");
        EXPECT_EQ(Line(*screen.UnitAt(i), 20), "100");
        EXPECT_EQ(Line(*screen.UnitAt(i), 22), "5");
      }
      if (id == 3) {
        EXPECT_EQ(Line(*screen.UnitAt(i), 46), "1");
      }
    }
    EXPECT_EQ(kinds[1], 2);
    EXPECT_EQ(kinds[14], 2);
    EXPECT_EQ(kinds[16], 1);
    EXPECT_EQ(kinds[3], 1);
  })) return;

  // ---- compile -------------------------------------------------------------------------
  ArchiveEntries archive;
  if (!road_.Step("compile from the tool bar (编译)", [&] {
    QToolBar* bar = Frame().CommandBar(kToolBarDebug);
    ASSERT_NE(bar, nullptr);
    auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(Frame().Commands().Action(kCmdCompile)));
    ASSERT_NE(tool, nullptr);
    CompileBy([&] { tool->click(); });
    // A new project compiles in the fast mode.
    EXPECT_EQ(compileCaption_, "[极速模式] 正在编译...");
    const auto lines = Output();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "编译成功，数据已生成.") << ::testing::PrintToString(lines);
    ASSERT_TRUE(archive.Read(Archive()));
  })) return;
  if (!road_.Step("compile from the menu (下载 > 编译)", [&] {
    QAction* item = MenuItem(QStringLiteral("下载(&D)"), kCmdCompile);
    ASSERT_NE(item, nullptr);
    compileCaption_.clear();
    CompileBy([&] { item->trigger(); });
    EXPECT_EQ(compileCaption_, "[极速模式] 正在编译...");
    ASSERT_EQ(Output().back(), "编译成功，数据已生成.");
    ArchiveEntries again;
    ASSERT_TRUE(again.Read(Archive()));
    EXPECT_EQ(again.byName, archive.byName) << "two compiles of one project hold the same entries";
  })) return;
  if (!road_.Step("the archive holds what the simulator needs", [&] {
    std::string names;
    for (const auto& [name, bytes] : archive.byName) names += name + " ";
    // System, screen table, part records, the two screens' pictures, the link with its
    // program, the font and the firmware.
    for (const char* entry : {"compile/systempara.dat", "compile/sheetpara.dat", "compile/writecontrolpara.dat",
                              "compile/0_page.ypg", "compile/1_page.ypg", "compile/com1parafile.dat",
                              "compile/com1prog.bin", "compile/ziku.xbin"})
      EXPECT_EQ(archive.byName.count(entry), 1u) << entry << " in: " << names;
    const std::string firmware = "compile/qvram";
    EXPECT_TRUE(std::any_of(archive.byName.begin(), archive.byName.end(),
                            [&](const auto& e) { return e.first.starts_with(firmware); }))
        << "the firmware in: " << names;
    std::printf("[road] archive entries: %s\n", names.c_str());
  })) return;

  // ---- simulate --------------------------------------------------------------------------
  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  // Boot, some polls, then the touches; at each await the test answers once the panel shows
  // what the step looks at, however slow the machine.
  HeadlessRun(frames, await("polled") + "png online.png\n" + await("lamp_seen") + "png lamp_on.png\n" +
                      road::Press(kBitButton) + await("write_seen") + "png written.png\n" + await("box_seen") +
                      "png before_local.png\n" + road::Press(kLocalButton) + await("local_seen") + "png local.png\n" +
                      await("box_gone") + road::Press(kScreenButton) + await("second_seen") + "png second.png\nquit\n");
  const auto region = road::Region;
  const fs::path numericGolden = fs::path(KV_TEST_DATA_DIR) / "golden" / "numeric_4321.png";
  // The first picture once the slave has been polled and the value is on the panel.
  test::ScriptAnswer polled(frames / "polled", [&, shown = test::FrameShows(frames, [&](const QImage& frame) {
                              std::string error;
                              return test::PixelsDifferingFrom(region(frame, kNumeric), numericGolden, &error) == 0;
                            })] { return slave_.answered("3 100 1") >= 3 && slave_.answered("1 0 8") >= 3 && shown(); });
  if (!road_.Step("simulate (离线模拟): the simulator starts on the archive", [&] {
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    Pump();
    EXPECT_TRUE(Commands().Launcher().Running());
    EXPECT_FALSE(Frame().Commands().State(kCmdSimulate).enabled) << "one simulator at a time";
    EXPECT_FALSE(Frame().RunCommand(kCmdSimulate)) << "a second 离线模拟 while one runs";
    EXPECT_TRUE(Commands().Launcher().Running());
    ASSERT_TRUE(AwaitFile(frames / "online.png", 180)) << "the first picture";
  })) return;
  road_.Step("the simulator polls the slave; 4x100 = 4321 is shown", [&] {
    EXPECT_GE(slave_.answered("3 100 1"), 3) << "4x100, read over and over";
    EXPECT_GE(slave_.answered("1 0 8"), 3) << "the coils' byte of coil 1";
    QImage online(QString::fromStdString((frames / "online.png").string()));
    ASSERT_FALSE(online.isNull());
    test::ExpectMatchesGolden(region(online, kNumeric), numericGolden, 0);
  });
  // A picture the simulator wrote; it may still be writing it when the file shows.
  auto picture = [&](const char* name) {
    QImage image;
    for (int i = 0; i < 250 && image.isNull(); ++i) {
      if (!image.load(QString::fromStdString((frames / name).string())))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return image;
  };
  auto look = [&](const char* name, const Place& p) { return region(picture(name), p); };
  // Answers the script once the frame's look of `p` differs from (or, with `same`, equals)
  // its look in the picture `name`, and `also` holds.
  auto answerWhenLook = [&](const char* answer, const char* name, const Place& p, bool same,
                            std::function<bool()> also = [] { return true; }) {
    auto shown = test::FrameShows(frames, [&region, p, same, before = look(name, p)](const QImage& frame) {
      return (region(frame, p) == before) == same;
    });
    return std::make_unique<test::ScriptAnswer>(frames / answer, [also, shown] { return also() && shown(); });
  };
  road_.Step("coil 1 set in the slave turns the lamp on", [&] {
    const int reads = slave_.answered("1 0 8");
    SetPlcValues("coil 1 1\nhr 100 4321\n");
    // The picture once the slave has answered the coils' read twice more and the lamp changed.
    auto seen = answerWhenLook("lamp_seen", "online.png", kBitLamp, false,
                               [&, reads] { return slave_.answered("1 0 8") >= reads + 2; });
    ASSERT_TRUE(AwaitFile(frames / "lamp_on.png", 180));
    EXPECT_NE(look("online.png", kBitLamp), look("lamp_on.png", kBitLamp)) << "the lamp's ON look";
    EXPECT_NE(look("online.png", kBitButton), look("lamp_on.png", kBitButton)) << "the button shows the bit it writes";
  });
  road_.Step("a touch on the bit button writes coil 1", [&] {
    // The picture once the slave has logged the write and the lamp is OFF again.
    auto seen = answerWhenLook("write_seen", "online.png", kBitLamp, true, [&] {
      const auto requests = slave_.requests();
      return std::find(requests.begin(), requests.end(), "5 1 0") != requests.end();
    });
    ASSERT_TRUE(AwaitFile(frames / "written.png", 180));
    const auto requests = slave_.requests();
    // Alternate: the touch writes the bit's other state, here OFF.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "5 1 0"), requests.end()) << "coil 1 written OFF";
    EXPECT_EQ(look("online.png", kBitLamp), look("written.png", kBitLamp)) << "the lamp OFF again";
  });
  // The communication-error box: its red inside, left of its texts.
  auto boxShown = [&] {
    QImage frame(QString::fromStdString((frames / "frame.png").string()));  // null while it is written
    if (frame.isNull()) return -1;
    const QColor c = frame.pixelColor(kLcdX + 45, kLcdY + 106);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
  };
  auto awaitBox = [&](int shown, double seconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (boxShown() != shown) {
      if (Clock::now() > end) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  };
  road_.Step("slave stopped: the communication-error box shows", [&] {
    EXPECT_EQ(boxShown(), 0);
    slave_.stop();
    // Four link time-outs of 8 s each.
    EXPECT_TRUE(awaitBox(1, 90)) << "the box over the screen";
    // The box with COM1's settings and PLC model, in the panel font.
    QImage frame;
    for (int i = 0; i < 50 && frame.isNull(); ++i) {
      frame.load(QString::fromStdString((frames / "frame.png").string()));
      if (frame.isNull()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    test::ExpectMatchesGolden(frame.copy(kLcdX + 32, kLcdY + 94, 416, 132),
                              fs::path(KV_TEST_DATA_DIR) / "golden" / "comm_error_box.png", 0);
    test::WriteFile(frames / "box_seen", "");
  });
  road_.Step("no slave: the panel keeps running; LB button and lamp toggle together", [&] {
    ASSERT_TRUE(AwaitFile(frames / "before_local.png", 180));
    auto seen = answerWhenLook("local_seen", "before_local.png", kLocalLamp, false);
    ASSERT_TRUE(AwaitFile(frames / "local.png", 180));
    EXPECT_EQ(boxShown(), 1) << "the box stays while the PLC is away";
    EXPECT_NE(look("before_local.png", kLocalLamp), look("local.png", kLocalLamp)) << "LB10's lamp";
    EXPECT_NE(look("before_local.png", kLocalButton), look("local.png", kLocalButton)) << "LB10's button";
  });
  road_.Step("slave started again: the box goes", [&] {
    DropWhatTheLineHeld();
    ASSERT_TRUE(slave_.start(pty_.b, 9600, 1, slaveLog_.string()));
    EXPECT_TRUE(awaitBox(0, 90)) << "the screen without the box";
  });
  road_.Step("a PLC answering from station 2 or with bad CRCs: not used", [&] {
    slave_.stop();
    WrongAnswers plc;
    ASSERT_TRUE(plc.Start(pty_.b));
    const auto end = Clock::now() + std::chrono::seconds(60);
    while ((plc.FromOtherStation() < 3 || plc.WithBadCrc() < 3) && Clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(plc.FromOtherStation(), 3);
    EXPECT_GE(plc.WithBadCrc(), 3);
    // The answers say 0: the panel still shows 4321 and runs on. A whole answer, right or
    // wrong, tells the panel that the line is there, so no box shows.
    test::ExpectMatchesGolden(look("frame.png", kNumeric), numericGolden, 0);
    EXPECT_TRUE(Commands().Launcher().Running());
    EXPECT_EQ(boxShown(), 0);
    test::WriteFile(frames / "box_gone", "");
  });
  road_.Step("a touch on the screen button shows the second screen", [&] {
    const QPoint empty(kLcdX + 450, kLcdY + 150);  // background no part of screen 0 covers
    {
      const QRgb first = picture("written.png").pixel(empty);
      test::ScriptAnswer seen(frames / "second_seen", test::FrameShows(frames, [&, first](const QImage& frame) {
                                return frame.pixel(empty) != first;
                              }));
      ASSERT_TRUE(AwaitFile(frames / "second.png", 180));
    }
    QImage before(QString::fromStdString((frames / "written.png").string()));
    QImage after(QString::fromStdString((frames / "second.png").string()));
    ASSERT_FALSE(before.isNull() || after.isNull());
    EXPECT_NE(before.pixel(empty), after.pixel(empty)) << "the second screen's own background";
  });
  road_.Step("the simulator ends; the command is enabled again", [&] {
    Commands().Launcher().Join();
    Pump();
    EXPECT_FALSE(Commands().Launcher().Running());
    EXPECT_TRUE(Frame().Commands().State(kCmdSimulate).enabled);
    EXPECT_TRUE(editor_->Messages().empty()) << ::testing::PrintToString(editor_->Messages());
  });
  unsetenv("QVHMI_SCRIPT");
  unsetenv("QVHMI_FRAMES");
  unsetenv("QVHMI_HEADLESS");

  // ---- transfer --------------------------------------------------------------------------
  transfer::test::ManualClock clock;
  transfer::test::EmulatedPanel panel(clock);
  const int model = project::Tables().system.panelModel;
  // A panel of the project's model.
  panel.Config().hardwareCode = uint8_t(transfer::HardwareCode3A(model) != 0 ? transfer::HardwareCode3A(model) : model);
  Frame().SetUsb(std::make_unique<transfer::UsbHost>(panel, clock));
  const fs::path disk = dir_.path() / "flash disk";
  fs::create_directories(disk);
  int dialogs = 0;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* d = dynamic_cast<transfer::DownloadDialog*>(window);
    if (d == nullptr) return;
    ++dialogs;
    road_.Step("download (USB下载) to the emulated panel: every entry", [&] {
      ASSERT_TRUE(d->Click(transfer::kIdDownload));
      Frame().Usb()->Workers().Join();
      d->TakeEvents();
      std::multiset<std::string> delivered;
      for (const auto& [target, file] : panel.files)
        delivered.insert(ArchiveEntries::Digest(std::string(file.data.begin(), file.data.end())));
      EXPECT_EQ(panel.incompleteFiles, 0);
      // The firmware image of the other hardware generation stays behind.
      std::multiset<std::string> expected;
      for (const auto& [name, bytes] : archive.byName)
        if (!transfer::IsRamImageSkipped(model, name, panel.Config().hardwareCode)) expected.insert(ArchiveEntries::Digest(bytes));
      EXPECT_EQ(delivered, expected);
    });
    road_.Step("flash-disk export (制作U盘下载): the image unpacks to the archive", [&] {
      editor_->answers.QueueFiles({disk.string()});
      ASSERT_TRUE(d->Click(transfer::kIdMakeFlashDisk));
      ASSERT_TRUE(fs::exists(disk / transfer::kFlashDiskFileName));
      ASSERT_TRUE(flashdisk::LoadResource(disk / transfer::kFlashDiskFileName, dir_.path() / "unpacked"));
      std::multiset<std::string> unpacked;
      for (const auto& e : fs::recursive_directory_iterator(dir_.path() / "unpacked"))
        if (e.is_regular_file()) unpacked.insert(ArchiveEntries::Digest(test::ReadFile(e.path())));
      // The image carries no empty entry (a project without macros has an empty
      // macroVarFile.dat); the panel reads a file it does not find as an empty one.
      std::multiset<std::string> carried;
      for (const auto& [name, bytes] : archive.byName)
        if (!bytes.empty()) carried.insert(ArchiveEntries::Digest(bytes));
      EXPECT_EQ(unpacked, carried);
    });
    d->Click(transfer::kIdCloseDownload);
  });
  ASSERT_TRUE(Frame().RunCommand(kCmdUsbDownload));
  Pump();
  EXPECT_EQ(dialogs, 1) << "the download dialog";

  // ---- what a user gets wrong -------------------------------------------------------------
  road_.Step("the archive deleted before a simulation: its message", [&] {
    fs::remove(Archive());
    const size_t before = editor_->Messages().size();
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    Commands().Launcher().Join();
    Pump();
    ASSERT_GT(editor_->Messages().size(), before);
    EXPECT_EQ(editor_->Messages().back(), kNotCompiledForSimulatorText);
  });
}

// Alarms set up in the editor and raised on the simulated panel: a bit alarm on coil 1 and
// an analog alarm above 5000 on 4x100, shown by an alarm bar, an alarm table and a history
// alarm table. The slave sets the coil and the register: both alarms rise in the tables;
// cleared, they leave the alarm table and the bar while the history alarm table still
// shows them, and the history the simulator keeps holds both with their date and time.
TEST_F(FirstProjectRoad, AlarmsSetInTheEditorRiseAndClearOnTheSimulatedPanel) {
  pages::RegisterAlarmPages();
  if (!ModbusProjectStep()) return;
  if (!road_.Step("数位报警: one alarm on coil 0x1", [&] {
        ASSERT_TRUE(SetBitAlarmArea("0x", "1", "COIL1 ALARM"));
        EXPECT_EQ(project::Tables().bitAlarms.sizeIndex, 1);
      }))
    return;
  if (!road_.Step("类比报警: 4x100 above 5000", [&] {
        ASSERT_TRUE(SetAnalogAlarmZone("4x", "100", "5000", "HR100 HIGH"));
        EXPECT_EQ(project::Tables().analogAlarms.entries[4].limitInteger, "5000");
      }))
    return;
  if (!road_.Step("toolbox and pages: an alarm table, an alarm bar, a history alarm table", [&] {
        // Each as its page opens it, confirmed.
        ASSERT_TRUE((PlaceAndSet<pages::CAlarmControl>(0, 53064, kAlarmTable, [](pages::CAlarmControl&) {})));
        ASSERT_TRUE((PlaceAndSet<pages::CAlarmBarBar>(0, 53065, kAlarmBar, [](pages::CAlarmBarBar&) {})));
        ASSERT_TRUE((PlaceAndSet<pages::CAlarmControl>(0, 53066, kAlarmHistory, [](pages::CAlarmControl&) {})));
      }))
    return;
  if (!CompileStep()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("polled") + "png quiet.png\n" + await("raised") + "png raised.png\n" +
                                 await("moved") + "png moved.png\n" + await("cleared") + "png cleared.png\nquit\n");
  const auto region = road::Region;
  auto picture = [&](const char* name) { return road::LoadPicture(frames / name); };
  // The quiet picture once the slave has answered both alarm reads; the panel's alarm
  // scan starts 16 s after its boot and sees the raised values whenever they come.
  const auto polls = [&](int n) { return slave_.answered("1 0 8") >= n && slave_.answered("3 100 1") >= n; };
  test::ScriptAnswer polled(frames / "polled", [&] { return polls(3); });
  // The alarm bar's text: the dark pixels of the bar that are not dark in the quiet picture
  // (the text is black; the empty bar shows only its border).
  QImage quietBar;
  auto barText = [&](const QImage& frame) {
    const QImage bar = region(frame, kAlarmBar);
    int dark = 0;
    for (int y = 0; y < bar.height(); ++y)
      for (int x = 0; x < bar.width(); ++x)
        dark += qGray(bar.pixel(x, y)) < 64 && qGray(quietBar.pixel(x, y)) >= 64;
    return dark;
  };
  if (!road_.Step("simulate (离线模拟): no alarm while coil and register are low", [&] {
        ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
        ASSERT_TRUE(AwaitFile(frames / "quiet.png", 240)) << "the first picture";
      }))
    return;
  const QImage quiet = picture("quiet.png");
  quietBar = region(quiet, kAlarmBar);
  // After the pictures they look at: a condition that never held is still being watched
  // when the test ends.
  std::unique_ptr<test::ScriptAnswer> raised, moved, cleared;
  road_.Step("coil 1 set and 4x100 = 6000: both alarms in the table", [&] {
    SetPlcValues("coil 1 1\nhr 100 6000\n");
    raised = std::make_unique<test::ScriptAnswer>(frames / "raised",
                                                  [&, shown = test::FrameShows(frames, [&](const QImage& frame) {
                                                        return region(frame, kAlarmTable) != region(quiet, kAlarmTable);
                                                      })] { return shown(); });
    ASSERT_TRUE(AwaitFile(frames / "raised.png", 240));
    EXPECT_NE(region(picture("raised.png"), kAlarmTable), region(quiet, kAlarmTable)) << "the rows drawn";
    EXPECT_NE(region(picture("raised.png"), kAlarmHistory), region(quiet, kAlarmHistory)) << "the history's rows";
  });
  road_.Step("the alarm bar runs the alarms' texts", [&] {
    // The texts come into the bar and move along it: a frame whose bar shows text, then a
    // later one whose bar shows it elsewhere. The table may show the alarms a frame or more
    // before the bar does, so the first such frame is waited for, not taken from the table's.
    moved = std::make_unique<test::ScriptAnswer>(
        frames / "moved", test::FrameShows(frames, [&, first = QImage()](const QImage& frame) mutable {
          if (barText(frame) <= 20) return false;
          if (first.isNull()) first = region(frame, kAlarmBar);
          return region(frame, kAlarmBar) != first;
        }));
    ASSERT_TRUE(AwaitFile(frames / "moved.png", 240));
    EXPECT_GT(barText(picture("moved.png")), 20) << "the text in the bar";
  });
  road_.Step("both cleared: the table and the bar empty again", [&] {
    SetPlcValues("coil 1 0\nhr 100 4321\n");
    cleared = std::make_unique<test::ScriptAnswer>(
        frames / "cleared", [&, shown = test::FrameShows(frames, [&](const QImage& frame) {
                                  return region(frame, kAlarmTable) == region(quiet, kAlarmTable) &&
                                         region(frame, kAlarmBar) == quietBar;
                                })] { return shown(); });
    ASSERT_TRUE(AwaitFile(frames / "cleared.png", 240));
    Commands().Launcher().Join();
    EXPECT_EQ(region(picture("cleared.png"), kAlarmBar), quietBar) << "the bar empties with the table";
    EXPECT_NE(region(picture("cleared.png"), kAlarmHistory), region(quiet, kAlarmHistory))
        << "the history alarm table keeps its rows";
  });
  unsetenv("QVHMI_SCRIPT");
  unsetenv("QVHMI_FRAMES");
  unsetenv("QVHMI_HEADLESS");
  road_.Step("the kept history: both alarms with their date and time", [&] {
    const std::string kept = test::ReadFile(editor_->program.path() / "Flash" / "poweroffsavehisalarm.dat");
    ASSERT_EQ(kept.size(), 35842u);
    ASSERT_EQ(uint8_t(kept[0]) | uint8_t(kept[1]) << 8, 2) << "raised once each, kept after clearing";
    auto text = [&](size_t at, size_t size) {
      return std::string(kept.c_str() + at, strnlen(kept.c_str() + at, size));
    };
    // The two scans run apart, so either may come first.
    EXPECT_EQ((std::set<std::string>{text(2, 50), text(2 + 50, 50)}),
              (std::set<std::string>{"COIL1 ALARM", "HR100 HIGH"}));
    const size_t dates = 2 + 512 * 50, times = dates + 512 * 10;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(std::regex_match(text(dates + 10 * i, 10), std::regex(R"(\d\d/\d\d/\d\d)")))
          << text(dates + 10 * i, 10);
      EXPECT_TRUE(std::regex_match(text(times + 10 * i, 10), std::regex(R"(\d\d:\d\d:\d\d)")))
          << text(times + 10 * i, 10);
    }
  });
}

// History data set up in the editor and sampled on the simulated panel: the collector takes
// 4x100 every second; a history trend and a history data display show it. The slave's
// register moves from 4321 to 1234: the trend and the table change between two frames; the
// panel is restarted (重启HMI) and the samples of both values are still kept.
TEST_F(FirstProjectRoad, HistorySamplesShowInTheTrendAndTheTableAndSurviveARestart) {
  pages::RegisterAlarmPages();
  if (!ModbusProjectStep()) return;
  if (!road_.Step("历史数据: a collector of 4x100 every second", [&] {
        ASSERT_TRUE(Frame().RunCommand(kCmdAddCollector));
        QTreeWidgetItem* node = Frame().HistoryNode();
        ASSERT_TRUE(node != nullptr && node->childCount() == 1);
        Frame().ProjectTree()->setCurrentItem(node->child(0));
        ASSERT_TRUE(test::RunSettingsSheet([&] { Frame().OnProjectTreeDblClk(); }, 2,
                                           [&](ui::PropertySheet& sheet) {
                                             ui::Dialog& page = *sheet.Page(0);
                                             namespace hc = project::hc;
                                             page.SetItemText(hc::kReadAddress, "4x100");
                                             page.SetItemText(hc::kTotal, "100");
                                             page.SetItemText(hc::kInterval, "1");
                                             sheet.Click(ui::kIdOk);
                                             EXPECT_FALSE(sheet.InModalLoop())
                                                 << ::testing::PrintToString(editor_->Messages());
                                           }));
        EXPECT_EQ(project::Tables().collector.readAddress.number, "100");
      }))
    return;
  if (!road_.Step("toolbox and pages: a history trend and a history data display", [&] {
        vx::VxUnit* trend = PlaceFromToolbox(0, 53073, kHistoryTrend);
        ASSERT_NE(trend, nullptr);
        ASSERT_NE(EditWithSheet(0, trend,
                                [&](ui::PropertySheet& s) {
                                  using P = pages::CPageHisTrendPen;
                                  using X = pages::CPageHisTrendXY;
                                  auto* pens = dynamic_cast<P*>(s.Page(1));
                                  auto* axes = dynamic_cast<X*>(s.Page(2));
                                  ASSERT_TRUE(pens != nullptr && axes != nullptr) << s.Caption();
                                  pens->SetItemText(P::kPenIds[0].maximum, "5000");
                                  axes->SetItemText(X::kIdMaximum, "5000");
                                  axes->SetItemText(X::kIdHours, "0");
                                  axes->SetItemText(X::kIdMinutes, "1");
                                  OkCloses(s);
                                }),
                  nullptr);
        vx::VxUnit* table = PlaceFromToolbox(0, 53069, kHistoryData);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(EditWithSheet(0, table,
                                [&](ui::PropertySheet& s) {
                                  ASSERT_NE(dynamic_cast<pages::CHistory_Data_Normal*>(s.Page(0)), nullptr);
                                  OkCloses(s);
                                }),
                  nullptr);
      }))
    return;
  if (!CompileStep()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("polled") + "png empty.png\n" + await("first") + "png first.png\n" +
                                 await("second") + "png second.png\nmenu 32774\n" + await("restarted") +
                                 "png restarted.png\nquit\n");
  const auto region = road::Region;
  auto picture = [&](const char* name) { return road::LoadPicture(frames / name); };
  // Both parts differ from `from` in the frame.
  auto bothDiffer = [&](const QImage& from) {
    return test::FrameShows(frames, [&, from](const QImage& frame) {
      return region(frame, kHistoryTrend) != region(from, kHistoryTrend) &&
             region(frame, kHistoryData) != region(from, kHistoryData);
    });
  };
  // The empty picture once the slave has answered the collector's reads, before the first
  // sample: the panel samples after its start delay.
  test::ScriptAnswer polled(frames / "polled", [&] { return slave_.answered("3 100 1") >= 1; });
  std::unique_ptr<test::ScriptAnswer> first, second, restarted;
  if (!road_.Step("simulate (离线模拟): the parts before their samples", [&] {
        ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
        ASSERT_TRUE(AwaitFile(frames / "empty.png", 240)) << "the first picture";
      }))
    return;
  const QImage empty = picture("empty.png");
  if (!road_.Step("4x100 = 4321 sampled: the trend and the table show it", [&] {
        first = std::make_unique<test::ScriptAnswer>(frames / "first", bothDiffer(empty));
        ASSERT_TRUE(AwaitFile(frames / "first.png", 240));
      }))
    return;
  const QImage once = picture("first.png");
  if (!road_.Step("4x100 = 1234: both change again", [&] {
        SetPlcValues("coil 1 0\nhr 100 1234\n");
        const int before = slave_.answered("3 100 1");
        second = std::make_unique<test::ScriptAnswer>(frames / "second", [&, before, shown = bothDiffer(once)] {
          return slave_.answered("3 100 1") >= before + 3 && shown();
        });
        ASSERT_TRUE(AwaitFile(frames / "second.png", 240));
      }))
    return;
  road_.Step("重启HMI: the table shows the kept samples", [&] {
    // The screen's background goes while the panel boots and comes back with the screen;
    // the table then holds rows before any new sample could be taken.
    const QPoint background(kLcdX + 400, kLcdY + 250);
    auto onScreen = [&, colour = empty.pixel(background)](const QImage& frame) {
      return frame.pixel(background) == colour;
    };
    restarted = std::make_unique<test::ScriptAnswer>(
        frames / "restarted", [&, booting = false, shows = test::FrameShows(frames, [&](const QImage& frame) {
                                                     return !onScreen(frame);
                                                   })]() mutable {
          if (!booting) return (booting = shows()), false;
          return test::FrameShows(frames, [&](const QImage& frame) {
            return onScreen(frame) && region(frame, kHistoryData) != region(empty, kHistoryData);
          })();
        });
    ASSERT_TRUE(AwaitFile(frames / "restarted.png", 240));
    Commands().Launcher().Join();
    const QImage again = picture("restarted.png");
    EXPECT_TRUE(onScreen(again)) << "the screen is back";
    EXPECT_NE(region(again, kHistoryData), region(empty, kHistoryData)) << "the kept rows";
  });
  unsetenv("QVHMI_SCRIPT");
  unsetenv("QVHMI_FRAMES");
  unsetenv("QVHMI_HEADLESS");
  road_.Step("the kept samples hold both values", [&] {
    const std::string count = test::ReadFile(editor_->program.path() / "Flash" / "poweroffhisdatalength.dat");
    const std::string data = test::ReadFile(editor_->program.path() / "Flash" / "poweroffhisdata.dat");
    ASSERT_GE(count.size(), 4u);
    const uint32_t records = uint32_t(uint8_t(count[0])) << 24 | uint32_t(uint8_t(count[1])) << 16 |
                             uint32_t(uint8_t(count[2])) << 8 | uint8_t(count[3]);
    constexpr size_t kRecord = 20 + 2;  // the stamp and one word
    ASSERT_GE(data.size(), records * kRecord);
    std::set<int> values;
    for (size_t r = 0; r < records; ++r) {
      const uint8_t* word = reinterpret_cast<const uint8_t*>(data.data()) + r * kRecord + 20;
      values.insert(word[0] << 8 | word[1]);
      values.insert(word[1] << 8 | word[0]);
    }
    EXPECT_TRUE(values.count(4321) == 1 && values.count(1234) == 1)
        << records << " records; the samples before the restart are kept with the later ones";
  });
}

// The graphs set up on their pages and drawn on the simulated panel: a trend graph samples
// 4x100 and an XY graph the pair 4x200 (up) and 4x201 (across), both while coil 1 is set.
// Their pen runs low while the slave holds low values; once it holds high ones the pen
// runs through the upper part of the plot.
TEST_F(FirstProjectRoad, GraphsSetOnTheirPagesDrawTheSlavesValues) {
  pages::RegisterGraphPages();
  SetPlcValues("coil 1 1\ncoil 2 0\nhr 100 100\nhr 200 100\nhr 201 100\n");
  if (!ModbusProjectStep()) return;
  using G = pages::CGraph;
  // The general page: the addresses, one pen, a sample a second.
  auto general = [&](const char* word) {
    return [this, word](ui::PropertySheet& s) {
      auto* g = dynamic_cast<G*>(s.Page(0));
      ASSERT_NE(g, nullptr);
      g->SetItemText(G::kIdReadTrigger, "0x1");
      g->SetItemText(G::kIdReadAddress, word);
      g->SetItemText(G::kIdClearTrigger, "0x2");
      g->SetItemText(G::kIdGroups, "1");
      g->SendCommand(G::kIdGroups, ui::Notify::KillFocus);
      g->SetItemText(G::kIdPoints, "20");
      g->SetItemText(G::kIdSampleTime, "1");
      s.Click(ui::kIdOk);
      EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
    };
  };
  if (!road_.Step("toolbox and pages: a trend graph on 4x100, an XY graph on 4x200", [&] {
        vx::VxUnit* trend = PlaceFromToolbox(0, 53060, kTrendGraph);
        ASSERT_NE(trend, nullptr);
        ASSERT_NE(EditWithSheet(0, trend, general("4x100")), nullptr);
        vx::VxUnit* xy = PlaceFromToolbox(0, 53061, kXYGraph);
        ASSERT_NE(xy, nullptr);
        ASSERT_NE(EditWithSheet(0, xy, general("4x200")), nullptr);
        EXPECT_EQ(Line(*xy, 55), "1");
      }))
    return;
  if (!CompileStep()) return;
  road_.Step("the trend-group file holds both groups", [&] {
    ArchiveEntries entries;
    ASSERT_TRUE(entries.Read(Archive()));
    const std::string& groups = entries.byName["compile/trendparafile.dat"];
    ASSERT_GE(groups.size(), 404u);
    // Group g is the record at 24g: its kind at 23, its pens at 9; its period at 400 + 2g.
    EXPECT_EQ((std::set<int>{uint8_t(groups[23]), uint8_t(groups[24 + 23])}), (std::set<int>{30, 31}));
    for (size_t g = 0; g < 2; ++g) {
      EXPECT_EQ(uint8_t(groups[24 * g + 9]), 1) << "one pen";
      EXPECT_EQ(uint8_t(groups[400 + 2 * g]) << 8 | uint8_t(groups[401 + 2 * g]), 1) << "a sample a second";
    }
  });

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("low") + "png low.png\n" + await("high") + "png high.png\nquit\n");
  // Pixels of the pens' blue (the first pen's colour) in the upper third of a graph.
  auto upperPen = [](const QImage& frame, const Place& p) {
    int n = 0;
    for (int y = int(p.y); y < int(p.y + p.h / 3); ++y)
      for (int x = int(p.x); x < int(p.x + p.w); ++x) {
        const QColor c = frame.pixelColor(kLcdX + x, kLcdY + y);
        n += c.blue() > 180 && c.red() < 80 && c.green() < 80;
      }
    return n;
  };
  // The low picture once the slave has been read a few times over.
  test::ScriptAnswer low(frames / "low", [&] {
    return slave_.answered("1 0 8") >= 3 && slave_.answered("3 100 1") >= 3 && slave_.answered("3 200 2") >= 3;
  });
  std::unique_ptr<test::ScriptAnswer> high;
  if (!road_.Step("simulate (离线模拟): the pens run low", [&] {
        ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
        ASSERT_TRUE(AwaitFile(frames / "low.png", 240)) << "the first picture";
      }))
    return;
  const QImage lowFrame = road::LoadPicture(frames / "low.png");
  ASSERT_FALSE(lowFrame.isNull());
  road_.Step("4x100 = 900, 4x200 = 900, 4x201 = 900: the pens run high", [&] {
    SetPlcValues("coil 1 1\ncoil 2 0\nhr 100 900\nhr 200 900\nhr 201 900\n");
    const int trendLow = upperPen(lowFrame, kTrendGraph), xyLow = upperPen(lowFrame, kXYGraph);
    high = std::make_unique<test::ScriptAnswer>(frames / "high", test::FrameShows(frames, [&](const QImage& frame) {
      return upperPen(frame, kTrendGraph) > trendLow + 5 && upperPen(frame, kXYGraph) > xyLow + 5;
    }));
    ASSERT_TRUE(AwaitFile(frames / "high.png", 240)) << "the pens never rose";
    const QImage highFrame = road::LoadPicture(frames / "high.png");
    EXPECT_GT(upperPen(highFrame, kTrendGraph), trendLow + 5);
    EXPECT_GT(upperPen(highFrame, kXYGraph), xyLow + 5);
    Commands().Launcher().Join();
  });
}

// A recipe imported from its CSV file on the recipe sheet, then moved to and from a
// libmodbus slave by two function buttons on the simulated panel: 从PLC读取配方 reads the
// slave's 4x400..402 into the current recipe, 写出配方到PLC writes the recipe back there.
// The slave's words come back to it, not the imported ones.
TEST_F(FirstProjectRoad, RecipeImportedAndMovedToAndFromThePlc) {
  SetPlcValues("hr 100 4321\nhr 400 7\nhr 401 8\nhr 402 9\n");
  if (!ModbusProjectStep()) return;
  if (!ImportRecipeStep()) return;
  auto function = [&](const char* name) {
    return [name](pages::CFunctionButton& g) {
      using F = pages::CFunctionButton;
      for (int i = 0; i < g.ItemCount(F::kIdFunction); ++i)
        if (g.ItemString(F::kIdFunction, i) == name) g.SetItemSel(F::kIdFunction, i);
      g.SendCommand(F::kIdFunction, ui::Notify::SelChange);
      EXPECT_EQ(g.ItemText(F::kIdFunction), name);
    };
  };
  if (!road_.Step("toolbox and pages: 从PLC读取配方, 写出配方到PLC, 4x100 shown", [&] {
        ASSERT_TRUE((PlaceAndSet<pages::CFunctionButton>(0, 53045, kReadRecipe, function("从PLC读取配方"))));
        ASSERT_TRUE((PlaceAndSet<pages::CFunctionButton>(0, 53045, kWriteRecipe, function("写出配方到PLC"))));
        vx::VxUnit* word = PlaceFromToolbox(0, 53049, kPolledWord);
        ASSERT_NE(word, nullptr);
        ASSERT_NE(SetNumericDisplayPage(0, word, "4x100", "5"), nullptr) << "a word the panel polls";
      }))
    return;
  if (!CompileStep()) return;
  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("shown") + road::Press(kReadRecipe) + await("read") + road::Press(kWriteRecipe) +
                                 await("written") + "quit\n");
  // The screen is up when the read button stands on it (the boot picture is white there).
  test::ScriptAnswer shown(frames / "shown", test::FrameShows(frames, [](const QImage& frame) {
                             const QImage button = road::Region(frame, kReadRecipe);
                             return !button.isNull() && button.pixel(button.width() / 2, 2) != button.pixel(1, 1);
                           }));
  // Read once the recipe's answer is taken: the link asks its next poll of 4x100 only
  // after it has handled the answer before it.
  test::ScriptAnswer read(frames / "read", [&, polls = -1]() mutable {
    if (polls < 0 && slave_.answered("3 400 3") >= 1) polls = slave_.answered("3 100 1");
    return polls >= 0 && slave_.answered("3 100 1") >= polls + 2;
  });
  test::ScriptAnswer written(frames / "written", [&] { return !slave_.written(400).empty(); });
  road_.Step("从PLC读取配方 reads 4x400..402, 写出配方到PLC writes them back", [&] {
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (slave_.written(400).empty() && Clock::now() < end) {
      road::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(slave_.answered("3 400 3"), 1) << ::testing::PrintToString(slave_.requests());
    EXPECT_EQ(slave_.written(400), (std::vector<int>{7, 8, 9})) << "the words read, not the imported 11, 22, 33";
    Commands().Launcher().Join();
  });
}

// A recipe word typed on the panel's keypad lives in the recipe's words only: a restart
// loads the group from the recipe file again, so the typed value is gone; once 当前配方保存
// has stored the group into the recipe file, the value comes back after the next restart.
TEST_F(FirstProjectRoad, ARecipeWordTypedOnTheKeypadIsKeptOnlyOnceStored) {
  SetPlcValues("hr 100 4321\nhr 400 7\nhr 401 8\nhr 402 9\n");
  if (!ModbusProjectStep()) return;
  if (!ImportRecipeStep()) return;
  if (!road_.Step("toolbox and pages: a numeric entry on RWI2, 当前配方保存", [&] {
        vx::VxUnit* entry = PlaceFromToolbox(0, 53050, kRecipeEntry);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(EditWithSheet(0, entry,
                                [&](ui::PropertySheet& s) {
                                  auto* g = dynamic_cast<pages::CDatainput*>(s.Page(0));
                                  ASSERT_NE(g, nullptr) << s.Caption();
                                  g->SetItemText(pages::CDatainput::kIdWriteAddress, "RWI2");
                                  if (g->ItemCheck(pages::CDatainput::kIdSameAddress) == 0)
                                    g->Click(pages::CDatainput::kIdSameAddress);
                                  OkCloses(s);
                                }),
                  nullptr);
        ASSERT_TRUE((PlaceAndSet<pages::CFunctionButton>(0, 53045, kStoreRecipe, [](pages::CFunctionButton& g) {
          using F = pages::CFunctionButton;
          for (int i = 0; i < g.ItemCount(F::kIdFunction); ++i)
            if (g.ItemString(F::kIdFunction, i) == "当前配方保存") g.SetItemSel(F::kIdFunction, i);
          g.SendCommand(F::kIdFunction, ui::Notify::SelChange);
          EXPECT_EQ(g.ItemText(F::kIdFunction), "当前配方保存");
        })));
      }))
    return;
  if (!CompileStep()) return;

  test::TempDir frames("kv_road_recipe_frames");
  const fs::path stored = editor_->program.path() / "Flash" / "recipefile.dat";
  const auto region = road::Region;
  auto picture = [&](const char* name) { return road::LoadPicture(frames.path() / name); };
  // The recipe file's table starts behind its header and the two group names; item 2 of
  // group 0 is its second word (high byte first).
  auto storedWord = [&](size_t word) {
    const std::string bytes = fs::exists(stored) ? test::ReadFile(stored) : std::string();
    const size_t at = 40 + 20 * 2 + 2 * word;
    return bytes.size() >= at + 2 ? int(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]) : -1;
  };
  // The steps the script waits for, met one after the other.
  std::atomic<int> stage{0};
  QImage before, edited;
  const QPoint background(kLcdX + 400, kLcdY + 250);
  auto onScreen = [&](const QImage& frame) {
    return !before.isNull() && frame.pixel(background) == before.pixel(background);
  };
  // The panel left its screen (it boots) and shows it again with the entry as in `look`.
  auto restartedTo = [&](int at, const QImage* look) {
    return [&, at, booting = false,
            shows = test::FrameShows(frames.path(),
                                     [&, look](const QImage& frame) {
                                       return onScreen(frame) &&
                                              region(frame, kRecipeEntry) == region(*look, kRecipeEntry);
                                     }),
            gone = test::FrameShows(frames.path(), [&](const QImage& frame) { return !onScreen(frame); })]() mutable {
      if (stage.load() != at) return false;
      if (!booting) return (booting = gone()), false;
      if (!shows()) return false;
      ++stage;
      return true;
    };
  };
  TouchScript touches(frames);
  std::string script = test::ScriptAnswer::AwaitLine(frames.path() / "shown") + "png before.png\n";
  script += touches.open(kRecipeEntry.CentreX(), kRecipeEntry.CentreY(), keypad_shown);
  script += touches.keys("77n", true);
  script += test::ScriptAnswer::AwaitLine(frames.path() / "edited") + "png edited.png\nmenu 32774\n";
  script += test::ScriptAnswer::AwaitLine(frames.path() / "forgotten") + "png forgotten.png\n";
  script += touches.open(kRecipeEntry.CentreX(), kRecipeEntry.CentreY(), keypad_shown);
  script += touches.keys("77n", true);
  script += test::ScriptAnswer::AwaitLine(frames.path() / "again") + road::Press(kStoreRecipe);
  script += test::ScriptAnswer::AwaitLine(frames.path() / "stored") + "menu 32774\n";
  script += test::ScriptAnswer::AwaitLine(frames.path() / "kept") + "png kept.png\nquit\n";
  HeadlessRun(frames.path(), script);
  const auto keypad = frame_answers(frames.path(), touches.awaits);
  // The screen is up once the store button stands on it and the entry shows its word: its
  // look holds over two refreshes of the local words (300 ms each).
  test::ScriptAnswer shown(frames.path() / "shown", [&, look = QImage(), since = Clock::now()]() mutable {
    const QImage frame(QString::fromStdString((frames.path() / "frame.png").string()));
    if (frame.isNull()) return false;
    const QImage b = road::Region(frame, kStoreRecipe);
    if (b.isNull() || b.pixel(b.width() / 2, 2) == b.pixel(1, 1)) return false;
    if (const QImage now = road::Region(frame, kRecipeEntry); now != look) {
      look = now;
      since = Clock::now();
      return false;
    }
    if (Clock::now() - since < std::chrono::milliseconds(700)) return false;
    ++stage;
    return true;
  });
  test::ScriptAnswer editedAnswer(
      frames.path() / "edited",
      [&, changed = test::FrameShows(frames.path(), [&](const QImage& f) {
            return !before.isNull() && region(f, kRecipeEntry) != region(before, kRecipeEntry) && !keypad_shown(f);
          })] {
        if (stage.load() != 1) return false;
        if (before.isNull()) before = picture("before.png");
        if (!changed()) return false;
        ++stage;
        return true;
      });
  test::ScriptAnswer forgotten(frames.path() / "forgotten", [&, wait = restartedTo(3, &before)]() mutable {
    if (stage.load() == 2 && edited.isNull()) {
      edited = picture("edited.png");
      ++stage;
    }
    return wait();
  });
  test::ScriptAnswer again(frames.path() / "again",
                           [&, same = test::FrameShows(frames.path(), [&](const QImage& f) {
                                 return region(f, kRecipeEntry) == region(edited, kRecipeEntry) && !keypad_shown(f);
                               })] {
                             if (stage.load() != 4 || !same()) return false;
                             ++stage;
                             return true;
                           });
  test::ScriptAnswer storedAnswer(frames.path() / "stored", [&] {
    if (stage.load() != 5 || storedWord(1) != 77) return false;
    ++stage;
    return true;
  });
  test::ScriptAnswer kept(frames.path() / "kept", restartedTo(6, &edited));

  road_.Step("simulate: RWI2 typed 77, 重启HMI forgets it, 当前配方保存 and 重启HMI keep it", [&] {
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    EXPECT_TRUE(AwaitFile(frames.path() / "forgotten.png", 240)) << "the entry after the first restart";
    EXPECT_FALSE(fs::exists(stored)) << "nothing is written before the group is stored";
    ASSERT_TRUE(AwaitFile(frames.path() / "kept.png", 240)) << "the entry after the second restart";
    Commands().Launcher().Join();
    const QImage typed = picture("edited.png"), first = picture("before.png");
    EXPECT_EQ(region(picture("forgotten.png"), kRecipeEntry), region(first, kRecipeEntry)) << "22 from the recipe file";
    EXPECT_EQ(region(picture("kept.png"), kRecipeEntry), region(typed, kRecipeEntry)) << "77 from the stored file";
    EXPECT_NE(region(typed, kRecipeEntry), region(first, kRecipeEntry));
  });
  unsetenv("QVHMI_SCRIPT");
  unsetenv("QVHMI_FRAMES");
  unsetenv("QVHMI_HEADLESS");
  road_.Step("the stored recipe file: group 0 holds 11, 77, 33, group 1 is untouched", [&] {
    EXPECT_EQ(
        (std::vector<int>{storedWord(0), storedWord(1), storedWord(2), storedWord(3), storedWord(4), storedWord(5)}),
        (std::vector<int>{11, 77, 33, 44, 55, 66}));
  });
}

}  // namespace
}  // namespace kv
