// The alarm areas through the real frame and view, offscreen: the bit alarm area from the
// 设置 menu (数位报警) and from its project tree item, the analog alarm zone from the menu
// (类比报警); the start address entered on the keypad, rows grown and shrunk, messages,
// use flags, screens and limits set by control id, OK, Cancel and the refusals; the area
// read back after save and reopen and compiled into the alarm file.
// The compiler's headers before Qt, whose "slots" keyword would take a member's name.
#include "compiler/compile_start.h"
#include "files/parameter_files.h"
#include "editor/shell/address_libs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include "address_dialogs/address_input_dialog.h"
#include "common/byte_order.h"
#include "common/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/spin_button.h"
#include "project/alarm_area_dialogs.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using project::AlarmAreaDialog;
using project::AnalogAlarmDialog;
using project::DigitalAlarmDialog;
using project::Tables;
namespace alarm = project::alarm;
using test::Editor;

constexpr int kCmdDigitalAlarms = 53080;
constexpr int kCmdAnalogAlarms = 53079;

// A choice in a list as the user makes it.
void PickAlarmItem(ui::Dialog& d, int id, int item) {
  d.SetItemSel(id, item);
  d.SendCommand(id, ui::Notify::SelChange);
}

// A text typed into a field that then loses the focus.
void Type(ui::Dialog& d, int id, const std::string& text) {
  d.SetItemText(id, text);
  d.SendCommand(id, ui::Notify::KillFocus);
}

void ClickRow(AlarmAreaDialog& d, int row) { d.Grid()->ClickCell(row, 2); }

// The keypad's answer to the next keypad button: an internal register `kind` `number`.
void QueueKeypad(const std::string& kind, const std::string& number) {
  using D = AddressInputDialog;
  ui::QueueModalActionForTesting([kind, number](QWidget* window) {
    auto* keypad = dynamic_cast<D*>(window);
    ASSERT_NE(keypad, nullptr);
    keypad->SetItemSel(D::kIdLink, 0);
    keypad->SendCommand(D::kIdLink, ui::Notify::SelChange);
    for (int i = 0; i < keypad->ItemCount(D::kIdKind); ++i)
      if (keypad->ItemString(D::kIdKind, i) == kind) keypad->SetItemSel(D::kIdKind, i);
    keypad->SetItemText(D::kIdNumber, number);
    keypad->Click(D::kIdEnter);
  });
}

std::vector<std::string> Column(AlarmAreaDialog& d, int column) {
  std::vector<std::string> cells;
  for (int row = 1; row < d.Grid()->Rows(); ++row) cells.push_back(d.Grid()->TextMatrix(row, column));
  return cells;
}

class AlarmAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    for (const char* library : {"Valdrex.so", "Corvane.so", "Brisolt.so", "Glimmex.so"})
      if (fs::exists(fs::path(KV_PROGRAM_DIR) / library))
        fs::copy_file(fs::path(KV_PROGRAM_DIR) / library, e_.program.path() / library);
    path_ = e_.files / "alarms.qvhmi";
    auto tables = test::ExampleTables(2);
    tables->bitAlarms = {};
    tables->bitAlarms.scanSeconds = 1;
    tables->analogAlarms = {};
    tables->analogAlarms.scanSeconds = 1;
    if (change_) change_(*tables);
    test::WriteProjectFile(path_, *tables, 2);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  // Runs `open`, then `act` on the dialog of `Dialog` it shows; a dialog still open is
  // cancelled. False when none opened.
  template <class Dialog>
  bool Run(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
    bool opened = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* d = dynamic_cast<Dialog*>(window);
      if (d == nullptr) {
        if (auto* other = dynamic_cast<ui::Dialog*>(window)) other->EndDialog(ui::kIdCancel);
        return;
      }
      opened = true;
      act(*d);
      if (d->InModalLoop()) d->EndDialog(ui::kIdCancel);
    });
    open();
    return opened;
  }
  bool Digital(const std::function<void(DigitalAlarmDialog&)>& act) {
    return Run<DigitalAlarmDialog>([&] { e_.frame->RunCommand(kCmdDigitalAlarms); }, act);
  }
  bool Analog(const std::function<void(AnalogAlarmDialog&)>& act) {
    return Run<AnalogAlarmDialog>([&] { e_.frame->RunCommand(kCmdAnalogAlarms); }, act);
  }
  void SaveAndReopen() {
    ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
    ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
    Tables().bitAlarms = {};
    Tables().analogAlarms = {};
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  compiler::ParameterFile AlarmFile() {
    const compiler::ProjectView view = compiler::CompileViewOf(Tables(), 2, 0);
    AddressConverters converters;
    const compiler::LinkRecords links = view.Links();
    compiler::AddressEncoder addresses(links.data(), converters);
    return compiler::BuildAlarmFile(view, addresses);
  }
  size_t Seen() const { return e_.Messages().size(); }
  std::vector<std::string> MessagesSince(size_t from) const { return test::MessagesSince(e_, from); }

  Editor e_;
  std::string path_;
  std::function<void(project::ProjectTables&)> change_;
};

TEST_F(AlarmAreas, BitAlarmsFromTheMenuAreSavedReopenedAndCompiled) {
  EXPECT_TRUE(e_.frame->Commands().State(kCmdDigitalAlarms).enabled);
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    EXPECT_EQ(d.ItemText(alarm::kName), "数位报警区");
    EXPECT_FALSE(d.IsItemEnabled(alarm::kSize)) << "no alarm before a start address";
    QueueKeypad("LB", "10");
    ASSERT_TRUE(d.Click(alarm::kKeypad));
    EXPECT_EQ(d.ItemText(alarm::kReadAddress), "LB10");
    ASSERT_TRUE(d.IsItemEnabled(alarm::kSize));
    PickAlarmItem(d, alarm::kSize, 3);
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"LB10", "LB11", "LB12"}));
    for (int row = 1; row <= 3; ++row) EXPECT_TRUE(d.UseBox(row)->isChecked()) << "a new alarm is in use";
    EXPECT_EQ(d.UseBox(4), nullptr);
    ClickRow(d, 2);
    EXPECT_EQ(d.ItemText(alarm::kRowAddress), "LB11");
    d.SetItemText(alarm::kMessage, "电机过热");
    EXPECT_EQ(d.Grid()->TextMatrix(2, 2), "电机过热") << "the cell follows the field";
    PickAlarmItem(d, alarm::kAlarmScreen, 2);  // the sheet with index 1
    EXPECT_EQ(d.Grid()->TextMatrix(2, 3).substr(0, 4), "001:");
    EXPECT_EQ(d.Grid()->TextMatrix(2, 4), "未启用");
    d.UseBox(3)->setChecked(false);
    d.SetItemText(alarm::kScan, "5");
    d.Click(alarm::kDigitalOk);
    EXPECT_FALSE(d.InModalLoop());
  }));
  EXPECT_TRUE(e_.view->IsProjectModified());
  SaveAndReopen();
  const project::DigitalAlarmArea& area = Tables().bitAlarms;
  EXPECT_EQ(area.sizeIndex, 3);
  EXPECT_EQ(area.scanSeconds, 5);
  EXPECT_EQ(area.readAddress.type, "LB");
  EXPECT_EQ(area.readAddress.number, "10");
  EXPECT_EQ(area.entries[2].alarmText, gbk::FromUtf8("电机过热"));
  EXPECT_EQ(area.entries[2].jumpScreen, 2);
  EXPECT_EQ((std::vector<int>{area.entries[1].alarmCheckBox, area.entries[2].alarmCheckBox, area.entries[3].alarmCheckBox}),
            (std::vector<int>{1, 1, 0}));

  const compiler::ParameterFile file = AlarmFile();
  ASSERT_TRUE(file.error.empty()) << file.error;
  ASSERT_EQ(file.bytes.size(), 55u * 3 + 2048);
  EXPECT_EQ(file.bytes[0], 1);
  EXPECT_EQ(ReadBe16(&file.bytes[1]), 3);
  EXPECT_EQ(file.bytes[9], 5) << "the scan time";
  EXPECT_EQ((std::vector<int>{file.bytes[10], file.bytes[61], file.bytes[112]}), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file.bytes[62])), gbk::FromUtf8("电机过热"));
  EXPECT_EQ(ReadBe16(&file.bytes[163 + 2]), 2) << "alarm 2's screen";

  // Opened again, the dialog shows what was stored.
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    EXPECT_EQ(d.ItemSel(alarm::kSize), 3);
    EXPECT_EQ(d.ItemText(alarm::kReadAddress), "LB10");
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"LB10", "LB11", "LB12"}));
    EXPECT_FALSE(d.UseBox(3)->isChecked());
    EXPECT_EQ(d.Grid()->TextMatrix(2, 2), "电机过热");
  }));
}

// Both areas at their most: 512 bits and 32 words, the last row set, saved and compiled.
TEST_F(AlarmAreas, BothAreasAtTheirMostAreSavedReopenedAndCompiled) {
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    QueueKeypad("LB", "0");
    ASSERT_TRUE(d.Click(alarm::kKeypad));
    ASSERT_EQ(d.ItemCount(alarm::kSize), 513) << "no size past 512";
    PickAlarmItem(d, alarm::kSize, 512);
    ASSERT_EQ(d.Grid()->Rows(), 513);
    EXPECT_EQ(d.Grid()->TextMatrix(512, 0), "LB511");
    ASSERT_NE(d.UseBox(512), nullptr);
    ClickRow(d, 512);
    Type(d, alarm::kMessage, "最后一个");
    d.Click(alarm::kDigitalOk);
    EXPECT_FALSE(d.InModalLoop());
  }));
  ASSERT_TRUE(Analog([&](AnalogAlarmDialog& d) {
    QueueKeypad("LW", "0");
    ASSERT_TRUE(d.Click(alarm::kKeypad));
    ASSERT_EQ(d.ItemCount(alarm::kSize), 33) << "no size past 32 words";
    PickAlarmItem(d, alarm::kSize, 32);
    ASSERT_EQ(d.Grid()->Rows(), 4 * 32 + 1);
    EXPECT_EQ(d.Grid()->TextMatrix(4 * 31 + 1, 0), "LW31");
    ClickRow(d, 4 * 32);
    Type(d, alarm::kLimit, "60000");
    Type(d, alarm::kMessage, "高高高");
    d.Click(alarm::kAnalogOk);
    EXPECT_FALSE(d.InModalLoop());
  }));
  SaveAndReopen();
  EXPECT_EQ(Tables().bitAlarms.sizeIndex, 512);
  EXPECT_EQ(Tables().bitAlarms.entries[512].alarmText, gbk::FromUtf8("最后一个"));
  EXPECT_EQ(Tables().analogAlarms.sizeIndex, 32);
  EXPECT_EQ(Tables().analogAlarms.entries[128].limitText, gbk::FromUtf8("高高高"));
  const compiler::ParameterFile file = AlarmFile();
  ASSERT_TRUE(file.error.empty()) << file.error;
  EXPECT_EQ(ReadBe16(&file.bytes[1]), 512);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file.bytes[11 + 51 * 511])), gbk::FromUtf8("最后一个"));
  const size_t analog = 10 + 55 * 512;  // behind the bit alarms
  EXPECT_EQ(file.bytes[analog], 1);
  EXPECT_EQ(file.bytes[analog + 2], 32);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file.bytes[analog + 10 + 60 * 127 + 10])), gbk::FromUtf8("高高高"));
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    EXPECT_EQ(d.ItemSel(alarm::kSize), 512);
    EXPECT_EQ(d.Grid()->TextMatrix(512, 2), "最后一个");
  }));
}

// The start address of either area is typed as well as chosen on the keypad: leaving the
// field takes it (the size list opens, the rows get their addresses), OK stores it, and a
// refused text gives one message, not one for the field and one for OK.
TEST_F(AlarmAreas, AStartAddressIsTypedIntoItsField) {
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    test::TypeInto(d, alarm::kReadAddress, "LB20");
    EXPECT_EQ(d.ItemText(alarm::kReadAddress), "LB20");
    EXPECT_FALSE(d.ItemAs<QLineEdit>(alarm::kReadAddress)->isReadOnly());
    d.SendCommand(alarm::kReadAddress, ui::Notify::KillFocus);
    ASSERT_TRUE(d.IsItemEnabled(alarm::kSize));
    PickAlarmItem(d, alarm::kSize, 2);
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"LB20", "LB21"}));
    d.Click(alarm::kDigitalOk);
    EXPECT_FALSE(d.InModalLoop());
  }));
  EXPECT_EQ(Tables().bitAlarms.readAddress.type, "LB");
  EXPECT_EQ(Tables().bitAlarms.readAddress.number, "20");

  const size_t seen = Seen();
  ASSERT_TRUE(Analog([&](AnalogAlarmDialog& d) {
    test::TypeInto(d, alarm::kReadAddress, "LB7");  // a bit where the zone reads a word
    d.SendCommand(alarm::kReadAddress, ui::Notify::KillFocus);
    d.Click(alarm::kAnalogOk);
    EXPECT_TRUE(d.InModalLoop());
    EXPECT_EQ(MessagesSince(seen), std::vector<std::string>{"读取地址输入有误，请重新输入!"});
    test::TypeInto(d, alarm::kReadAddress, "LW7");
    d.Click(alarm::kAnalogOk);  // taken at OK without leaving the field
    EXPECT_FALSE(d.InModalLoop());
  }));
  EXPECT_EQ(Tables().analogAlarms.readAddress.type, "LW");
  EXPECT_EQ(Tables().analogAlarms.readAddress.number, "7");
}

TEST_F(AlarmAreas, BitAlarmAreaOpensFromItsTreeItemAndCancelKeepsItButTheScreens) {
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItem* i : e_.frame->ProjectTree()->findItems("数位报警区", Qt::MatchExactly | Qt::MatchRecursive)) item = i;
  ASSERT_NE(item, nullptr);
  e_.frame->ProjectTree()->setCurrentItem(item);
  const project::DigitalAlarmArea before = Tables().bitAlarms;
  ASSERT_TRUE(Run<DigitalAlarmDialog>([&] { e_.frame->OnProjectTreeDblClk(); }, [&](DigitalAlarmDialog& d) {
    QueueKeypad("LB", "0");
    d.Click(alarm::kKeypad);
    PickAlarmItem(d, alarm::kSize, 2);
    ClickRow(d, 1);
    PickAlarmItem(d, alarm::kExitScreen, 1);
    d.SetItemText(alarm::kMessage, "gone");
    d.Click(alarm::kDigitalCancel);
    EXPECT_FALSE(d.InModalLoop());
  }));
  project::DigitalAlarmArea expected = before;
  expected.entries[1].returnScreen = 1;  // a screen choice is stored at once
  EXPECT_EQ(Tables().bitAlarms, expected);
}

TEST_F(AlarmAreas, AnalogAlarmZoneOpensFromItsTreeItem) {
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItem* i : e_.frame->ProjectTree()->findItems("类比报警区", Qt::MatchExactly | Qt::MatchRecursive)) item = i;
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->parent(), nullptr);
  EXPECT_EQ(item->parent()->text(0), QStringLiteral("报警区"));
  e_.frame->ProjectTree()->setCurrentItem(item);
  bool opened = false;
  ASSERT_TRUE(Run<AnalogAlarmDialog>([&] { e_.frame->OnProjectTreeDblClk(); }, [&](AnalogAlarmDialog& d) {
    opened = true;
    EXPECT_EQ(d.ItemText(alarm::kName), "类比报警区");
    d.Click(alarm::kAnalogCancel);
  }));
  EXPECT_TRUE(opened);
}

TEST_F(AlarmAreas, BitAlarmMessagesAreCutWithTheirMessages) {
  struct Case {
    const char* name;
    std::string typed;
    std::string kept;
    std::string message;
  };
  const Case cases[] = {
      {"31 letters", std::string(31, 'a'), std::string(30, 'a'),
       "你输入的字符串长度超过最大界限!\n\n最大长度: 30\n\n当前长度: 31"},
      {"16 double-byte characters", "一二三四五六七八九十一二三四五六", "一二三四五六七八九十一二三四五",
       "你输入的字符串长度超过最大界限!\n\n最大长度: 30\n\n当前长度: 32"},
      {"a less-than sign", "a<b", "a", "不能输入非法字符:小于号(<)和双引号(\") "},
      {"a double quote", "x\"", "x", "不能输入非法字符:小于号(<)和双引号(\") "},
      {"within the limit", std::string(30, 'z'), std::string(30, 'z'), ""},
  };
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    QueueKeypad("LB", "0");
    d.Click(alarm::kKeypad);
    PickAlarmItem(d, alarm::kSize, 1);
    d.SetItemText(alarm::kMessage, "before any row");
    EXPECT_EQ(d.Grid()->TextMatrix(1, 2), "") << "no row chosen, no cell changed";
    ClickRow(d, 1);
    for (const Case& c : cases) {
      const size_t seen = Seen();
      Type(d, alarm::kMessage, c.typed);
      EXPECT_EQ(d.ItemText(alarm::kMessage), c.kept) << c.name;
      EXPECT_EQ(d.Grid()->TextMatrix(1, 2), c.kept) << c.name;
      EXPECT_EQ(MessagesSince(seen), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
          << c.name;
    }
    // A text still too long when OK is pressed is cut, and the dialog stays open.
    d.SetItemText(alarm::kMessage, std::string(40, 'q'));
    d.Click(alarm::kDigitalOk);
    EXPECT_TRUE(d.InModalLoop());
    EXPECT_EQ(d.ItemText(alarm::kMessage), std::string(30, 'q'));
  }));
  EXPECT_EQ(Tables().bitAlarms.sizeIndex, 0) << "nothing written by the refused OK";
}

TEST_F(AlarmAreas, ShrinkingWarnsAndTheScanSpinWraps) {
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    QueueKeypad("LB", "0");
    d.Click(alarm::kKeypad);
    PickAlarmItem(d, alarm::kSize, 3);
    const size_t seen = Seen();
    PickAlarmItem(d, alarm::kSize, 1);
    EXPECT_EQ(MessagesSince(seen), std::vector<std::string>{"减少警报区大小将会丢失一些警报定义"});
    EXPECT_EQ(d.Grid()->Rows(), 2);
    EXPECT_EQ(d.UseBox(2), nullptr);
    auto* spin = d.ItemAs<ui::SpinButton>(alarm::kScanSpin);
    ASSERT_NE(spin, nullptr);
    d.SetItemText(alarm::kScan, "3600");
    spin->UpButton()->click();
    EXPECT_EQ(d.ItemText(alarm::kScan), "1");
    spin->DownButton()->click();
    EXPECT_EQ(d.ItemText(alarm::kScan), "3600");
  }));
}

TEST_F(AlarmAreas, AnalogZoneFromTheMenuListsWordsByClassAndChecksLimits) {
  EXPECT_TRUE(e_.frame->Commands().State(kCmdAnalogAlarms).enabled);
  ASSERT_TRUE(Analog([&](AnalogAlarmDialog& d) {
    EXPECT_EQ(d.ItemText(alarm::kName), "类比报警区");
    QueueKeypad("LW", "100");
    ASSERT_TRUE(d.Click(alarm::kKeypad));
    PickAlarmItem(d, alarm::kSize, 2);
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"低低低", "低低", "高高", "高高高", "低低低", "低低", "高高", "高高高"}));
    EXPECT_EQ(d.Grid()->TextMatrix(1, 0), "LW100");
    EXPECT_EQ(d.Grid()->TextMatrix(5, 0), "LW101");
    EXPECT_EQ(d.Grid()->TextMatrix(2, 0), "");
    ClickRow(d, 1);
    PickAlarmItem(d, alarm::kDataClass, 3);  // 32位整数: word 2 lies two words on
    EXPECT_EQ(d.Grid()->TextMatrix(5, 0), "LW102");

    struct Case {
      const char* name;
      int dataClass;
      std::string limit;
      std::string message;  // "" when accepted
    };
    const Case cases[] = {
        {"65536 above a 16-bit word", 0, "65536", "请输入一正确数给下列项目：\n\n界限"},
        {"-1 below a 16-bit word", 0, "-1", "请输入一正整数给下列项目：\n\n界限"},
        {"digits and a letter", 0, "12a", "请输入一正确数给下列项目：\n\n界限"},
        {"a fraction for a word", 0, "1.5", "请输入一正确数给下列项目：\n\n界限"},
        {"-9999999 for 32 bits", 3, "-9999999", ""},
        {"-10000000 for 32 bits", 3, "-10000000", "请输入一正确数给下列项目：\n\n界限"},
        {"a fraction for a float", 6, "1.5", ""},
        {"more decimals than the project keeps", 6, "0.000001", "请输入一正确数给下列项目：\n\n界限"},
        {"-0.05 for a float", 6, "-0.05", ""},
    };
    ClickRow(d, 4);
    for (const Case& c : cases) {
      PickAlarmItem(d, alarm::kDataClass, c.dataClass);
      const size_t seen = Seen();
      Type(d, alarm::kLimit, c.limit);
      EXPECT_EQ(MessagesSince(seen), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
          << c.name;
    }
    EXPECT_EQ(d.RowLimit(4).sign, "-");
    EXPECT_EQ(d.RowLimit(4).leadingZeros, 1);
    EXPECT_EQ(d.RowLimit(4).fraction, 5);
    d.SetItemText(alarm::kMessage, "温度过高");
    // Line breaks in the text box are cut with their message.
    const size_t seen = Seen();
    Type(d, alarm::kMessage, "温度过高\r\n第二行");
    EXPECT_EQ(MessagesSince(seen), std::vector<std::string>{"文字不能含有回车换行!"});
    EXPECT_EQ(d.Grid()->TextMatrix(4, 2), "温度过高");
    ClickRow(d, 5);
    EXPECT_EQ(d.ItemText(alarm::kLimit), "0");
    for (int row : {1, 2, 3, 5, 6, 7, 8}) d.UseBox(row)->setChecked(false);
    d.Click(alarm::kAnalogOk);
    EXPECT_FALSE(d.InModalLoop());
  }));
  SaveAndReopen();
  const project::AnalogAlarmArea& area = Tables().analogAlarms;
  EXPECT_EQ(area.sizeIndex, 2);
  EXPECT_EQ(area.readAddress.type, "LW");
  EXPECT_EQ(area.entries[1].groupDataType, 6);
  EXPECT_EQ(area.entries[4].limitCheckBox, 1);
  EXPECT_EQ(area.entries[3].limitCheckBox, 0);
  EXPECT_EQ(area.entries[4].limitText, gbk::FromUtf8("温度过高"));
  EXPECT_EQ(area.entries[4].limitInteger.substr(0, 2), "-0");
  EXPECT_EQ(area.entries[4].limitFraction.substr(0, 2), "05");
  ASSERT_TRUE(Analog([&](AnalogAlarmDialog& d) {
    ClickRow(d, 4);
    EXPECT_EQ(d.ItemText(alarm::kLimit), "-0.05") << "shown again as typed";
    EXPECT_EQ(d.ItemText(alarm::kLimitKind), "高高");
  }));
}

// What the zone's sheet shows reaches the alarm file as it is shown, through the user's
// clicks and keys: the zones of a new word come in use at the limit 0, each zone keeps its
// own use and limit, and a limit typed and confirmed with Return reaches its zone. The file's zones: use at 0, limit
// (32 bits, high byte first) at 1, from byte 11 of a file without bit alarms.
TEST_F(AlarmAreas, EachZoneReachesTheFileAsTheSheetShowsIt) {
  ASSERT_TRUE(Analog([&](AnalogAlarmDialog& d) {
    QueueKeypad("LW", "300");
    ASSERT_TRUE(d.Click(alarm::kKeypad));
    PickAlarmItem(d, alarm::kSize, 2);
    for (int row = 1; row <= 8; ++row) EXPECT_TRUE(d.UseBox(row)->isChecked()) << row;
    // Word 1: the high zone alone at 900, with the user's clicks and keys.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Each box where its mark is drawn, at the left of the cell.
    for (int row : {1, 2, 4}) QTest::mouseClick(d.UseBox(row), Qt::LeftButton, {}, QPoint(7, d.UseBox(row)->height() / 2));
    for (int row : {1, 2, 4}) EXPECT_FALSE(d.UseBox(row)->isChecked()) << row;
    ui::Grid* grid = d.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 2)).center());
    EXPECT_EQ(d.ItemText(alarm::kLimitKind), "高");
    QWidget* limit = d.Item(alarm::kLimit);
    QTest::mouseClick(limit, Qt::LeftButton);
    QTest::keyClick(limit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(limit, "900");
    // Word 2 left as the sheet starts it; Return in the field confirms the sheet.
    QTest::keyClick(limit, Qt::Key_Return);
    EXPECT_FALSE(d.InModalLoop());
  }));
  const compiler::ParameterFile file = AlarmFile();
  ASSERT_TRUE(file.error.empty()) << file.error;
  auto zone = [&](int k) { return std::pair<int, uint32_t>{file.bytes[11 + 60 * k], ReadBe32(&file.bytes[12 + 60 * k])}; };
  const std::pair<int, uint32_t> shown[] = {{0, 0}, {0, 0}, {1, 900}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(zone(k), shown[k]) << "zone " << k % 4 << " of word " << k / 4;
}

class DamagedAlarmAreas : public AlarmAreas {
 protected:
  void SetUp() override {
    change_ = [](project::ProjectTables& t) {
      t.bitAlarms.sizeIndex = 999;
      t.bitAlarms.readAddress = {0, 1, 100, "10", "LB"};
      t.analogAlarms.sizeIndex = -4;
    };
    AlarmAreas::SetUp();
  }
};

TEST_F(DamagedAlarmAreas, SizesPastTheAreasOpenWithinThem) {
  ASSERT_TRUE(Digital([&](DigitalAlarmDialog& d) {
    EXPECT_LE(d.Grid()->Rows(), 513);
    d.Click(alarm::kDigitalCancel);
  }));
  ASSERT_TRUE(Analog([&](AnalogAlarmDialog& d) { EXPECT_EQ(d.Grid()->Rows(), 1); }));
}

}  // namespace
}  // namespace kv
