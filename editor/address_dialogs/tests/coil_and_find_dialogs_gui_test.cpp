// The coil address dialog of the multi-function key and the address find dialog on real
// widgets.
#include <gtest/gtest.h>

#include <string>

#include "address_dialogs/address_find_dialog.h"
#include "address_dialogs/address_input_dialog.h"
#include "address_dialogs/coil_address_dialog.h"
#include "editor/shell/address_text.h"
#include "editor/shell/editing_tables.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "tests/support/input_events.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace ui = kv::ui;

// Runs the coil address dialog and the address find dialog modally, with queued actions playing
// the user. The coil test passes the action, slot and expected kind in through the globals, opens
// the keypad from inside the dialog, then tries a refused and an accepted address and looks at the
// slot. The find test closes its dialog in three ways and follows the search text global from one
// pass to the next.
TEST(CoilAddressDialog, TheActionNamesItsAddressAndTheKeypadFillsIt) {
  RecordingDialogService answers;
  SetProgramDirForTesting(KV_PROGRAM_DIR);
  const struct {
    int32_t type;
    const char* caption;
    const char* label;
  } cases[] = {{0, "功能-置位线圈", "置位地址:"},
               {1, "功能-复位线圈", "复位地址:"},
               {2, "功能-线圈交替", "交替地址:"},
               {6, "功能-线圈点动", "点动地址:"},
               {4, "功能-线圈", "地址:"}};
  for (const auto& c : cases) {
    MultiFunctionActions[3] = {};
    MultiFunctionActions[3].kind = c.type;
    MultiFunctionActions[3].target = "LB5";
    g_multiFunctionActionIndex = 3;
    g_addressSlotIndex = 6;
    g_expectedAddressKind = kAddressBit;
    std::string caption, label, address;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* d = dynamic_cast<CoilAddressDialog*>(window);
      ASSERT_NE(d, nullptr);
      caption = d->Caption();
      label = d->ItemText(CoilAddressDialog::kIdLabel);
      address = d->ItemText(CoilAddressDialog::kIdAddress);
      // The keypad on slot 6 for a bit enters LB7.
      ui::QueueModalActionForTesting([](QWidget* inner) {
        auto* keypad = dynamic_cast<AddressInputDialog*>(inner);
        ASSERT_NE(keypad, nullptr);
        keypad->SetItemSel(AddressInputDialog::kIdLink, 0);
        keypad->FillRegisterKinds();
        keypad->SetItemText(AddressInputDialog::kIdNumber, "7");
        keypad->Click(AddressInputDialog::kIdEnter);
      });
      d->Click(CoilAddressDialog::kIdKeypad);
      EXPECT_EQ(d->ItemText(CoilAddressDialog::kIdAddress), "LB7");
      d->SetItemText(CoilAddressDialog::kIdAddress, "LW7");  // a word: refused
      d->Click(ui::kIdOk);
      EXPECT_TRUE(d->InModalLoop());
      d->SetItemText(CoilAddressDialog::kIdAddress, "LB8");
      d->Click(ui::kIdOk);
    });
    CoilAddressDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(address, "LB5");
    EXPECT_EQ(g_addressSlots[6].regName, "LB");
    EXPECT_EQ(g_addressSlots[6].number, "8");
  }
  EXPECT_EQ(answers.messageBoxes().size(), std::size(cases));
  EXPECT_EQ(answers.messageBoxes()[0].text, "地址输入有误，请重新输入!");
  SetProgramDirForTesting("");
}

// The passes build on each other: the first clicks OK, the second presses Enter, the third presses
// Escape.
TEST(AddressFindDialog, FindAndEnterKeepTheTextCancelDoesNot) {
  // The first pass must replace this value, which proves that OK writes the text.
  g_addressSearchText = "old";
  for (int how = 0; how < 3; ++how) {
    ui::QueueModalActionForTesting([how](QWidget* window) {
      auto* d = dynamic_cast<AddressFindDialog*>(window);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->ItemText(AddressFindDialog::kIdText), "");
      // The cancelled pass types a different text, so the "W1" expected at its end can only come
      // from the passes before it.
      d->SetItemText(AddressFindDialog::kIdText, how == 2 ? "no" : "W1");
      if (how == 0) d->Click(ui::kIdOk);
      if (how == 1) test::KeyPress(d->Item(AddressFindDialog::kIdText), Qt::Key_Return);
      if (how == 2) test::KeyPress(d->Item(AddressFindDialog::kIdText), Qt::Key_Escape);
    });
    AddressFindDialog find;
    EXPECT_EQ(find.DoModal(), how == 2 ? ui::kIdCancel : ui::kIdOk);
    EXPECT_EQ(g_addressSearchText, "W1");
  }
}

}  // namespace
}  // namespace kv
