// The link sheets through the real frame and view, offscreen: opened from the 设置 menu and
// from the project tree, a PLC chosen and typed into by control id, OK pressed, the link
// record, the tree and the compiled link file checked, and the values read back after
// save and reopen; the refusals of OK in their order, Cancel, and the wiring picture.
// The compiler's headers before Qt, whose "slots" keyword would take a member's name.
#include "compiler/compile_start.h"
#include "files/parameter_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>

#include <filesystem>
#include <tuple>

#include "common/gbk.h"
#include "editor/shell/device_table.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button.h"
#include "project/link_pages.h"
#include "project/new_project.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using project::Tables;
using test::Editor;

constexpr int kModbus = 19;  // the maker "Modbus" of the device table; model 0 "RTU主站"

struct Sheet {
  ui::PropertySheet* sheet = nullptr;
  ui::Dialog* general = nullptr;
  ui::Dialog* parameters = nullptr;
  project::CDiagramDlg* wiring = nullptr;
};

Sheet Open(QWidget* window) {
  Sheet s;
  s.sheet = dynamic_cast<ui::PropertySheet*>(window);
  if (s.sheet == nullptr || s.sheet->PageCount() != 3) return s;
  s.general = s.sheet->Page(0);
  s.parameters = s.sheet->Page(1);
  s.wiring = dynamic_cast<project::CDiagramDlg*>(s.sheet->Page(2));
  return s;
}

// A choice in a list as the user makes it.
void Choose(ui::Dialog& page, int id, int item) {
  page.SetItemSel(id, item);
  page.SendCommand(id, ui::Notify::SelChange);
}

std::vector<std::string> Children(QTreeWidgetItem* node) {
  std::vector<std::string> texts;
  for (int i = 0; node != nullptr && i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
  return texts;
}

class LinkSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };  // the mouse is not over the tree
    path_ = e_.files / "links.qvhmi";
    // COM1's serial settings as its PLC's defaults, as a new project's link has them.
    auto tables = test::ExampleTables(1);
    project::LinkSettings& link = tables->links[0];
    const auto defaults = project::TakeSerialDefaults(g_deviceTable, link.deviceMaker, link.deviceModel);
    ASSERT_TRUE(defaults.has_value());
    link.baudRate = defaults->baudRate, link.dataBits = defaults->dataBits, link.parity = defaults->parity;
    link.stopBits = defaults->stopBits, link.plcStation = defaults->plcStation;
    link.panelStation = defaults->panelStation;
    test::WriteProjectFile(path_, *tables, 1);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  // Runs `command` with `act` on its sheet; false when no link sheet opened.
  bool Run(int command, const std::function<void(Sheet&)>& act) {
    return test::RunSettingsSheet([&] { e_.frame->RunCommand(command); }, 3, [&](ui::PropertySheet& sheet) {
      Sheet s = Open(&sheet);
      ASSERT_NE(s.wiring, nullptr);
      act(s);
    });
  }
  std::vector<std::string> MessagesSince(size_t first) const { return test::MessagesSince(e_, first); }
  Editor e_;
  std::string path_;
};

TEST_F(LinkSheets, Com1BecomesAModbusMasterThroughTheMenuAndReachesTheLinkFile) {
  e_.view->SetModified(false);
  ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
    EXPECT_EQ(s.sheet->Caption(), "触摸屏 —— COM1连接设置");
    EXPECT_TRUE(s.sheet->IsTreeView());
    EXPECT_EQ(s.sheet->Item(ui::kIdApply), nullptr);
    EXPECT_EQ(s.sheet->ActiveIndex(), 0);
    EXPECT_EQ(s.general->ItemCount(project::kIdPort), 1);
    EXPECT_EQ(s.general->ItemString(project::kIdPort, 0), "COM1连接");
    EXPECT_EQ(s.general->ItemText(project::kIdHighSpeed), "启用 COM1 串口高速通讯 （部分PLC不支持）");
    EXPECT_EQ(s.general->ItemSel(project::kIdMaker), 2);  // as stored
    Choose(*s.general, project::kIdMaker, kModbus);
    EXPECT_EQ(s.general->ItemSel(project::kIdModel), 0);
    EXPECT_EQ(s.general->ItemText(project::kIdModel), "RTU主站");
    // Left at the former PLC's defaults, the settings take the model's: 9600 8N1, PLC
    // station 1.
    EXPECT_EQ(s.parameters->ItemText(project::kIdBaudRate), "9600");
    EXPECT_EQ(s.parameters->ItemText(project::kIdDataBits), "8");
    EXPECT_EQ(s.parameters->ItemText(project::kIdParity), "NONE");
    EXPECT_EQ(s.parameters->ItemText(project::kIdStopBits), "1");
    EXPECT_EQ(s.parameters->ItemText(project::kIdPlcStation), "1");
    s.general->SetItemText(project::kIdLinkName, "主站连接");
    // Each spin steps its edit within its range.
    const std::tuple<ui::Dialog*, int, int, int> spins[] = {{s.general, project::kIdGeneralCommTimeSpin, 5, 255},
                                                            {s.parameters, project::kIdPanelStationSpin, 0, 255},
                                                            {s.parameters, project::kIdPlcStationSpin, 0, 255},
                                                            {s.parameters, project::kIdCommTimeSpin, 5, 255}};
    for (const auto& [page, id, low, high] : spins) {
      auto* spin = page->ItemAs<ui::SpinButton>(id);
      ASSERT_NE(spin, nullptr) << id;
      EXPECT_EQ(spin->Low(), low) << id;
      EXPECT_EQ(spin->High(), high) << id;
    }
    s.parameters->SetItemText(project::kIdPlcStation, "255");
    s.parameters->ItemAs<ui::SpinButton>(project::kIdPlcStationSpin)->Step(1);
    EXPECT_EQ(s.parameters->ItemText(project::kIdPlcStation), "255");
    s.parameters->ItemAs<ui::SpinButton>(project::kIdPlcStationSpin)->Step(-1);
    EXPECT_EQ(s.parameters->ItemText(project::kIdPlcStation), "254");
    s.parameters->ItemAs<ui::SpinButton>(project::kIdPlcStationSpin)->Step(-253);
    EXPECT_EQ(s.parameters->ItemText(project::kIdPlcStation), "1");
    // Typed on the active general page, the comm time reaches the parameter page.
    s.general->SetItemText(project::kIdGeneralCommTime, "30");
    EXPECT_EQ(s.parameters->ItemText(project::kIdCommTime), "30");
    s.general->CheckItem(project::kIdHighSpeed, 1);
    ASSERT_TRUE(s.sheet->Click(ui::kIdOk));
    EXPECT_FALSE(s.sheet->InModalLoop());
  }));
  EXPECT_TRUE(e_.Messages().empty());
  const project::LinkSettings& l = Tables().links[0];
  EXPECT_EQ(l.linkName, gbk::FromUtf8("主站连接"));
  EXPECT_EQ(l.deviceMaker, kModbus);
  EXPECT_EQ(l.deviceModel, 0);
  EXPECT_EQ(l.baudRate, 3);
  EXPECT_EQ(l.dataBits, 1);
  EXPECT_EQ(l.parity, 0);
  EXPECT_EQ(l.stopBits, 0);
  EXPECT_EQ(l.plcStation, 1);
  EXPECT_EQ(l.commTimeMs, 30);
  EXPECT_EQ(Tables().system.highSpeedLink1, 1);
  EXPECT_TRUE(e_.view->IsProjectModified());
  AddressTypeList modbusTypes;
  LoadAddressTypes(g_deviceTable, kModbus, 0, modbusTypes);
  EXPECT_EQ(g_addressTypeLists[0], modbusTypes);
  // The tree names both links anew, the edited one selected.
  EXPECT_EQ(Children(e_.frame->LinkNode()), (std::vector<std::string>{"主站连接", "COM2连接"}));
  EXPECT_EQ(e_.frame->SelectedTreeItem(), e_.frame->LinkNode()->child(0));

  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(Tables().links[0], l);
  EXPECT_EQ(Tables().links[0].linkName, gbk::FromUtf8("主站连接"));
  EXPECT_EQ(Tables().system.highSpeedLink1, 1);

  // The compiled link file of COM1 carries the choice.
  const compiler::ProjectView view = compiler::CompileViewOf(Tables(), 1, 0);
  const compiler::ParameterFile file = compiler::BuildLinkParaFile(view, 1);
  ASSERT_TRUE(file.error.empty()) << file.error;
  EXPECT_EQ(file.bytes[9], 3);   // 9600
  EXPECT_EQ(file.bytes[10], 0);  // 1 stop bit
  EXPECT_EQ(file.bytes[11], 0);  // no parity
  EXPECT_EQ(file.bytes[12], 1);  // 8 data bits
  EXPECT_EQ(file.bytes[15], 1);  // PLC station
  EXPECT_EQ(file.bytes[16], 30);
  EXPECT_EQ(file.bytes[18], kModbus);
  EXPECT_EQ(file.bytes[21], 0);
}

// A Modbus link set to 19200, EVEN and PLC station 2 changed to 三菱 FX-CPU keeps those
// settings, and the note says what was kept beside the new PLC's defaults. The link stored
// by OK is what the sheet showed.
TEST_F(LinkSheets, ChangingThePlcKeepsTheChosenSettingsAndSaysWhatChanged) {
  ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
    Choose(*s.general, project::kIdMaker, kModbus);
    Choose(*s.parameters, project::kIdBaudRate, 4);  // 19200
    Choose(*s.parameters, project::kIdParity, 1);    // EVEN
    s.parameters->SetItemText(project::kIdPlcStation, "2");
    s.parameters->SetItemText(project::kIdCommTime, "30");
    ASSERT_TRUE(s.sheet->Click(ui::kIdOk));
  }));
  ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
    EXPECT_EQ(s.general->ItemText(project::kIdPlcChangeNote), "");
    Choose(*s.general, project::kIdMaker, 0);
    EXPECT_EQ(s.general->ItemText(project::kIdModel), "FX-CPU");
    EXPECT_EQ(s.parameters->ItemText(project::kIdBaudRate), "19200");
    EXPECT_EQ(s.parameters->ItemText(project::kIdDataBits), "8");
    EXPECT_EQ(s.parameters->ItemText(project::kIdParity), "EVEN");
    EXPECT_EQ(s.parameters->ItemText(project::kIdStopBits), "1");
    EXPECT_EQ(s.parameters->ItemText(project::kIdPlcStation), "2");
    EXPECT_EQ(s.general->ItemText(project::kIdPlcChangeNote),
              "保留原设置：波特率 19200（新PLC默认 9600）、校验 EVEN（新PLC默认 NONE）、PLC地址 2（新PLC默认 1）。");
    ASSERT_TRUE(s.sheet->Click(ui::kIdOk));
  }));
  EXPECT_TRUE(e_.Messages().empty()) << ::testing::PrintToString(e_.Messages());
  const project::LinkSettings& l = Tables().links[0];
  EXPECT_EQ(l.deviceMaker, 0);
  EXPECT_EQ(l.baudRate, 4);
  EXPECT_EQ(l.dataBits, 1);
  EXPECT_EQ(l.parity, 1);
  EXPECT_EQ(l.plcStation, 2);
}

TEST_F(LinkSheets, Com2FromTheTreeEditsTheSecondLinkAndCancelKeepsIt) {
  const project::LinkSettings before = Tables().links[1];
  QTreeWidgetItem* item = e_.frame->LinkNode()->child(1);
  ASSERT_NE(item, nullptr);
  e_.frame->ProjectTree()->setCurrentItem(item);
  bool opened = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    Sheet s = Open(window);
    ASSERT_NE(s.general, nullptr);
    opened = true;
    EXPECT_EQ(s.sheet->Caption(), "触摸屏 —— COM2连接设置");
    EXPECT_EQ(s.general->ItemString(project::kIdPort, 0), "COM2连接");
    EXPECT_EQ(s.general->ItemSel(project::kIdPort), 0);
    Choose(*s.general, project::kIdMaker, kModbus);
    s.general->CheckItem(project::kIdHighSpeed, 1);
    // A change on the hidden parameter page is not copied back.
    s.parameters->SetItemText(project::kIdCommTime, "99");
    EXPECT_NE(s.general->ItemText(project::kIdGeneralCommTime), "99");
    s.sheet->Click(ui::kIdCancel);
  });
  e_.frame->OnProjectTreeDblClk();
  EXPECT_TRUE(opened);
  EXPECT_EQ(e_.frame->linkCursor, 1);
  EXPECT_EQ(Tables().links[1], before);
  EXPECT_EQ(Tables().system.highSpeedLink2, 0);
}

TEST_F(LinkSheets, OkRefusesInOrderAndStoresNothing) {
  const project::LinkSettings before = Tables().links[0];
  struct Case {
    const char* name;
    std::function<void(Sheet&)> set;
    const char* message;
    int page;         // the page shown after the refusal
    int focused;      // the control with the focus
    const char* text; // what the link name edit holds afterwards ("" when not checked)
  };
  const Case cases[] = {
      {"name with '<'", [](Sheet& s) { s.general->SetItemText(project::kIdLinkName, "AB<C"); },
       "不能输入非法字符:小于号(<)和双引号(\") ", 0, project::kIdLinkName, "AB"},
      {"name with a quote", [](Sheet& s) { s.general->SetItemText(project::kIdLinkName, "连\"接"); },
       "不能输入非法字符:小于号(<)和双引号(\") ", 0, project::kIdLinkName, "连"},
      {"21-byte name", [](Sheet& s) { s.general->SetItemText(project::kIdLinkName, "连接连接连接连接连接a"); },
       "连接名称最多20个字节(10个汉字)!", 0, project::kIdLinkName, "连接连接连接连接连接a"},
      {"comm time 4", [](Sheet& s) { s.parameters->SetItemText(project::kIdCommTime, "4"); }, "通信时间在5-255之内!", 1,
       project::kIdCommTime, ""},
      {"comm time 256", [](Sheet& s) { s.parameters->SetItemText(project::kIdCommTime, "256"); },
       "通信时间在5-255之内!", 1, project::kIdCommTime, ""},
      {"empty comm time", [](Sheet& s) { s.parameters->SetItemText(project::kIdCommTime, ""); },
       "通信时间在5-255之内!", 1, project::kIdCommTime, ""},
      {"panel station 256", [](Sheet& s) { s.parameters->SetItemText(project::kIdPanelStation, "256"); },
       "触摸屏地址0-255之内!", 1, project::kIdPanelStation, ""},
      {"PLC station 256", [](Sheet& s) { s.parameters->SetItemText(project::kIdPlcStation, "256"); },
       "PLC地址0-255之内!", 1, project::kIdPlcStation, ""},
      {"name before comm time",
       [](Sheet& s) {
         s.general->SetItemText(project::kIdLinkName, "<");
         s.parameters->SetItemText(project::kIdCommTime, "4");
       },
       "不能输入非法字符:小于号(<)和双引号(\") ", 0, project::kIdLinkName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t shown = e_.answers.messageBoxes().size();
    ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
      s.parameters->SetItemText(project::kIdCommTime, "20");
      c.set(s);
      s.sheet->Click(ui::kIdOk);
      EXPECT_TRUE(s.sheet->InModalLoop());
      EXPECT_EQ(s.sheet->ActiveIndex(), c.page);
      ui::Dialog* page = c.page == 0 ? s.general : s.parameters;
      EXPECT_EQ(page->FocusedItem(), c.focused);
      if (*c.text != '\0') {
        EXPECT_EQ(s.general->ItemText(project::kIdLinkName), c.text);
        EXPECT_EQ(s.general->ItemAs<QLineEdit>(project::kIdLinkName)->cursorPosition(),
                  QString::fromUtf8(c.text).size());
      }
    }));
    EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{c.message});
    EXPECT_EQ(Tables().links[0], before);
  }
  // The limits themselves pass.
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
    s.parameters->SetItemText(project::kIdCommTime, "255");
    s.parameters->SetItemText(project::kIdPanelStation, "0");
    s.parameters->SetItemText(project::kIdPlcStation, "255");
    s.general->SetItemText(project::kIdLinkName, "连接连接连接连接连接");
    s.sheet->Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet->InModalLoop());
  }));
  EXPECT_TRUE(MessagesSince(shown).empty());
  EXPECT_EQ(Tables().links[0].commTimeMs, 255);
  EXPECT_EQ(Tables().links[0].plcStation, 255);
}

// A maker whose record has a station text that is not digits, and one without models.
TEST_F(LinkSheets, BadDeviceRecordsAreRefusedAtOk) {
  const DeviceTable saved = g_deviceTable;
  int end = 0;
  while (g_deviceTable[size_t(end)].number != -1) ++end;
  ASSERT_LT(end + 2, kDeviceRecordCount);
  DeviceRecord& odd = g_deviceTable[size_t(end)];
  odd = g_deviceTable[0];
  odd.number = g_deviceTable[size_t(end - 1)].number + 1;
  odd.kind = 0;
  std::snprintf(odd.name, sizeof odd.name, "odd");
  std::snprintf(odd.plcStation, sizeof odd.plcStation, "1a");
  std::snprintf(odd.baudRate, sizeof odd.baudRate, "187.5K");
  DeviceRecord& empty = g_deviceTable[size_t(end + 1)];
  empty = odd;
  empty.number = odd.number + 1;
  empty.secondName[0] = '\0';
  g_deviceTable[size_t(end + 2)].number = -1;
  const project::LinkSettings before = Tables().links[0];

  ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
    Choose(*s.general, project::kIdMaker, odd.number);
    EXPECT_EQ(s.parameters->ItemText(project::kIdPlcStation), "-1");
    EXPECT_EQ(s.parameters->ItemText(project::kIdBaudRate), "9600");
    s.parameters->SetItemText(project::kIdCommTime, "20");
    s.sheet->Click(ui::kIdOk);
    EXPECT_TRUE(s.sheet->InModalLoop());
    Choose(*s.general, project::kIdMaker, empty.number);
    EXPECT_EQ(s.general->ItemCount(project::kIdModel), 0);
    s.sheet->Click(ui::kIdOk);
    EXPECT_TRUE(s.sheet->InModalLoop());
  }));
  g_deviceTable = saved;
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"PLC地址0-255之内!", "型号不能为空"}));
  EXPECT_EQ(e_.answers.messageBoxes().back().flags, mb::kOk | mb::kIconError);
  EXPECT_EQ(e_.answers.messageBoxes().back().caption, "Kestrun");
  EXPECT_EQ(Tables().links[0], before);
}

// The wiring page draws the model's picture from the program folder, else unknow.bmp, at
// its top-left corner; without either it stays blank.
TEST_F(LinkSheets, TheWiringPageDrawsTheModelsPictureOrTheFallback) {
  const fs::path diagram = e_.program.path() / "Diagram";
  auto writeBmp = [](const fs::path& path, QColor colour) {
    fs::create_directories(path.parent_path());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
  };
  auto drawn = [](Sheet& s) {
    s.sheet->SetActivePage(2);
    QApplication::processEvents();
    return s.wiring->grab().toImage();
  };
  ASSERT_TRUE(Run(kCmdLink1, [&](Sheet& s) {
    Choose(*s.general, project::kIdMaker, kModbus);
    EXPECT_EQ(s.wiring->PicturePath(), "");  // neither file: nothing to draw
    writeBmp(diagram / "unknow.bmp", Qt::blue);
    Choose(*s.general, project::kIdModel, 1);
    EXPECT_EQ(s.wiring->PicturePath(), (diagram / "unknow.bmp").string());
    EXPECT_EQ(drawn(s).pixelColor(0, 0), QColor(Qt::blue));
    writeBmp(diagram / "Modbus" / "Modbus.bmp", Qt::red);
    s.sheet->SetActivePage(0);
    s.general->Click(project::kIdWiringButton);
    EXPECT_EQ(s.sheet->ActiveIndex(), 2);
    Choose(*s.general, project::kIdModel, 0);
    EXPECT_EQ(s.wiring->PicturePath(), (diagram / "Modbus" / "Modbus.bmp").string());
    const QImage image = drawn(s);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(7, 5), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(8, 6), QColor(Qt::red));
    EXPECT_FALSE(s.wiring->IsItemVisible(project::kIdNoWiring));
  }));
}

}  // namespace
}  // namespace kv
