// A project moved to another PLC, as one road through the real editor (offscreen): a
// project on COM1 Modbus RTU, 19200 baud EVEN, PLC station 2, with two bit buttons on 0x1
// and 0x2, a numeric display on 4x5 on a second screen, a bit alarm area on 0x10, an analog
// alarm zone on 4x20, a history collector on 4x30 and a recipe written to 4x40, compiles;
// COM1 is then changed to 三菱 FX-CPU in its link sheet, which keeps the serial settings
// and says so. The compile names each field whose address the FX cannot carry, with its
// part and place or its setting and the address; a double-click on a part's line shows
// that part on its screen; the addresses typed anew on the FX's kinds, the project
// compiles again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "editor/app/startup.h"
#include "engine/api/model.h"
#include "pages/buttons/bitbutton.h"
#include "pages/numbers/datashow.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "project/alarm_area_dialogs.h"
#include "project/collector_pages.h"
#include "project/link_pages.h"
#include "project/recipe_pages.h"
#include "project/tables.h"
#include "road_support.h"
#include "settings_sheet_support.h"
#include "tests/support/input_events.h"
#include "view/compile_commands.h"
#include "view/page_dialogs.h"

namespace kv {
namespace {

using road::Place;
using road::Pump;

constexpr Place kButtonA = {20, 20, 100, 40};
constexpr Place kButtonB = {20, 80, 100, 40};
constexpr Place kDisplay = {200, 120, 120, 40};

constexpr const char* kAlarmText = "十号线圈报警";
constexpr const char* kSuccess = "编译成功，数据已生成.";

class PlcChangeRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartEditor();
    if (HasFatalFailure()) return;
    RegisterEditorPages();  // as the program does at its start
    ShowTall();
  }

  // Types `address` into the start address field of the area `command` opens, then OK.
  bool TypeAlarmAddress(int command, int ok, const std::string& shown, const std::string& address) {
    namespace alarm = project::alarm;
    return RunDialog(command, [&](ui::Dialog& d) {
      EXPECT_EQ(d.ItemText(alarm::kReadAddress), shown);
      test::TypeInto(d, alarm::kReadAddress, address);
      EXPECT_EQ(d.ItemText(alarm::kReadAddress), address);
      d.Click(ok);
      EXPECT_FALSE(d.InModalLoop()) << ::testing::PrintToString(Messages());
    });
  }

  // The first page of the recipe's or the collector's sheet worked by `act`, then OK.
  static std::function<void(ui::PropertySheet&)> FirstPageThenOk(const std::function<void(ui::Dialog&)>& act) {
    return [act](ui::PropertySheet& sheet) {
      act(*sheet.Page(0));
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    };
  }

  // Types `address` into the address edit `id` of the part's first page, a `Page`, then OK;
  // the part as the sheet left it, null when the sheet stayed open.
  template <class Page>
  vx::VxUnit* SetAddress(int screen, vx::VxUnit* part, int id, const std::string& address) {
    bool closed = false;
    vx::VxUnit* edited = EditWithSheet(screen, part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<Page*>(s.Page(0));
      ASSERT_NE(g, nullptr) << s.Caption();
      g->SetItemText(id, address);
      s.Click(ui::kIdOk);
      closed = !s.InModalLoop();
      EXPECT_TRUE(closed) << s.Caption() << ": " << ::testing::PrintToString(Messages());
    });
    return closed ? edited : nullptr;
  }
  vx::VxUnit* SetBitButton(vx::VxUnit* part, const std::string& address) {
    return SetAddress<pages::CBitbutton>(0, part, pages::CBitbutton::kIdWriteAddress, address);
  }
  vx::VxUnit* SetDisplay(vx::VxUnit* part, const std::string& address) {
    return SetAddress<pages::CDataShow>(1, part, pages::CDataShow::kIdMonitorAddress, address);
  }

  // 编译 from the frame's command: the output pane's lines.
  std::vector<std::string> Compile() {
    CompileBy([&] { Frame().RunCommand(kCmdCompile); });
    return Output();
  }

  // A double-click on line `row` of the output pane, as the mouse gives it.
  void DoubleClickOutputLine(int row) {
    QListWidget& pane = *Frame().OutputList();
    QListWidgetItem* item = pane.item(row);
    ASSERT_NE(item, nullptr) << row;
    pane.scrollToItem(item);
    const QRect rect = pane.visualItemRect(item);
    ASSERT_TRUE(pane.viewport()->rect().contains(rect.center())) << "line " << row << " on screen";
    test::MouseDoubleClick(pane.viewport(), rect.center());
    Pump();
  }

  int ActiveScreen() { return editor_->view->Canvas().ActiveSheetIndex(); }
};

// What a compile error names of a part: "<name> (<left>, <top>)".
std::string PartPlace(vx::VxUnit& unit) {
  char place[48];
  std::snprintf(place, sizeof place, " (%d, %d)", int(unit.Left()), int(unit.Top()));
  return Utf16ToUtf8(unit.Name()) + place;
}

TEST_F(PlcChangeRoad, AModbusProjectMovedToTheFxNamesTheAddressesThatNoLongerFit) {
  vx::VxUnit *buttonA = nullptr, *buttonB = nullptr, *display = nullptr;
  // ---- a project on Modbus ---------------------------------------------------------------
  if (!road_.Step("new project: COM1 Modbus RTU master, 19200 EVEN, station 2", [&] {
        ASSERT_TRUE(NewProjectWithWizard("换PLC")) << "the wizard";
        ASSERT_TRUE(Frame().IsProjectOpen()) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(SetLink1(road::SerialChoice{"19200", "8", "EVEN", "1", 2})) << "the link sheet";
        const project::LinkSettings& com1 = project::Tables().links[0];
        EXPECT_EQ(com1.deviceMaker, 19);
        EXPECT_EQ(com1.baudRate, 4);
        EXPECT_EQ(com1.parity, 1);
        EXPECT_EQ(com1.plcStation, 2);
      }))
    return;
  if (!road_.Step("two bit buttons on 0x1, 0x2; a numeric display on 4x5", [&] {
        buttonA = SetBitButton(PlaceFromToolbox(0, 53042, kButtonA), "0x1");
        buttonB = SetBitButton(PlaceFromToolbox(0, 53042, kButtonB), "0x2");
        ASSERT_TRUE(buttonA != nullptr && buttonB != nullptr);
        ASSERT_TRUE(RunDialog(kCmdAddScreen, [](ui::Dialog& d) {
          d.SetItemText(kIdPageName, "第二画面");
          d.Click(ui::kIdOk);
        }));
        ASSERT_EQ(editor_->view->Canvas().SheetCount(), 2) << ::testing::PrintToString(Messages());
        display = SetDisplay(PlaceFromToolbox(1, 53049, kDisplay), "4x5");
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(road::Line(*buttonA, 71) + road::Line(*buttonA, 72), "0x1");
        EXPECT_EQ(road::Line(*buttonB, 71) + road::Line(*buttonB, 72), "0x2");
        EXPECT_EQ(road::Line(*display, 19) + road::Line(*display, 20), "4x5");
      }))
    return;
  if (!road_.Step("bit alarm area on 0x10, analog alarm zone on 4x20", [&] {
        ASSERT_TRUE(SetBitAlarmArea("0x", "10", kAlarmText)) << "the bit alarm dialog";
        ASSERT_TRUE(SetAnalogAlarmZone("4x", "20", "100", "HIGH")) << "the analog alarm dialog";
        EXPECT_EQ(project::Tables().bitAlarms.readAddress.number, "10");
        EXPECT_EQ(project::Tables().analogAlarms.readAddress.number, "20");
      }))
    return;
  if (!road_.Step("history collector on 4x30, recipe written to 4x40", [&] {
        ASSERT_TRUE(TreeMenu(Frame().HistoryNode(), kCmdAddCollector)) << "the collector in the tree's menu";
        ASSERT_TRUE(RunCollectorSheet(FirstPageThenOk([](ui::Dialog& page) {
          namespace hc = project::hc;
          page.SetItemText(hc::kReadAddress, "4x30");
          page.SetItemText(hc::kLength, "1");
          if (page.ItemCheck(hc::kTimed) == 0) page.Click(hc::kTimed);
          page.SetItemText(hc::kInterval, "1");
        })));
        ASSERT_TRUE(TreeMenu(Frame().RecipeNode(), kCmdAddRecipe)) << "添加配方 in the recipe's menu";
        ASSERT_TRUE(RunRecipeSheet(FirstPageThenOk([](ui::Dialog& settings) {
          namespace rc = project::rc;
          settings.SetItemText(rc::kName, "MIX");
          settings.SetItemText(rc::kLength, "3");
          settings.SendCommand(rc::kLength, ui::Notify::KillFocus);
          settings.SetItemText(rc::kCount, "2");
          settings.SendCommand(rc::kCount, ui::Notify::KillFocus);
          if (settings.ItemCheck(rc::kWriteToPlc) == 0) settings.Click(rc::kWriteToPlc);
          settings.SetItemText(rc::kWriteAddress, "4x40");
        })));
        EXPECT_EQ(project::Tables().collector.readAddress.type + project::Tables().collector.readAddress.number,
                  "4x30");
        EXPECT_EQ(project::Tables().recipes.writeAddress.type + project::Tables().recipes.writeAddress.number, "4x40");
      }))
    return;
  if (!road_.Step("compile on Modbus: every address fits", [&] {
        const std::vector<std::string> out = Compile();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), kSuccess) << ::testing::PrintToString(out);
      }))
    return;

  // ---- another PLC -----------------------------------------------------------------------
  if (!road_.Step("COM1 on 三菱 FX-CPU: the serial settings kept, and said", [&] {
        auto toFx = [&](ui::PropertySheet& sheet) {
          ui::Dialog& general = *sheet.Page(0);
          ui::Dialog& parameters = *sheet.Page(1);
          EXPECT_EQ(general.ItemText(project::kIdPlcChangeNote), "");
          general.SetItemSel(project::kIdMaker, 0);
          general.SendCommand(project::kIdMaker, ui::Notify::SelChange);
          EXPECT_EQ(general.ItemText(project::kIdMaker), "三菱");
          EXPECT_EQ(general.ItemText(project::kIdModel), "FX-CPU");
          EXPECT_EQ(parameters.ItemText(project::kIdBaudRate), "19200");
          EXPECT_EQ(parameters.ItemText(project::kIdParity), "EVEN");
          EXPECT_EQ(parameters.ItemText(project::kIdPlcStation), "2");
          EXPECT_EQ(
              general.ItemText(project::kIdPlcChangeNote),
              "保留原设置：波特率 19200（新PLC默认 9600）、校验 EVEN（新PLC默认 NONE）、PLC地址 2（新PLC默认 1）。");
          ASSERT_TRUE(sheet.Click(ui::kIdOk));
          EXPECT_FALSE(sheet.InModalLoop()) << ::testing::PrintToString(Messages());
        };
        ASSERT_TRUE(test::RunSettingsSheet([&] { Frame().RunCommand(kCmdLink1); }, 3, toFx)) << "the link sheet";
        const project::LinkSettings& com1 = project::Tables().links[0];
        EXPECT_EQ(com1.deviceMaker, 0);
        EXPECT_EQ(com1.baudRate, 4);
        EXPECT_EQ(com1.parity, 1);
        EXPECT_EQ(com1.plcStation, 2);
      }))
    return;

  std::vector<std::string> out;
  std::vector<int> errorRows;  // the error lines' rows in the output pane
  if (!road_.Step("compile on the FX: each address it cannot carry named", [&] {
        out = Compile();
        for (size_t i = 0; i < out.size(); ++i)
          if (out[i].rfind("error: ", 0) == 0) errorRows.push_back(int(i));
        std::vector<std::string> errors;
        for (int row : errorRows) errors.push_back(out[size_t(row)]);
        const std::string screen0 = "error: " + Utf16ToUtf8(Screen(0).Name());
        EXPECT_EQ(errors, (std::vector<std::string>{
                              screen0 + "-位按钮-写入地址输入有误 - " + PartPlace(*buttonA) + " - 0x1",
                              screen0 + "-位按钮-监视地址输入有误 - " + PartPlace(*buttonA) + " - 0x1",
                              screen0 + "-位按钮-写入地址输入有误 - " + PartPlace(*buttonB) + " - 0x2",
                              screen0 + "-位按钮-监视地址输入有误 - " + PartPlace(*buttonB) + " - 0x2",
                              "error: 第二画面-数值显示-监视地址输入有误 - " + PartPlace(*display) + " - 4x5",
                              "error: 配方-配方写出地址输入有误 - 4x40",
                              "error: 数位报警登录-读取地址输入有误 - 0x10",
                              "error: 类比报警登录-读取地址输入有误 - 4x20",
                              "error: 历史数据收集器-读取地址输入有误 - 4x30",
                          }))
            << ::testing::PrintToString(out);
        ASSERT_EQ(errorRows.size(), 9u);
        EXPECT_NE(errors[0], errors[2]) << "the two bit buttons' lines";
        EXPECT_NE(errors[1], errors[3]);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), "编译完成，当前共有 9 处错误需要修改！");
      }))
    return;
  road_.Step("a double-click on a part's line shows the part on its screen", [&] {
    ASSERT_EQ(errorRows.size(), 9u);
    // From the display's screen to the buttons' and back: each line selects its part alone.
    const struct {
      int error, screen;
      vx::VxUnit* part;
    } lines[] = {{3, 0, buttonB}, {4, 1, display}, {0, 0, buttonA}};
    for (const auto& l : lines) {
      SCOPED_TRACE(out[size_t(errorRows[size_t(l.error)])]);
      Screen(0).ClearSelection();
      Screen(1).ClearSelection();
      DoubleClickOutputLine(errorRows[size_t(l.error)]);
      EXPECT_EQ(ActiveScreen(), l.screen);
      EXPECT_EQ(Screen(l.screen).Selection(), std::vector<vx::VxUnit*>{l.part});
      EXPECT_TRUE(Screen(1 - l.screen).Selection().empty());
    }
  });

  // ---- the addresses typed anew ----------------------------------------------------------
  if (!road_.Step("the parts' addresses typed on their pages: M1, M2, D5", [&] {
        buttonA = SetBitButton(buttonA, "M1");
        ASSERT_NE(buttonA, nullptr);
        // The edited button came back on top of the screen: the other button's line still
        // shows that button, and the edited one's its new self or nothing, never another.
        Screen(0).ClearSelection();
        DoubleClickOutputLine(errorRows[2]);
        EXPECT_EQ(Screen(0).Selection(), std::vector<vx::VxUnit*>{buttonB}) << out[size_t(errorRows[2])];
        DoubleClickOutputLine(errorRows[0]);
        for (vx::VxUnit* shown : Screen(0).Selection()) EXPECT_EQ(shown, buttonA) << out[size_t(errorRows[0])];
        buttonB = SetBitButton(buttonB, "M2");
        ASSERT_NE(buttonB, nullptr);
        display = SetDisplay(display, "D5");
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(road::Line(*buttonA, 71) + road::Line(*buttonA, 72), "M1");
        EXPECT_EQ(road::Line(*buttonB, 71) + road::Line(*buttonB, 72), "M2");
        EXPECT_EQ(road::Line(*display, 19) + road::Line(*display, 20), "D5");
      }))
    return;
  if (!road_.Step("the alarm areas' start addresses typed: M10, D20", [&] {
        namespace alarm = project::alarm;
        ASSERT_TRUE(TypeAlarmAddress(53080, alarm::kDigitalOk, "0x10", "M10"));
        ASSERT_TRUE(TypeAlarmAddress(53079, alarm::kAnalogOk, "4x20", "D20"));
        const project::ProjectTables& t = project::Tables();
        EXPECT_EQ(t.bitAlarms.readAddress.type + t.bitAlarms.readAddress.number, "M10");
        EXPECT_EQ(t.analogAlarms.readAddress.type + t.analogAlarms.readAddress.number, "D20");
        EXPECT_EQ(gbk::ToUtf8(t.bitAlarms.entries[1].alarmText), kAlarmText) << "the alarm kept its text";
        EXPECT_EQ(t.analogAlarms.entries[4].limitInteger, "100") << "the zone kept its limit";
      }))
    return;
  if (!road_.Step("the collector's and the recipe's addresses typed: D30, D40", [&] {
        ASSERT_TRUE(RunCollectorSheet(FirstPageThenOk([](ui::Dialog& page) {
          EXPECT_EQ(page.ItemText(project::hc::kReadAddress), "4x30");
          test::TypeInto(page, project::hc::kReadAddress, "D30");
        })));
        ASSERT_TRUE(RunRecipeSheet(FirstPageThenOk([](ui::Dialog& settings) {
          EXPECT_EQ(settings.ItemText(project::rc::kWriteAddress), "4x40");
          test::TypeInto(settings, project::rc::kWriteAddress, "D40");
        })));
        const project::ProjectTables& t = project::Tables();
        EXPECT_EQ(t.collector.readAddress.type + t.collector.readAddress.number, "D30");
        EXPECT_EQ(t.recipes.writeAddress.type + t.recipes.writeAddress.number, "D40");
      }))
    return;
  road_.Step("compile on the FX: no error line", [&] {
    const std::vector<std::string> again = Compile();
    for (const std::string& line : again) EXPECT_EQ(line.find("error"), std::string::npos) << line;
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), kSuccess) << ::testing::PrintToString(again);
  });
}

}  // namespace
}  // namespace kv
