// The data-transfer dialogs and the compile options sheet through the real frame and view,
// offscreen: the list opened by a double-click on 资料传输, entries made, refused, changed
// and deleted by control id, the keys of the entry dialog, save and reopen; 编译选项 with
// its pair of mode boxes, the backup switch written to config.dll and an unwritable one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <filesystem>

#include "editor/shell/app_settings.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_state.h"
#include "platform/settings.h"
#include "project/compile_options_page.h"
#include "project/transfer_dialogs.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using project::Tables;
using test::Editor;
namespace dt = project::dt;

// Runs the transfer list with its entry dialog, and the compile options sheet, by queueing a
// callback for each modal window before the step that opens it. Entry dialogs open from inside the
// list, so their callbacks are nested in the list's. What was accepted is read from the list's
// lines and the global tables, what was refused from the message boxes and from the dialog staying
// open. The backup switch is a global too, and the test that changes it puts it back.
constexpr int kModbus = 19;

// Opens a one-page project whose link 0 goes to a Modbus device and whose transfer table is empty,
// so that the line counts in the tests start at 0.
class TransferSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    // A point far outside the tree: the mouse is over no item, and the double-click goes by the
    // current item that OnList sets.
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    // Done before the project opens, as the libraries check the addresses typed for a link's
    // device.
    test::CopyAddressLibraries(e_);
    auto t = test::ExampleTables(1);
    t->links[0].deviceMaker = kModbus;
    t->links[0].deviceModel = 0;
    t->links[0].plcStation = 1;
    t->transfers = {};
    path_ = e_.files / "transfers.qvhmi";
    test::WriteProjectFile(path_, *t, 1);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
    // The register name comes from the device table rather than being written out; with a number
    // after it, as in word_ + "1", it is an address on the PLC.
    const DeviceRecord* modbus = FindDevice(g_deviceTable, kModbus, 0);
    ASSERT_NE(modbus, nullptr);
    word_ = std::string(FieldText(modbus->wordRegister));
  }
  // Opens the list from the tree and runs `act` on it; the list is closed afterwards.
  bool OnList(const std::function<void(ui::Dialog&)>& act) {
    // The ASSERTs in the callback leave only the callback. `opened` then stays false, which is how
    // the caller's ASSERT_TRUE learns of a wrong window.
    bool opened = false;
    // Queued first, because the double-click below does not return until the list has closed.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* list = dynamic_cast<ui::Dialog*>(window);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->ResourceId(), project::kDlgDataTransferList);
      opened = true;
      act(*list);
      if (list->InModalLoop()) list->Click(ui::kIdCancel);
    });
    e_.frame->ProjectTree()->setCurrentItem(e_.frame->DataTransferNode());
    e_.frame->OnProjectTreeDblClk();
    return opened;
  }
  // Runs `act` on the entry dialog that the list's button `button` opens.
  static void OnEntry(ui::Dialog& list, int button, const std::function<void(ui::Dialog&)>& act) {
    // Queued while the list is modal, for the window that list.Click opens; the click returns once
    // the entry dialog has ended.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* entry = dynamic_cast<ui::Dialog*>(window);
      ASSERT_NE(entry, nullptr);
      ASSERT_EQ(entry->ResourceId(), project::kDlgDataTransfer);
      act(*entry);
      // Ends a dialog that `act` left open, as the refused cases do, so that the list gets control
      // back.
      if (entry->InModalLoop()) entry->EndDialog(ui::kIdCancel);
    });
    list.Click(button);
  }
  static void Key(ui::Dialog& dialog, int control, Qt::Key key) {
    // The press goes straight to the control without needing the focus; what Enter and Esc do is
    // then up to the dialog.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(dialog.Item(control), &press);
  }
  std::vector<std::string> MessagesSince(size_t first) const { return test::MessagesSince(e_, first); }
  Editor e_;
  std::string path_;
  std::string word_;  // a word register kind of the Modbus master
};

TEST_F(TransferSheets, EntriesAreMadeRefusedChangedAndDeleted) {
  const std::string defaults = "源地址:LB0-->目标地址:LB0， 传输方式: 位，时间触发: 频率1s， 传输数据大小=1";
  struct Case {
    const char* name;
    std::function<void(ui::Dialog&)> set;
    const char* message;
  };
  // Each case changes the defaults just enough for one check to fail. Interval and count are tried
  // right outside their ranges, and the last case asks for words while the source is still the bit
  // LB0.
  const Case refused[] = {
      {"empty interval", [](ui::Dialog& d) { d.SetItemText(dt::kInterval, ""); }, "请输入正确的时间间隔!"},
      {"interval 0", [](ui::Dialog& d) { d.SetItemText(dt::kInterval, "0"); }, "请输入正确的时间间隔!"},
      {"interval 21", [](ui::Dialog& d) { d.SetItemText(dt::kInterval, "21"); }, "请输入正确的时间间隔!"},
      {"0 bits", [](ui::Dialog& d) { d.SetItemText(dt::kCount, "0"); }, "位数在1-32之间!"},
      {"33 words",
       [](ui::Dialog& d) {
         d.SetItemSel(dt::kDataType, 1);
         d.SetItemText(dt::kCount, "33");
       },
       "字数在1-32之间!"},
      {"a bit for a word", [](ui::Dialog& d) { d.SetItemSel(dt::kDataType, 1); }, "源地址输入有误，请重新输入!"},
  };
  ASSERT_TRUE(OnList([&](ui::Dialog& list) {
    // The delete button is hidden while the list is empty and appears with the first entry.
    EXPECT_FALSE(list.IsItemVisible(dt::kDelete));
    for (const Case& c : refused) {
      SCOPED_TRACE(c.name);
      const size_t shown = e_.answers.messageBoxes().size();
      // The list's OK button does not close it but opens the dialog for a new entry.
      OnEntry(list, ui::kIdOk, [&](ui::Dialog& entry) {
        c.set(entry);
        entry.Click(ui::kIdOk);
        EXPECT_TRUE(entry.InModalLoop());
      });
      EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{c.message});
      EXPECT_EQ(list.ItemCount(dt::kList), 0);
    }
    // The defaults, taken with Enter.
    OnEntry(list, ui::kIdOk, [&](ui::Dialog& entry) {
      EXPECT_EQ(entry.ItemText(dt::kSource), "LB0");
      EXPECT_EQ(entry.ItemText(dt::kInterval), "1");
      EXPECT_TRUE(entry.IsItemVisible(dt::kInterval));
      EXPECT_FALSE(entry.IsItemVisible(dt::kTrigger));
      // Enter in the count edit acts as OK: the dialog ends and the entry is added.
      Key(entry, dt::kCount, Qt::Key_Return);
      EXPECT_FALSE(entry.InModalLoop());
    });
    ASSERT_EQ(list.ItemCount(dt::kList), 1);
    EXPECT_EQ(list.ItemString(dt::kList, 0), defaults);
    EXPECT_TRUE(list.IsItemVisible(dt::kDelete));
    // Source and target on one PLC are refused; a word of the PLC into the panel's memory
    // is taken, triggered by a bit.
    const size_t shown = e_.answers.messageBoxes().size();
    OnEntry(list, ui::kIdOk, [&](ui::Dialog& entry) {
      EXPECT_TRUE(entry.IsItemVisible(dt::kIntervalSpin));
      entry.Click(dt::kTriggered);
      EXPECT_TRUE(entry.IsItemVisible(dt::kTrigger));
      EXPECT_FALSE(entry.IsItemVisible(dt::kIntervalSpin));
      entry.SetItemText(dt::kInterval, "x");  // not looked at when triggered
      entry.SetItemText(dt::kTrigger, "LB7");
      entry.SetItemSel(dt::kDataType, 1);
      entry.SetItemText(dt::kCount, "32");
      // Both addresses lie on the PLC of link 0, so OK refuses. The dialog keeps the other values,
      // and changing the target alone is enough for the second OK; the 32 words are the upper
      // limit and are accepted.
      entry.SetItemText(dt::kSource, word_ + "1");
      entry.SetItemText(dt::kTarget, word_ + "2");
      entry.Click(ui::kIdOk);
      EXPECT_TRUE(entry.InModalLoop());
      entry.SetItemText(dt::kTarget, "LW20");
      entry.Click(ui::kIdOk);
      EXPECT_FALSE(entry.InModalLoop());
    });
    EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{"源地址和目标地址不能为同一PLC!"});
    OnEntry(list, ui::kIdOk, [&](ui::Dialog& entry) {
      // A count no other entry has, by which this one is recognised after the deletion.
      entry.SetItemText(dt::kCount, "3");
      entry.Click(ui::kIdOk);
    });
    ASSERT_EQ(list.ItemCount(dt::kList), 3);
    EXPECT_EQ(list.ItemString(dt::kList, 1),
              "源地址:" + word_ + "1-->目标地址:LW20， 传输方式: 字，地址触发: 地址LB7， 传输数据大小=32");
    // Esc leaves a change unmade.
    list.SetItemSel(dt::kList, 2);
    OnEntry(list, dt::kChange, [&](ui::Dialog& entry) {
      EXPECT_EQ(entry.ItemText(dt::kCount), "3");
      entry.SetItemText(dt::kCount, "4");
      Key(entry, dt::kCount, Qt::Key_Escape);
      EXPECT_FALSE(entry.InModalLoop());
    });
    // Read from the table, since a change that was stored but not redrawn would not show in the
    // list.
    EXPECT_EQ(Tables().transfers.entries[2].count, 3);
    // Deleting the first of three leaves the other two, line 0 selected.
    list.SetItemSel(dt::kList, 0);
    list.Click(dt::kDelete);
    EXPECT_EQ(list.ItemCount(dt::kList), 2);
    EXPECT_EQ(list.ItemSel(dt::kList), 0);
    EXPECT_EQ(Tables().transfers.count, 2);
    // The line ends with its data size, so the last character tells which entry this is.
    EXPECT_EQ(list.ItemString(dt::kList, 1).substr(list.ItemString(dt::kList, 1).size() - 1), "3");
  }));
  EXPECT_TRUE(e_.view->IsProjectModified());
  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  // The order survives the file: entry 0 is the word transfer with its 32 words, and its target
  // LW20 is held with the number "20" apart from the register name.
  EXPECT_EQ(Tables().transfers.count, 2);
  EXPECT_EQ(Tables().transfers.entries[0].mode, 2);
  EXPECT_EQ(Tables().transfers.entries[0].count, 32);
  EXPECT_EQ(Tables().transfers.entries[0].targetAddress.number, "20");
  // Ten entries are the most.
  Tables().transfers.count = 10;
  // Fills the table directly with copies of entry 0 instead of going through the dialog ten times.
  for (auto& entry : Tables().transfers.entries) entry = Tables().transfers.entries[0];
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(OnList([&](ui::Dialog& list) {
    EXPECT_EQ(list.ItemCount(dt::kList), 10);
    // No entry callback is queued, because with ten entries the button answers with a message in
    // place of the dialog.
    list.Click(ui::kIdOk);
  }));
  EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{"最大只能输入10项!"});
}

TEST_F(TransferSheets, CompileOptionsKeepOneModeAndWriteTheBackupSwitch) {
  // Clicks OK after `act`, so what the boxes show at the end of the callback is what gets stored.
  auto run = [&](const std::function<void(ui::Dialog&)>& act) {
    return test::RunSettingsSheet([&] { e_.frame->RunCommand(kCmdCompileOptions); }, 1,
                                  [&](ui::PropertySheet& sheet) {
                                    EXPECT_EQ(sheet.Caption(), "触摸屏 —— 编译优化");
                                    act(*sheet.Page(0));
                                    sheet.Click(ui::kIdOk);
                                  });
  };
  namespace co = project::co;
  // Mode 1 is the normal box and 0 the fast one. The starting state is set directly, and the
  // modified mark is cleared after it so that the mark found later comes from the sheet.
  Tables().system.compileMode = 1;
  g_autoBackupSetting = 0;  // no autosave key: backups on
  e_.view->SetModified(false);
  ASSERT_TRUE(run([&](ui::Dialog& page) {
    EXPECT_EQ(page.ItemCheck(co::kNormal), 1);
    EXPECT_EQ(page.ItemCheck(co::kFast), 0);
    EXPECT_EQ(page.ItemCheck(co::kBackup), 1);
    page.Click(co::kNormal);  // the ticked box: the other takes over
    EXPECT_EQ(page.ItemCheck(co::kFast), 1);
    page.Click(co::kNormal);
    EXPECT_EQ(page.ItemCheck(co::kFast), 0);
    page.Click(co::kFast);
    EXPECT_EQ(page.ItemCheck(co::kNormal), 0);
    EXPECT_EQ(page.ItemCheck(co::kFast), 1);
    // The box was ticked, so this click turns backups off, which is stored as 1: the setting is
    // the reverse of the tick.
    page.Click(co::kBackup);
  }));
  EXPECT_EQ(Tables().system.compileMode, 0);
  EXPECT_EQ(g_autoBackupSetting, 1);
  EXPECT_EQ(ReadIniString("backup", "autosave", SettingsPath()), "1");
  EXPECT_TRUE(e_.view->IsProjectModified());

  // A settings file that cannot be written: refused, nothing stored.
  const fs::path settings = SettingsPath();
  fs::remove(settings);
  // A folder cannot be opened for writing even by root, for whom a read-only file would be no
  // obstacle.
  fs::create_directory(settings);  // a folder in the file's place
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(test::RunSettingsSheet([&] { e_.frame->RunCommand(kCmdCompileOptions); }, 1,
                                     [&](ui::PropertySheet& sheet) {
                                       ui::Dialog& page = *sheet.Page(0);
                                       // Both boxes are changed, so the checks below show that the
                                       // failed write holds back the compile mode along with the
                                       // backup switch.
                                       page.Click(co::kBackup);
                                       page.Click(co::kNormal);
                                       sheet.Click(ui::kIdOk);
                                       EXPECT_TRUE(sheet.InModalLoop());
                                     }));
  EXPECT_EQ(MessagesSince(shown).size(), 1u);
  EXPECT_EQ(g_autoBackupSetting, 1);
  EXPECT_EQ(Tables().system.compileMode, 0);
  // The global outlives the fixture, so the value is put back for tests that run later in the same
  // process.
  g_autoBackupSetting = 0;
}

}  // namespace
}  // namespace kv
