// The address tools in the real frame and view: the usage table, the address search in the
// output pane and going to a found use, the address usage list 271, the address list 605 of
// several selected parts, the macro usage list 300, the address replace 673 and the
// address-label preview, each reached from its command or key.
#include <gtest/gtest.h>

#include <QListWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "address_dialogs/address_find_dialog.h"
#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_state.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "macro/find_macro_dialog.h"
#include "parts/default_record.h"
#include "parts/property_list.h"
#include "platform/ui/grid.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "tests/support/input_events.h"
#include "view/address_labels.h"
#include "view/address_lists.h"
#include "view/address_replace.h"
#include "view/address_usage.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
namespace ui = kv::ui;

using test::Lines;

// The output pane's lines without their time stamps.
std::vector<std::string> Output(CMainFrame& frame) {
  std::vector<std::string> lines;
  QListWidget* list = frame.OutputList();
  for (int i = 0; i < list->count(); ++i) {
    const std::string line = list->item(i)->text().toStdString();
    lines.push_back(line.size() > 17 ? line.substr(17) : line);  // "[QVHMI] hh:mm:ss "
  }
  return lines;
}

class AddressTools : public ::testing::Test {
 protected:
  AddressTools() {
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "Valdrex.so", e_.program.path() / "Valdrex.so");
    const fs::path path = e_.files.path() / "addresses.qvhmi";
    test::WriteProjectFile(path.string(), *test::ExampleTables(2), 2);
    e_.OpenWithCommand(path.string());
    // Family 0 model 1 on both links: D words, M and X bits.
    for (auto& link : project::Tables().links) {
      link.deviceMaker = 0;
      link.deviceModel = 1;
      link.addressMode = 0;
    }
    Canvas().SetActiveSheetIndex(0);
  }
  vx::VxControl& Canvas() { return e_.view->Canvas(); }
  vx::VxDocument& Doc() { return *Canvas().Document(); }
  vx::VxSheet& Sheet(int i) { return *Doc().GetSheet(i); }
  // A part of the kind with its default record and the lines given, on sheet `sheet`.
  vx::VxUnit* Part(int sheet, int32_t kind, const std::vector<std::pair<int, std::string>>& lines, double left = 40,
                   double top = 50) {
    vx::VxUnit* u = vx::VxCreateUnit(Doc(), &Sheet(sheet), u"rect", left, top, 80, 40);
    u->put_Id(kind);
    parts::PartPropertyImage image;
    parts::SplitPropertyList(parts::BuildDefaultPartRecord(kind, {&Sheet(sheet)}), size_t(parts::PropertyLineCount(kind)), image);
    for (const auto& [line, value] : lines) image[size_t(line)] = value;
    u->SetDescription(gbk::ToUtf16(parts::JoinPropertyList(image, size_t(parts::PropertyLineCount(kind)))));
    return u;
  }
  // A word button writing `type` `number` on `link`.
  vx::VxUnit* WordButton(int sheet, const char* type, const char* number, const char* link = "1") {
    return Part(sheet, 2, {{52, link}, {55, type}, {56, number}, {1, "0"}, {10, "0"}, {15, "0"}});
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < g_usageTable.Count(); ++i) {
      const UsageRow& r = g_usageTable.Row(i);
      rows.push_back(std::to_string(r.place) + " " + gbk::ToUtf8(r.category) + "|" + gbk::ToUtf8(r.label) + "|" +
                     gbk::ToUtf8(view::RowAddress(r)));
    }
    return rows;
  }
  void Search(const std::string& text) {
    ui::QueueModalActionForTesting([text](QWidget* window) {
      auto* find = dynamic_cast<AddressFindDialog*>(window);
      ASSERT_NE(find, nullptr);
      EXPECT_EQ(find->Caption(), "地址查找");
      EXPECT_EQ(find->FocusedItem(), AddressFindDialog::kIdText);
      find->SetItemText(AddressFindDialog::kIdText, text);
      test::KeyPress(find->Item(AddressFindDialog::kIdText), Qt::Key_Return);
    });
    ASSERT_TRUE(e_.frame->Commands().Run(kCmdAddressSearch));
  }

  test::Editor e_;
};

TEST_F(AddressTools, TheUsageTableListsPartsThenTheProjectSettings) {
  WordButton(0, "D", "100");
  // A bit button watching its own write address.
  Part(0, 1, {{71, "LW"}, {72, "1"}, {66, "1"}, {67, "1"}, {1, "1"}, {8, "LB"}, {9, "7"}, {10, "0"}, {15, "0"}});
  Part(1, 16, {{19, "D"}, {20, "5"}, {1, "0"}});
  // A key that sets a coil, jumps to a screen and jogs a coil.
  Part(1, 78, {{45, "3"}, {46, "0"}, {52, "3"}, {58, "6"}, {97, "M"}, {98, "1"}, {102, "X"}, {103, "2"}, {107, "M"},
               {108, "3"}, {1, "0"}, {10, "0"}});
  project::ProjectTables& t = project::Tables();
  t.macroVariables[3].variableRows = 3;  // two variables
  t.macroVariables[3].variables[0].type = "D";
  t.macroVariables[3].variables[0].number = "1";
  t.macroVariables[3].variables[1].type = "D";
  t.macroVariables[3].variables[1].number = "2";
  t.transfers.count = 1;
  t.transfers.entries[0] = {};
  t.transfers.entries[0].mode = 2;
  t.transfers.entries[0].triggerAddress = {1, 1, 0, "3", "M"};
  t.transfers.entries[0].sourceAddress = {1, 1, 0, "4", "D"};
  t.transfers.entries[0].targetAddress = {0, 1, 100, "5", "LW"};
  t.system.recipesEnabled = 1;
  t.recipes.writeToPlc = 1;
  t.recipes.readFromPlc = 1;
  t.recipes.readSameAsWrite = 1;
  t.recipes.writeAddress = {1, 1, 0, "10", "D"};
  t.recipes.readAddress = {1, 1, 0, "11", "D"};
  t.bitAlarms.readAddress = {1, 1, 0, "12", "D"};
  t.analogAlarms.readAddress = {};
  t.clock.clockSwitches = {1, 1, 0};
  t.clock.directions[0].clockStartMode = 1;
  t.clock.directions[1].clockStartMode = 0;
  t.clock.clockAddresses = {project::StoredAddress{1, 1, 0, "13", "D"}, {1, 1, 0, "14", "M"}, {1, 1, 0, "15", "D"},
                            {1, 1, 0, "16", "M"}};
  for (auto& item : t.hmiStatus) item.enabled = 0;
  for (auto& item : t.plcControl) item.enabled = 0;
  t.hmiStatus[2] = {1, {0, 1, 100, "17", "LW"}};
  t.plcControl[3] = {1, {0, 1, 100, "18", "LW"}};
  t.system.collectorCount = 1;
  t.collector.samplingMode = 1;
  t.collector.notifyWhenFull = 0;
  t.collector.readAddress = {1, 1, 0, "19", "D"};
  t.collector.triggerBit = {1, 1, 0, "20", "M"};

  e_.frame->AppendOutputLine("old");
  g_usageTable.SetCount(0);
  e_.view->BuildAddressUsageTable();
  EXPECT_EQ(e_.frame->OutputList()->count(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "0 字按钮|写入地址|D100",
                        "0 位按钮|写入地址|LW1",
                        "0 位按钮|监视地址|LW1",
                        "0 位按钮-显现页面-|控制位地址|LB7",
                        "0 数值显示|监视地址|D5",
                        "0 多功能键|置位线圈地址|M1",
                        "0 多功能键|点动地址|M3",
                        "1 宏指令编译器|宏指令编译器-变量地址|D1",
                        "1 宏指令编译器|宏指令编译器-变量地址|D2",
                        "1 资料传输|资料传输-触发地址|M3",
                        "1 资料传输|资料传输-源地址|D4",
                        "1 资料传输|资料传输-目的地址|LW5",
                        "1 配方|配方写出地址|D10",
                        "1 配方|配方读取地址|D10",
                        "1 数位报警登录|读取地址|D12",
                        "1 时钟-写时间到PLC|写入地址|D13",
                        "1 时钟-写时间到PLC|触发位地址|M14",
                        "1 时钟-与PLC时间同步|读取地址|D15",
                        "1 HIM状态|当前用户等级地址|LW17",
                        "1 PLC控制|控制当前权限等级地址|LW18",
                        "1 历史数据|读取地址|D19",
                        "1 历史数据|取样方式-触发地址|M20",
                    }));
  EXPECT_EQ(g_usageTable.Row(4).screen, 1);
  // Recipes switched off take their rows away, whatever their addresses.
  t.system.recipesEnabled = 0;
  g_usageTable.SetCount(0);
  e_.view->BuildAddressUsageTable();
  for (const std::string& row : Rows()) EXPECT_EQ(row.find("配方"), std::string::npos) << row;
}

TEST_F(AddressTools, TheSearchListsEveryUseAndGoesToTheFoundPart) {
  project::Tables().system.recipesEnabled = 1;
  project::Tables().recipes.writeToPlc = 1;
  project::Tables().recipes.writeAddress = {1, 1, 0, "10", "D"};
  WordButton(0, "X", "1");
  vx::VxUnit* button = WordButton(1, "D", "100");
  vx::VxUnit* onCom2 = WordButton(1, "D", "100", "2");  // the same address on COM2
  Search("D10");
  EXPECT_EQ(Output(*e_.frame), (std::vector<std::string>{"正在查找元件 'D10' :",
                                                         "位置: 画面1-字按钮-写入地址 - D100",
                                                         "位置: 画面1-字按钮-写入地址 - D100",
                                                         "位置: 工程管理器 -配方-配方写出地址 - D10",
                                                         "搜索结束，共计找到 (3) 处在使用."}));
  EXPECT_EQ(g_addressSearchText, "D10");
  // The found line goes to the part: its sheet active, the part alone selected.
  QListWidget* out = e_.frame->OutputList();
  out->setCurrentRow(1);
  e_.frame->LocateOutputLine();
  EXPECT_EQ(Canvas().ActiveSheetIndex(), 1);
  EXPECT_EQ(Sheet(1).Selection(), std::vector<vx::VxUnit*>{button});
  // The project line and the header select nothing.
  Canvas().SetActiveSheetIndex(0);
  for (int line : {0, 3, 4}) {
    out->setCurrentRow(line);
    e_.frame->LocateOutputLine();
    EXPECT_EQ(Canvas().ActiveSheetIndex(), 0) << line;
  }

  const struct {
    std::string text;
    size_t found;
    std::string last;
  } searches[] = {{"lw1", 0, "找不到任何关于 lw1 信息."},
                  {"%s", 0, "找不到任何关于 %s 信息."},
                  {"", 4, "搜索结束，共计找到 (4) 处在使用."},
                  {"X", 1, "搜索结束，共计找到 (1) 处在使用."}};
  for (const auto& s : searches) {
    Search(s.text);
    const auto lines = Output(*e_.frame);
    EXPECT_EQ(lines.front(), "正在查找元件 '" + s.text + "' :");
    EXPECT_EQ(lines.size(), s.found + 2) << s.text;
    EXPECT_EQ(lines.back(), s.last);
  }
  // Cancel keeps the pane and the table.
  const auto before = Output(*e_.frame);
  ui::QueueModalActionForTesting([](QWidget* window) { dynamic_cast<ui::Dialog*>(window)->Click(ui::kIdCancel); });
  e_.frame->Commands().Run(kCmdAddressSearch);
  EXPECT_EQ(Output(*e_.frame), before);
  EXPECT_EQ(g_addressSearchText, "X");

  // A found line still goes to its part after the sheet's order has changed under it (a
  // part edited on its page comes back on top): the second button, once the first is gone.
  Search("D100");
  ASSERT_TRUE(Sheet(1).DeleteUnit(button) == 0);
  out->setCurrentRow(2);
  e_.frame->LocateOutputLine();
  EXPECT_EQ(Sheet(1).Selection(), std::vector<vx::VxUnit*>{onCom2});
}

TEST_F(AddressTools, TheSearchFindsPartsOfAddresses) {
  WordButton(0, "LW", "1");
  WordButton(0, "LW", "10");
  WordButton(0, "LW", "100");
  WordButton(0, "LB", "1");
  Search("W1");
  EXPECT_EQ(Output(*e_.frame).size(), 5u);
  Search("lw1");
  EXPECT_EQ(Output(*e_.frame).size(), 2u);
  // A damaged part is said and lists nothing.
  WordButton(0, "LW", "1")->SetDescription(u"1\r\n2\r\n");
  Search("");
  EXPECT_EQ(Output(*e_.frame).size(), 6u);
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{"该控件已损坏,请删掉重建!"});
}

TEST_F(AddressTools, TheUsageListShowsAllScreensOrOne) {
  WordButton(0, "D", "1");
  vx::VxUnit* second = WordButton(1, "D", "2");
  project::Tables().hmiStatus[0] = {1, {0, 1, 100, "9", "LW"}};
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdAddressUsageList));
  AddressUsageDialog* list = e_.view->AddressUsageList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->ResourceId(), kDlgAddressUsage);
  ui::Grid& grid = list->Grid();
  const std::vector<std::string> headers = {"序号", "画面名称", "控件名称", "所用地址名称", "地址"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.TextMatrix(0, c), headers[size_t(c)]);
  const int twips = 1440 / grid.logicalDpiX();
  EXPECT_NEAR(grid.ColWidth(1), 1000, twips);
  EXPECT_NEAR(grid.ColWidth(2), 2100, twips);
  EXPECT_NEAR(grid.ColWidth(3), 2100, twips);
  EXPECT_EQ(grid.ColAlignment(0), 1);
  ASSERT_EQ(grid.Rows(), 4);
  const std::vector<std::vector<std::string>> all = {{"1", "画面0", "字按钮", "写入地址", "D1"},
                                                     {"2", "画面1", "字按钮", "写入地址", "D2"},
                                                     {"3", "工程管理器", "HIM状态", "当前画面序号地址", "LW9"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.TextMatrix(r + 1, c), all[size_t(r)][size_t(c)]);
  EXPECT_FALSE(list->IsItemVisible(UsageListDialog::kIdScreens));

  // One screen: the rows of 画面1 only, without the project's.
  list->Click(UsageListDialog::kIdOneScreen);
  EXPECT_TRUE(list->IsItemVisible(UsageListDialog::kIdScreens));
  list->SetItemSel(UsageListDialog::kIdScreens, 1);
  list->SendCommand(UsageListDialog::kIdScreens, ui::Notify::SelChange);
  ASSERT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.TextMatrix(1, 0), "1");
  EXPECT_EQ(grid.TextMatrix(1, 4), "D2");
  // Another tool's rebuild does not misdirect the double-click.
  g_usageTable.SetCount(0);
  grid.DoubleClickCell(1, 2);
  EXPECT_EQ(Canvas().ActiveSheetIndex(), 1);
  EXPECT_EQ(Sheet(1).Selection(), std::vector<vx::VxUnit*>{second});
  grid.DoubleClickCell(0, 2);  // the header goes nowhere

  // Closed and opened again: one screen, the same screen, rebuilt.
  list->Click(ui::kIdOk);
  EXPECT_FALSE(list->isVisible());
  WordButton(1, "D", "3");
  e_.frame->Commands().Run(kCmdAddressUsageList);
  EXPECT_EQ(e_.view->AddressUsageList(), list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->Mode(), 1);
  EXPECT_EQ(list->ItemSel(UsageListDialog::kIdScreens), 1);
  EXPECT_EQ(grid.Rows(), 3);

  // A part's sheet rebuilds the list while it exists.
  list->Click(UsageListDialog::kIdAllScreens);
  EXPECT_EQ(grid.Rows(), 5);
  vx::VxUnit* more = WordButton(0, "D", "4");
  Canvas().SetActiveSheetIndex(0);
  Sheet(0).ClearSelection();
  Sheet(0).Select(more);
  ui::QueueModalActionForTesting([](QWidget* window) { dynamic_cast<ui::Dialog*>(window)->Click(ui::kIdCancel); });
  e_.view->OnPartDblClick();
  EXPECT_EQ(grid.Rows(), 6);
}

// After a change of PLC the list marks the addresses their link's PLC cannot carry, on
// parts and in the project's settings alike; internal registers and addresses the PLC
// takes stand unmarked.
TEST_F(AddressTools, TheUsageListMarksAddressesThePlcCannotCarry) {
  WordButton(0, "D", "1");
  WordButton(0, "4x", "12");       // a Modbus word on the FX family
  WordButton(1, "D", "2", "2");    // link 2, the same family: taken
  WordButton(1, "LW", "5", "0");   // internal
  project::Tables().hmiStatus[0] = {1, {1, 1, 0, "13", "4x"}};
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdAddressUsageList));
  AddressUsageDialog* list = e_.view->AddressUsageList();
  ASSERT_NE(list, nullptr);
  ui::Grid& grid = list->Grid();
  ASSERT_EQ(grid.Rows(), 6);
  const std::string mark = AddressUsageDialog::kCannotCarry;
  const std::vector<std::string> addresses = {"D1", "4x12" + mark, "D2", "LW5", "4x13" + mark};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(grid.TextMatrix(r, 4), addresses[size_t(r - 1)]) << r;
    const bool marked = addresses[size_t(r - 1)].find(mark) != std::string::npos;
    EXPECT_EQ(grid.CellForeColor(r, 4) == draw::Rgb(255, 0, 0), marked) << r;
  }

  // Back on a Modbus PLC, the Modbus words are carried and the FX word is not.
  project::Tables().links[0].deviceMaker = 19;
  project::Tables().links[0].deviceModel = 0;
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdAddressUsageList));
  EXPECT_EQ(grid.TextMatrix(1, 4), "D1" + mark);
  EXPECT_EQ(grid.TextMatrix(2, 4), "4x12");
  EXPECT_EQ(grid.TextMatrix(5, 4), "4x13");
}

TEST_F(AddressTools, SeveralSelectedPartsOpenTheirAddressList) {
  vx::VxUnit* a = WordButton(0, "D", "1");
  vx::VxUnit* b = Part(0, 14, {{23, "M"}, {24, "5"}, {1, "0"}});
  Sheet(0).ClearSelection();
  Sheet(0).Select(a);
  Sheet(0).Select(b);
  int sheets = 0;
  std::vector<std::string> column4;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* list = dynamic_cast<PartAddressListDialog*>(window);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ResourceId(), kDlgPartAddressList);
    ui::Grid& grid = list->Grid();
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(0, 4), "地址");
    EXPECT_EQ(grid.TextMatrix(2, 1), "画面0");
    EXPECT_EQ(grid.TextMatrix(2, 4), "M5");
    // A double-click opens the part's sheet, then lists the selection again.
    ui::QueueModalActionForTesting([&](QWidget* sheet) {
      ++sheets;
      EXPECT_EQ(g_currentUnit, b);
      dynamic_cast<ui::Dialog*>(sheet)->Click(ui::kIdCancel);
    });
    grid.SetRow(2);
    grid.DoubleClickCell(2, 1);
    for (int r = 1; r < grid.Rows(); ++r) column4.push_back(grid.TextMatrix(r, 4));
    list->Click(ui::kIdCancel);
  });
  e_.view->OnPartDblClick();
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(column4, (std::vector<std::string>{"D1", "M5"}));
  EXPECT_EQ(Sheet(0).Selection(), (std::vector<vx::VxUnit*>{a, b}));
  // 600 selected parts are all kept and listed.
  std::vector<vx::VxUnit*> many;
  Sheet(0).ClearSelection();
  for (int i = 0; i < 600; ++i) Sheet(0).Select(WordButton(0, "D", "7"));
  int rows = 0;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    rows = dynamic_cast<PartAddressListDialog*>(window)->Grid().Rows();
    dynamic_cast<ui::Dialog*>(window)->Click(ui::kIdCancel);
  });
  e_.view->OnPartDblClick();
  EXPECT_EQ(e_.view->SelectedUnits().size(), 600u);
  EXPECT_EQ(rows, 601);
}

TEST_F(AddressTools, TheMacroUsageListShowsTheMacrosOfParts) {
  project::Tables().macros.entries[2].name = "Pump";
  // A bit button running macro slot 2.
  Part(0, 1, {{78, "1"}, {79, "2"}});
  ASSERT_TRUE(e_.frame->Commands().Run(33164));
  MacroUsageDialog* list = e_.view->MacroUsageList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  ui::Grid& grid = list->Grid();
  EXPECT_EQ(grid.Cols(), 4);
  EXPECT_EQ(grid.TextMatrix(0, 3), "所用使用宏名称");
  bool found = false;
  for (int r = 1; r < grid.Rows(); ++r)
    if (grid.TextMatrix(r, 3) == "Pump") {
      found = true;
      EXPECT_EQ(grid.TextMatrix(r, 1), "画面0");
    }
  EXPECT_TRUE(found);
}

TEST_F(AddressTools, TheMacroSearchListsTheUsesOfTheChosenMacro) {
  project::MacroTable& macros = project::Tables().macros;
  macros.compiledCount = 3;
  macros.entries[0].name = "Init";
  macros.entries[1].name = "INIT";
  macros.entries[2].name = "Pump";
  vx::VxUnit* bit = Part(1, 1, {{78, "1"}, {79, "0"}});  // runs Init
  Part(1, 2, {{57, "1"}, {58, "1"}});                     // runs INIT
  project::GlobalMacroList& global = project::Tables().globalMacros;
  global.hasGlobalMacros = 1;
  global.count = 1;
  global.entries[0].macroIndex = 0;
  using D = FindMacroDialog;
  // The user picks item `index` of a list.
  auto pick = [](D& d, int list, int index) {
    d.SetItemSel(list, index);
    d.SendCommand(list, ui::Notify::SelChange);
  };
  auto search = [this](const std::function<void(D&)>& act) {
    ui::QueueModalActionForTesting([act](QWidget* window) {
      auto* d = dynamic_cast<D*>(window);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Caption(), "查找宏指令");
      act(*d);
      if (d->InModalLoop()) d->Click(ui::kIdCancel);
    });
    ASSERT_TRUE(e_.frame->Commands().Run(kCmdMacroSearch));
  };

  // A choice is asked for first; a search by number wants a number.
  g_macroSearchText = "stale";
  e_.frame->AppendOutputLine("kept");
  search([&pick](D& d) {
    for (int id : {D::kIdNumbers, D::kIdNames, D::kIdName, D::kIdMatchCase}) EXPECT_FALSE(d.IsItemVisible(id)) << id;
    d.Click(ui::kIdOk);
    EXPECT_TRUE(d.InModalLoop());
    EXPECT_EQ(g_macroSearchText, "");
    d.Click(D::kIdByNumber);
    EXPECT_TRUE(d.IsItemVisible(D::kIdNames));
    EXPECT_FALSE(d.IsItemVisible(D::kIdName));
    EXPECT_EQ(d.ItemCount(D::kIdNumbers), 3);
    EXPECT_EQ(d.ItemString(D::kIdNumbers, 2), "2");
    EXPECT_EQ(d.ItemString(D::kIdNames, 1), "INIT");
    d.Click(ui::kIdOk);
    EXPECT_TRUE(d.InModalLoop());
    // The name follows the number and the number the name.
    pick(d, D::kIdNames, 2);
    EXPECT_EQ(d.ItemSel(D::kIdNumbers), 2);
    pick(d, D::kIdNumbers, 1);
    EXPECT_EQ(d.ItemSel(D::kIdNames), 1);
    d.Click(D::kIdByName);
    EXPECT_FALSE(d.IsItemVisible(D::kIdNames));
    EXPECT_EQ(d.FocusedItem(), D::kIdName);
    d.Click(ui::kIdOk);  // no name typed
    EXPECT_TRUE(d.InModalLoop());
    d.Click(ui::kIdCancel);
  });
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"请选择其中一种查询方式!", "请选择宏编号!", "请输入宏名称!"}));
  EXPECT_EQ(Output(*e_.frame), std::vector<std::string>{"kept"}) << "a cancel searches nothing";

  // By number: every macro of that name, letter case aside.
  search([&pick](D& d) {
    d.Click(D::kIdByNumber);
    pick(d, D::kIdNumbers, 1);
    d.Click(ui::kIdOk);
  });
  EXPECT_EQ(Output(*e_.frame), (std::vector<std::string>{"Searching for the Macro name 'INIT'...", "位置: 画面1-位按钮",
                                                         "位置: 画面1-字按钮", "位置: 全局宏",
                                                         "搜索结束，共计找到 (3) 处在使用."}));
  EXPECT_EQ(g_macroSearchExactCase, 0);
  // A found line leads to its part; the global macro's line shows none.
  QListWidget* out = e_.frame->OutputList();
  out->setCurrentRow(1);
  e_.frame->LocateOutputLine();
  EXPECT_EQ(Canvas().ActiveSheetIndex(), 1);
  EXPECT_EQ(Sheet(1).Selection(), std::vector<vx::VxUnit*>{bit});
  Canvas().SetActiveSheetIndex(0);
  out->setCurrentRow(3);
  e_.frame->LocateOutputLine();
  EXPECT_EQ(Canvas().ActiveSheetIndex(), 0);

  // By name with the case kept: Init, not INIT.
  search([](D& d) {
    d.Click(D::kIdByName);
    d.SetItemText(D::kIdName, "Init");
    d.Click(D::kIdMatchCase);
    d.Click(ui::kIdOk);
  });
  EXPECT_EQ(Output(*e_.frame), (std::vector<std::string>{"Searching for the Macro name 'Init'...", "位置: 画面1-位按钮",
                                                         "位置: 全局宏", "搜索结束，共计找到 (2) 处在使用."}));
  EXPECT_EQ(g_macroSearchExactCase, 1);

  // Without compiled macros only 取消 ends the dialog.
  macros.compiledCount = 0;
  search([](D& d) {
    for (int id : {int(D::kIdByNumber), int(D::kIdByName), ui::kIdOk}) EXPECT_FALSE(d.IsItemEnabled(id)) << id;
    EXPECT_FALSE(d.Click(ui::kIdOk));
    EXPECT_TRUE(d.InModalLoop());
  });
}

class Replace : public AddressTools {
 protected:
  // Runs command 33186 with `act` on the dialog, answering the question with `answer`.
  void Run(const std::function<void(ReplaceAddressDialog&)>& act) {
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* d = dynamic_cast<ReplaceAddressDialog*>(window);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Caption(), "替换元件地址");
      act(*d);
      test::KeyPress(d->Item(ReplaceAddressDialog::kIdOld), Qt::Key_Escape);  // consumed
      EXPECT_TRUE(d->InModalLoop());
      d->close();
    });
    ASSERT_TRUE(e_.frame->Commands().Run(kCmdReplaceAddress));
  }
  static void Words(ReplaceAddressDialog& d, const char* from, const char* to) {
    d.Click(ReplaceAddressDialog::kIdWord);
    d.SetItemText(ReplaceAddressDialog::kIdOld, from);
    d.SetItemText(ReplaceAddressDialog::kIdNew, to);
  }
};

TEST_F(Replace, AnAddressChangesOnEveryScreenOnBothLinks) {
  vx::VxUnit* com1 = WordButton(0, "D", "100", "1");
  vx::VxUnit* com2 = WordButton(1, "D", "100", "2");
  vx::VxUnit* other = WordButton(1, "d", "100");
  const std::u16string untouched = other->Description();
  Canvas().SetModified(false);
  e_.answers.QueueButton(DialogButton::Yes);
  Run([](ReplaceAddressDialog& d) {
    Words(d, "D100", "D200");
    d.Click(ReplaceAddressDialog::kIdAllScreens);
  });
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"一旦替换将无法撤销返回，是否继续？",
                                                     "将地址 [D100] 替换为 [D200] 完毕，共有2被替换！"}));
  for (vx::VxUnit* u : {com1, com2}) {
    const auto lines = Lines(*u);
    EXPECT_EQ(lines[55], "D");
    EXPECT_EQ(lines[56], "200");
  }
  EXPECT_EQ(Lines(*com1)[52], "1");
  EXPECT_EQ(Lines(*com2)[52], "2");
  EXPECT_EQ(other->Description(), untouched);  // letter case counts; not written back
  EXPECT_TRUE(e_.view->IsProjectModified());
}

TEST_F(Replace, ThisScreenOnlyAndTheRefusals) {
  WordButton(0, "D", "100");
  vx::VxUnit* elsewhere = WordButton(1, "D", "100");
  e_.answers.QueueButton(DialogButton::No);
  e_.answers.QueueButton(DialogButton::Yes);
  e_.answers.QueueButton(DialogButton::Yes);  // the result
  e_.answers.QueueButton(DialogButton::Yes);
  Run([](ReplaceAddressDialog& d) {
    Words(d, "D100", "D300");
    d.Click(ReplaceAddressDialog::kIdThisScreen);  // answered No
    d.SetItemText(ReplaceAddressDialog::kIdOld, "");
    d.Click(ReplaceAddressDialog::kIdThisScreen);  // refused: empty
    d.SetItemText(ReplaceAddressDialog::kIdOld, "D100");
    d.Click(ReplaceAddressDialog::kIdThisScreen);
  });
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"一旦替换将无法撤销返回，是否继续？",
                                                     "一旦替换将无法撤销返回，是否继续？", "替换旧地址不能为空",
                                                     "一旦替换将无法撤销返回，是否继续？",
                                                     "将地址 [D100] 替换为 [D300] 完毕，共有1被替换！"}));
  EXPECT_EQ(Lines(*elsewhere)[56], "100");
}

TEST_F(Replace, ADamagedPartIsSaidAndLeftAsItIs) {
  vx::VxUnit* damaged = WordButton(0, "D", "100");
  damaged->SetDescription(u"2\r\n");
  e_.answers.QueueButton(DialogButton::Yes);
  Run([](ReplaceAddressDialog& d) {
    Words(d, "D100", "D200");
    d.Click(ReplaceAddressDialog::kIdThisScreen);
  });
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"一旦替换将无法撤销返回，是否继续？", "该控件已损坏,请删掉重建!",
                                                     "将地址 [D100] 替换为 [D200] 完毕，共有0被替换！"}));
  EXPECT_EQ(damaged->Description(), u"2\r\n");
}

// The replace's fields by kind: the ones a kind has, in use or not.
TEST(ReplaceFields, KindsAndTheKeysActions) {
  parts::PartPropertyImage image;
  const AddressSlot from{"D1", 1, 1, 0, "1", "D"}, to{"W2", 1, 1, 0, "2", "W"};
  auto count = [&](int32_t kind, const std::vector<int>& blocks) {
    image = {};
    for (int b : blocks) {
      image[size_t(b + 3)] = "D";
      image[size_t(b + 4)] = "1";
    }
    return ReplaceAddressInLines(kind, std::span<std::string>(image.data(), image.size()), from, to);
  };
  EXPECT_EQ(count(1, {68, 73, 16, 21, 5}), 5);  // write, monitor, control, notify, visibility
  EXPECT_EQ(count(12, {19, 25, 53, 62, 42, 47, 5}), 7);
  EXPECT_EQ(count(29, {12, 28, 33, 5}), 4);  // the tank graph as the bar graph
  EXPECT_EQ(count(81, {4}), 1);  // the timer: its touch address alone
  EXPECT_EQ(count(20, {5}), 0);
  EXPECT_EQ(count(5, {5}), 0);
  EXPECT_EQ(image[8], "D");
  // The key: its control bit, visibility and every action slot but screen jumps, whatever
  // its count line says.
  image = {};
  image[45] = "12";
  for (int k = 0; k < 8; ++k) {
    image[size_t(46 + 6 * k)] = k == 1 ? "3" : "0";
    image[size_t(97 + 5 * k)] = "D";
    image[size_t(98 + 5 * k)] = "1";
  }
  EXPECT_EQ(ReplaceAddressInLines(78, std::span<std::string>(image.data(), image.size()), from, to), 7);
  EXPECT_EQ(image[102], "D");
  EXPECT_EQ(image[97], "W");
  EXPECT_EQ(image[98], "2");
  EXPECT_TRUE(HasAddressFields(34) && HasAddressFields(77) && !HasAddressFields(5) && !HasAddressFields(83));
}

TEST(AddressLabels, WhatAPartIsLabelled) {
  vx::VxDocument doc(true);
  vx::VxSheet* sheet = doc.AddSheet(u"画面0");
  auto unit = [&](int32_t kind, const std::vector<std::pair<int, std::string>>& lines, int count = -1) {
    vx::VxUnit* u = vx::VxCreateUnit(doc, sheet, u"rect", 0, 0, 10, 10);
    u->put_Id(kind);
    parts::PartPropertyImage image;
    for (const auto& [line, value] : lines) image[size_t(line)] = value;
    u->SetDescription(gbk::ToUtf16(parts::JoinPropertyList(image, size_t(count < 0 ? parts::PropertyLineCount(kind) : count))));
    return u;
  };
  const struct {
    const char* name;
    vx::VxUnit* unit;
    const char* label;
  } cases[] = {
      {"bit button", unit(1, {{71, "D"}, {72, "100"}, {76, "M"}, {77, "5"}}), "D100/M5"},
      {"trend graph", unit(31, {{48, "M"}, {49, "1"}, {53, "D"}, {54, "2"}, {65, "M"}, {66, "3"}}), "M1/D2/M3"},
      {"word button", unit(2, {{55, "LW"}, {56, "7"}}), "LW7"},
      {"a short list", unit(2, {{55, "LW"}}, 40), nullptr},
      {"a drawn rectangle", unit(50, {}), nullptr},
      {"a border unit", unit(100, {}), nullptr},
      {"a group", unit(2000, {}), nullptr},
      {"a preview unit", unit(3500, {}), nullptr},
      {"no kind", unit(0, {}), nullptr},
      {"the scale", unit(5, {}), nullptr},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(BuildAddressLabel(*c.unit, &text), c.label != nullptr) << c.name;
    if (c.label) {
      EXPECT_EQ(text, c.label) << c.name;
    }
  }
}

TEST_F(AddressTools, F2ShowsTheScreenWithItsAddressLabels) {
  Part(0, 1, {{71, "D"}, {72, "100"}, {76, "M"}, {77, "5"}}, 40, 50);
  AddressLabelPreviewDialog* preview = e_.view->AddressLabelPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->isVisible());
  Canvas().SetZoom(2.0);
  Canvas().ScrollTo(300, 200);
  test::KeyPress(e_.frame.get(), Qt::Key_F2);
  ASSERT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->Caption(), "地址标签 (当前画面名称: 画面0  按F2退出预览)");
  const QImage& picture = preview->Picture();
  EXPECT_EQ(picture.size(), QSize(800, 480));
  // The page's background colour (0x102030, red in the low byte) where nothing is drawn.
  EXPECT_EQ(picture.pixelColor(799, 479), QColor(0x30, 0x20, 0x10));
  const QImage painted = preview->Painted();
  EXPECT_EQ(painted.pixelColor(41, 51).rgb() & 0xFFFFFF, 0xFFFFFFu);  // the label's white ground
  bool black = false;
  for (int x = 40; x < 90; ++x)
    for (int y = 50; y < 64; ++y) black |= painted.pixelColor(x, y) == QColor(Qt::black);
  EXPECT_TRUE(black);
  // F2 and Escape in the preview toggle it; the close box hides it.
  test::KeyPress(preview, Qt::Key_F2);
  EXPECT_FALSE(preview->isVisible());
  test::KeyPress(preview, Qt::Key_Escape);
  EXPECT_TRUE(preview->isVisible());
  preview->close();
  EXPECT_FALSE(preview->isVisible());
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdAddressLabels));
  EXPECT_TRUE(preview->isVisible());
  // Another screen shown while the preview is up renders it again.
  e_.frame->pageRequest = 1;
  e_.frame->pageRequestIndex = 1;
  e_.view->ProcessDeferredRequests();
  EXPECT_EQ(preview->Caption(), "地址标签 (当前画面名称: 画面1  按F2退出预览)");
  EXPECT_EQ(preview->Picture().pixelColor(10, 10), QColor(0x31, 0x20, 0x10));
  e_.frame->Commands().Run(kCmdAddressLabels);
  EXPECT_FALSE(preview->isVisible());
}

// In debug mode the labelled page is also left in the program folder's BMP folder.
TEST_F(AddressTools, F2InDebugModeLeavesTheLabelledPageAsABitmap) {
  test::KeyPress(e_.frame.get(), Qt::Key_F2);
  ASSERT_TRUE(e_.view->AddressLabelPreview()->isVisible());
  EXPECT_TRUE(test::DebugBitmapNames(e_.program.path()).empty()) << "none outside debug mode";
  test::KeyPress(e_.frame.get(), Qt::Key_F2);
  g_debugMode = 1;
  test::KeyPress(e_.frame.get(), Qt::Key_F2);
  g_debugMode = 0;
  ASSERT_TRUE(e_.view->AddressLabelPreview()->isVisible());
  const std::vector<std::string> names = test::DebugBitmapNames(e_.program.path());
  ASSERT_EQ(names.size(), 1u);
  const fs::path copy = e_.program.path() / "BMP" / names[0];
  EXPECT_EQ(copy.extension(), ".bmp");
  const std::optional<test::BmpHeader> header = test::ReadBmpHeader(copy);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->width, 800);
  EXPECT_EQ(header->height, 480);
  EXPECT_EQ(header->bits, 24);
  // The bottom row comes first: its last pixel is the page's colour 0x102030, blue first.
  const std::string bytes = test::ReadFile(copy);
  EXPECT_EQ(bytes.substr(54 + 799 * 3, 3), std::string("\x10\x20\x30", 3));
}

TEST_F(AddressTools, APageOfNoSizeShowsNoPreview) {
  project::Tables().screens[0].width = 0;
  e_.view->ShowAddressLabels();
  EXPECT_FALSE(e_.view->AddressLabelPreview()->isVisible());
}

}  // namespace
}  // namespace kv
