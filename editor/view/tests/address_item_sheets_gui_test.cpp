// The 人机状态 and PLC控制 sheets through the real frame and view, offscreen: opened from
// the 设置 menu, the project tree and the part dispatch's settings kind, boxes ticked and
// addresses typed by control id, OK pressed; word addresses only, only ticked items
// checked, a cleared box keeping its address, the items without controls carried
// through, and the values read back after save and reopen and found in systemPara.dat.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <filesystem>

#include "editor/shell/address_text.h"
#include "address_dialogs/address_input_dialog.h"
#include "platform/ui/modal_loop.h"
#include "project/address_item_pages.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

using project::Tables;
using test::Editor;

project::StoredAddress Word(const char* type, const char* number) { return {0, 1, 100, number, type}; }

class AddressItemSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };  // the mouse is not over the tree
    test::CopyAddressLibraries(e_);
    path_ = e_.files / "items.qvhmi";
    test::WriteProjectFile(path_, *test::ExampleTables(1), 1);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  }
  // Runs `open` with `act` on the one page of the sheet it opens; false when none opened.
  bool Run(const std::function<void()>& open, const std::function<void(ui::PropertySheet&, ui::Dialog&)>& act) {
    return test::RunSettingsSheet(open, 1, [&](ui::PropertySheet& sheet) { act(sheet, *sheet.Page(0)); });
  }
  std::vector<std::string> MessagesSince(size_t first) const { return test::MessagesSince(e_, first); }
  QTreeWidgetItem* SettingsItem(const char* text) {
    QTreeWidgetItem* root = e_.frame->ProjectTree()->topLevelItem(0);
    for (int i = 0; root != nullptr && i < root->childCount(); ++i)
      for (int j = 0; j < root->child(i)->childCount(); ++j)
        if (root->child(i)->child(j)->text(0) == QString::fromUtf8(text)) return root->child(i)->child(j);
    return nullptr;
  }
  Editor e_;
  std::string path_;
};

TEST_F(AddressItemSheets, PlcControlTakesWordAddressesOfTickedItemsOnly) {
  project::PlcControlTable& control = Tables().plcControl;
  control = {};
  for (size_t i = 4; i < control.size(); ++i) control[i] = {int32_t(i % 2), Word("LW", std::to_string(i).c_str())};
  const project::PlcControlTable before = control;
  e_.view->SetModified(false);
  // The keypad, run for the recipe item, enters LW5 of the internal memory.
  std::vector<std::pair<int, int32_t>> keypads;
  auto enterOnKeypad = [&] {
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* keypad = dynamic_cast<ui::Dialog*>(window);
      ASSERT_NE(keypad, nullptr);
      ASSERT_EQ(keypad->ResourceId(), kDlgAddressInput);
      keypads.emplace_back(g_addressSlotIndex, g_expectedAddressKind);
      keypad->SetItemSel(AddressInputDialog::kIdLink, 0);
      keypad->SendCommand(AddressInputDialog::kIdLink, ui::Notify::SelChange);
      for (int i = 0; i < keypad->ItemCount(AddressInputDialog::kIdKind); ++i)
        if (keypad->ItemString(AddressInputDialog::kIdKind, i) == "LW") keypad->SetItemSel(AddressInputDialog::kIdKind, i);
      keypad->SetItemText(AddressInputDialog::kIdNumber, "5");
      keypad->Click(AddressInputDialog::kIdEnter);
      if (keypad->InModalLoop()) keypad->EndDialog(ui::kIdCancel);
    });
  };
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&] { e_.frame->RunCommand(kCmdPlcControl); }, [&](ui::PropertySheet& sheet, ui::Dialog& page) {
    EXPECT_EQ(sheet.Caption(), "触摸屏 —— PLC控制");
    EXPECT_EQ(page.ResourceId(), project::kPagePlcControl);
    for (int edit : {1025, 1015, 1016, 1033}) EXPECT_FALSE(page.IsItemVisible(edit)) << edit;
    page.Click(1029);
    EXPECT_TRUE(page.IsItemVisible(1025));
    EXPECT_TRUE(page.IsItemVisible(1028));
    sheet.Click(ui::kIdOk);  // empty
    EXPECT_TRUE(sheet.InModalLoop());
    page.SetItemText(1025, "LB0");  // a bit
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(page.FocusedItem(), 1025);
    page.SetItemText(1025, "LW10");
    // The recipe item's address comes from the keypad; its box is cleared again.
    page.Click(1030);
    enterOnKeypad();
    page.Click(1065);
    EXPECT_EQ(page.ItemText(1015), "LW5");
    page.Click(1030);
    EXPECT_FALSE(page.IsItemVisible(1015));
    // Cleared boxes are not checked, whatever their edits hold.
    page.SetItemText(1016, "nonsense");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesSince(shown), (std::vector<std::string>{"控制画面切换地址不能为空", "控制画面切换地址输入有误，请重新输入!"}));
  EXPECT_EQ(keypads, (std::vector<std::pair<int, int32_t>>{{1, kAddressWord}}));
  EXPECT_EQ(control[0].enabled, 1);
  EXPECT_EQ(control[0].address.type, "LW");
  EXPECT_EQ(control[0].address.number, "10");
  EXPECT_EQ(control[1].enabled, 0);
  EXPECT_EQ(control[1].address.number, "5");
  EXPECT_EQ(control[2], before[2]);
  for (size_t i = 4; i < control.size(); ++i) EXPECT_EQ(control[i], before[i]) << i;
  EXPECT_TRUE(e_.view->IsProjectModified());

  // Reopened, the page shows the item again; the cleared box keeps its address.
  ASSERT_TRUE(Run([&] { e_.frame->RunCommand(kCmdPlcControl); }, [&](ui::PropertySheet&, ui::Dialog& page) {
    EXPECT_EQ(page.ItemCheck(1029), 1);
    EXPECT_EQ(page.ItemText(1025), "LW10");
    page.Click(1030);
    EXPECT_EQ(page.ItemText(1015), "LW5");
  }));
  EXPECT_EQ(control[1].enabled, 0);  // cancelled
  // The panel finds item 0 at byte 170: its switch, then LW10 (the number ends the item).
  std::string error;
  const auto bytes = test::CompiledSystemPara(1, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(bytes[170], 1);
  EXPECT_EQ(bytes[176], 10);
  EXPECT_EQ(bytes[177], 0);  // item 1 is off
}

TEST_F(AddressItemSheets, PanelStatusFromTheTreeAndTheSettingsKindSurvivesReopenAndCompiles) {
  Tables().hmiStatus = {};
  Tables().hmiStatus[9] = {1, Word("LW", "99")};
  QTreeWidgetItem* item = SettingsItem("人机状态");
  ASSERT_NE(item, nullptr);
  e_.frame->ProjectTree()->setCurrentItem(item);
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&] { e_.frame->OnProjectTreeDblClk(); }, [&](ui::PropertySheet& sheet, ui::Dialog& page) {
    EXPECT_EQ(sheet.Caption(), "触摸屏 —— 人机状态设置");
    EXPECT_EQ(page.ResourceId(), project::kPageHmiStatus);
    page.Click(1029);
    page.SetItemText(1025, "LW20");
    page.Click(1031);
    page.SetItemText(1016, "LB3");
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    page.SetItemText(1016, "LW22");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{"当前用户等级地址输入有误，请重新输入!"});
  // The part dispatch's settings kind 72 shows the same page.
  ASSERT_TRUE(Run([&] { e_.frame->dialogs.partSheet(72); }, [&](ui::PropertySheet& sheet, ui::Dialog& page) {
    EXPECT_EQ(sheet.Caption(), "状态");
    EXPECT_EQ(page.ResourceId(), project::kPageHmiStatus);
    EXPECT_EQ(page.ItemText(1016), "LW22");
    page.Click(1030);
    page.SetItemText(1015, "LW21");
    sheet.Click(ui::kIdOk);
  }));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  const project::HmiStatusTable& status = Tables().hmiStatus;
  EXPECT_EQ(status[0].enabled, 1);
  EXPECT_EQ(status[0].address.number, "20");
  EXPECT_EQ(status[1].address.number, "21");
  EXPECT_EQ(status[2].address.number, "22");
  EXPECT_EQ(status[9].address.number, "99");

  std::string error;
  const auto bytes = test::CompiledSystemPara(1, &error);
  ASSERT_TRUE(error.empty()) << error;
  // Item n at 18 + 7n: the switch, then the address whose number ends the item.
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(bytes[size_t(18 + 7 * n)], 1) << n;
    EXPECT_EQ(bytes[size_t(18 + 7 * n + 6)], 20 + n) << n;
  }
}

}  // namespace
}  // namespace kv
