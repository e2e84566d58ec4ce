// The address keypad on real widgets against the real Valdrex of the program folder: what it
// shows for a slot, the keys, the texts it builds for every link and address mode, and the
// entries it refuses.
#include "address_dialogs/address_input_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>
#include <string>

#include "editor/shell/address_text.h"
#include "editor/shell/device_table.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "tests/support/input_events.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

using D = AddressInputDialog;
// Drives the keypad through its widgets and checks both what it shows and what it leaves in the
// slot. The fixture replaces the links and kind lists with known ones, SetSlot fills the slot, and
// Run queues an action that plays the user before it calls RunAddressKeypad, which returns only
// once the dialog has closed. Values needed later are copied out of the action while the dialog
// exists. Links and kind lists are shared globals, so TearDown puts them back.
constexpr int kSlot = 3;

class Keypad : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDirForTesting(KV_PROGRAM_DIR);
    // Saved before anything is overwritten; TearDown depends on these two copies.
    saved_ = project::Tables().links;
    savedKinds_ = g_addressTypeLists;
    // Family 0 model 1 on both links: X octal bits, D words.
    for (auto& link : project::Tables().links) {
      link = {};
      link.deviceMaker = 0;
      link.deviceModel = 1;
    }
    // The stations differ from each other and from those the cases put in the slot, so a stored 4
    // or 9 shows which link it came from.
    project::Tables().links[0].plcStation = 4;
    project::Tables().links[1].plcStation = 9;
    // "D" is third on COM1 and second on COM2, so a position taken from the wrong link's list
    // shows up as 2 against 1.
    g_addressTypeLists[0] = {"X", "Y", "D"};
    g_addressTypeLists[1] = {"X", "D"};
    g_addressSlots[kSlot] = {};
    g_addressSlots[kSlot].text = "untouched";
  }
  // The slot is not restored here; SetUp clears it before the next test.
  void TearDown() override {
    project::Tables().links = saved_;
    g_addressTypeLists = savedKinds_;
    SetProgramDirForTesting("");
  }
  void SetSlot(int32_t link, int32_t station, const char* kind, const char* number) {
    // The "1" stands for a kind position other than 0: with 0, OnInitDialog would open on the
    // project's PLC link instead of the slot's link.
    StoreAddressSlot("", kSlot, link, station, "1", kind, number);
  }
  // Runs the keypad on the slot with `act` on the open dialog; the keypad's result.
  bool Run(int32_t expected, const std::function<void(D&)>& act) {
    bool ran = false;
    // Queued first, because the call below blocks in the modal loop until the dialog is closed.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* d = dynamic_cast<D*>(window);
      // A failed assertion leaves only this lambda, not the test; ran then stays false and is
      // reported after the keypad returns.
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->ResourceId(), kDlgAddressInput);
      ran = true;
      act(*d);
      // An action that ends with the dialog still open, as after a refused entry, would otherwise
      // leave the modal loop running.
      if (d->InModalLoop()) d->Click(D::kIdLeave);
    });
    const bool entered = RunAddressKeypad(kSlot, expected);
    EXPECT_TRUE(ran);
    return entered;
  }
  static std::vector<std::string> Kinds(const D& d) {
    std::vector<std::string> kinds;
    for (int i = 0; i < d.ItemCount(D::kIdKind); ++i) kinds.push_back(d.ItemString(D::kIdKind, i));
    return kinds;
  }
  // Clicks the button of each character in turn; a character without a key is skipped.
  static void Press(D& d, const std::string& keys) {
    for (char c : keys)
      for (const auto& key : D::kKeys)
        if (key.character == c) d.Click(key.id);
  }

  std::array<project::LinkSettings, 2> saved_;
  std::array<AddressTypeList, 2> savedKinds_;
  RecordingDialogService answers_;
};

// Every link and address mode: the slot as the keypad shows it, and what a confirmation
// unchanged stores.
TEST_F(Keypad, ConfirmedEntriesOfEveryLinkAndMode) {
  // The station is what the slot holds beforehand, storedStation what must be there after
  // confirming, and position the place of the kind in the link's list.
  struct Case {
    const char* name;
    int32_t link, mode, station;
    const char* kind;
    int32_t expected;
    bool stationShown;
    const char* text;
    int32_t storedStation, position;
  } cases[] = {
      {"internal word", 0, 1, 100, "LW", kAddressWord, false, "LW100", 100, 1},
      {"internal bit", 0, 0, 100, "LB", kAddressBit, false, "LB100", 100, 0},
      {"COM1 standard takes link 1's station", 1, 0, 0, "D", kAddressWord, false, "D100", 4, 2},
      {"COM1 extended", 1, 1, 3, "D", kAddressWord, true, "3:D100", 3, 2},
      {"COM2 standard takes link 2's station", 2, 0, 7, "D", kAddressWord, false, "2/D100", 9, 1},
      {"COM2 extended", 2, 1, 7, "D", kAddressWord, true, "2/7:D100", 7, 1},
      {"COM2 extended bit", 2, 1, 0, "X", kAddressBit, true, "2/0:X100", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both links get the mode, so the "internal word" case also shows that extended mode on the
    // COM links does not bring up the station list for internal memory.
    for (auto& link : project::Tables().links) link.addressMode = c.mode;
    SetSlot(c.link, c.station, c.kind, "100");
    bool stationShown = false;
    const bool entered = Run(c.expected, [&](D& d) {
      EXPECT_EQ(d.ItemSel(D::kIdLink), c.link);
      EXPECT_EQ(d.ItemString(D::kIdKind, d.ItemSel(D::kIdKind)), c.kind);
      EXPECT_EQ(d.ItemText(D::kIdNumber), "100");
      EXPECT_EQ(d.FocusedItem(), D::kIdNumber);
      EXPECT_EQ(d.ItemAs<QLineEdit>(D::kIdNumber)->selectedText(), "100");
      stationShown = d.IsItemVisible(D::kIdStation);
      // Internal memory is left out, as its station has no part in the address text.
      if (c.link != 0) {
        EXPECT_EQ(d.ItemSel(D::kIdStation), c.station);
      }
      d.Click(D::kIdEnter);
    });
    EXPECT_TRUE(entered);
    EXPECT_EQ(stationShown, c.stationShown);
    const AddressSlot& s = g_addressSlots[kSlot];
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.link, c.link);
    // In standard mode the slot's own station gives way to the link's: the first COM1 case goes in
    // with 0 and comes out with 4.
    EXPECT_EQ(s.station, c.storedStation);
    EXPECT_EQ(s.plcNo, c.position);
    EXPECT_EQ(s.regName, c.kind);
    EXPECT_EQ(s.number, "100");
  }
  // Checked once after the loop: none of the seven confirmations may have raised a message.
  EXPECT_TRUE(answers_.messageBoxes().empty());
}

TEST_F(Keypad, LinksOfferTheirKinds) {
  SetSlot(0, 100, "LW", "5");
  Run(kAddressWord, [&](D& d) {
    EXPECT_EQ(Kinds(d), (std::vector<std::string>{"LB", "LW", "RWI"}));
    // Filled even though internal memory keeps the list hidden.
    EXPECT_EQ(d.ItemCount(D::kIdStation), 256);
    EXPECT_EQ(d.ItemString(D::kIdStation, 255), "255");
    // Another link: its kinds, the first selected, the number kept.
    d.SetItemSel(D::kIdLink, 1);
    // Sends the notification that goes with a user's pick, which the constructor has tied to
    // FillRegisterKinds.
    d.SendCommand(D::kIdLink, ui::Notify::SelChange);
    EXPECT_EQ(Kinds(d), (std::vector<std::string>{"X", "Y", "D"}));
    EXPECT_EQ(d.ItemSel(D::kIdKind), 0);
    EXPECT_EQ(d.ItemText(D::kIdNumber), "5");
    // A full list stops at fifteen kinds; an empty name ends it early.
    for (int i = 0; i < kAddressTypeCount; ++i) g_addressTypeLists[1][size_t(i)] = "K" + std::to_string(i);
    d.SetItemSel(D::kIdLink, 2);
    d.SendCommand(D::kIdLink, ui::Notify::SelChange);
    EXPECT_EQ(d.ItemCount(D::kIdKind), kAddressTypeCount);
    // Empties the third name while later places still hold theirs, so only "K0" and "K1" may
    // remain.
    g_addressTypeLists[1][2] = "";
    // Called directly, since the link stays on COM2 and only its list has changed.
    d.FillRegisterKinds();
    EXPECT_EQ(Kinds(d), (std::vector<std::string>{"K0", "K1"}));
  });
}

TEST_F(Keypad, KeysTypeUpToTwelveCharacters) {
  SetSlot(0, 100, "LW", "");
  const bool entered = Run(kAddressWord, [&](D& d) {
    d.Click(D::kIdBack);  // nothing to take back
    EXPECT_EQ(d.ItemText(D::kIdNumber), "");
    Press(d, "1234567890ABCDEF./:");
    // Nineteen keys were clicked; the first twelve stay and the other seven insert nothing.
    EXPECT_EQ(d.ItemText(D::kIdNumber), "1234567890AB");
    d.ItemAs<QLineEdit>(D::kIdNumber)->selectAll();
    Press(d, "7");  // a selection does not lift the limit
    EXPECT_EQ(d.ItemText(D::kIdNumber), "1234567890AB");
    d.Click(D::kIdBack);
    EXPECT_EQ(d.ItemText(D::kIdNumber), "1234567890A");
    // Selects ten of the eleven characters, leaving the "A"; at eleven the limit still lets a key
    // through.
    d.ItemAs<QLineEdit>(D::kIdNumber)->setSelection(0, 10);
    Press(d, "4");  // replaces the selection
    EXPECT_EQ(d.ItemText(D::kIdNumber), "4A");
    d.Click(D::kIdClear);
    EXPECT_EQ(d.ItemText(D::kIdNumber), "");
    Press(d, "100");
    // Enter in the number edit confirms.
    test::KeyPress(d.Item(D::kIdNumber), Qt::Key_Return);
  });
  EXPECT_TRUE(entered);
  // The kind comes from the slot's "LW", which stayed selected while the number was edited.
  EXPECT_EQ(g_addressSlots[kSlot].text, "LW100");
  EXPECT_EQ(g_addressSlots[kSlot].station, 100);
}

// Refused entries keep the dialog open with the number selected; the slot stays as it was.
TEST_F(Keypad, RefusedEntriesKeepTheDialogOpen) {
  // Each entry fails for its own reason: "D" is a word kind where a bit is expected, "d" leaves
  // the kind list without a selection, and "18" has a digit that the octal "X" does not know.
  struct Case {
    const char* name;
    int32_t link;
    const char* kind;
    const char* number;
    int32_t expected;
  } cases[] = {
      {"letters on internal memory", 0, "LW", "1A", kAddressWord},
      {"a word where a bit is asked", 1, "D", "100", kAddressBit},
      {"a kind that matches only in letter case", 1, "d", "100", kAddressWord},
      {"a number outside the kind's notation", 1, "X", "18", kAddressBit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSlot(c.link, 0, c.kind, c.number);
    // A copy, to be compared with the slot after the refusal.
    const AddressSlot before = g_addressSlots[kSlot];
    bool open = false;
    std::string selected;
    const size_t boxes = answers_.messageBoxes().size();
    const bool entered = Run(c.expected, [&](D& d) {
      d.Click(D::kIdEnter);
      // Read inside the action, because Run leaves the dialog straight afterwards.
      open = d.InModalLoop();
      selected = d.ItemAs<QLineEdit>(D::kIdNumber)->selectedText().toStdString();
    });
    EXPECT_FALSE(entered);
    EXPECT_TRUE(open);
    EXPECT_EQ(selected, c.number);
    // Counted from the number before this case, as the recorded boxes add up over the loop.
    ASSERT_EQ(answers_.messageBoxes().size(), boxes + 1);
    const auto& box = answers_.messageBoxes().back();
    EXPECT_EQ(box.text, "输入有误");
    EXPECT_EQ(box.caption, "Kestrun");
    EXPECT_EQ(box.flags, mb::kOk | mb::kIconExclamation);
    EXPECT_EQ(g_addressSlots[kSlot].text, before.text);
    EXPECT_EQ(g_addressSlots[kSlot].regName, before.regName);
  }
}

TEST_F(Keypad, NoDeviceOffersNoKindAndRefuses) {
  // The slot still names "D", but COM1 now has no kinds, so the keypad opens with an empty kind
  // list.
  g_addressTypeLists[0] = {};
  SetSlot(1, 0, "D", "100");
  Run(kAddressWord, [&](D& d) {
    EXPECT_EQ(d.ItemCount(D::kIdKind), 0);
    d.Click(D::kIdEnter);
    EXPECT_TRUE(d.InModalLoop());
  });
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "输入有误");
}

TEST_F(Keypad, LeavingKeepsTheSlot) {
  SetSlot(0, 100, "LW", "5");
  EXPECT_FALSE(Run(kAddressWord, [&](D& d) {
    // The number opens selected, so "9" replaces the "5" in the edit; the slot must keep "5" all
    // the same.
    Press(d, "9");
    d.Click(D::kIdLeave);
  }));
  EXPECT_FALSE(Run(kAddressWord, [&](D& d) {
    Press(d, "9");
    test::KeyPress(d.Item(D::kIdNumber), Qt::Key_Escape);
  }));
  EXPECT_EQ(g_addressSlots[kSlot].number, "5");
  // One past the last slot. No action is queued for this call, because no dialog opens.
  EXPECT_FALSE(RunAddressKeypad(kAddressSlotCount, kAddressWord));
}

}  // namespace
}  // namespace kv
