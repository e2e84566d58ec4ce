// The address keypad "地址输入" (dialog 432) of every address field: the link (internal
// memory, COM1, COM2), the register kind the link's PLC device offers, the PLC station when
// the link uses extended addressing, and the register number typed on sixteen digit keys
// and three separator keys. "输入" (or Enter in any control) checks that the address has
// the kind the field expects; an accepted address is parsed into one entry of
// g_addressSlots, whose text the field then shows.
//
// A field's keypad button calls RunAddressKeypad(slot, kind) and, when it returns true,
// puts g_addressSlots[slot].text into its edit box:
//
//   if (RunAddressKeypad(kMySlot, kAddressWord)) SetItemText(kIdMyAddress, g_addressSlots[kMySlot].text);
//
// The slot's fields as the keypad leaves them: link 0 internal memory, 1 COM1, 2 COM2;
// station 100 for internal memory, the link's PLC station in standard address mode, the
// chosen station 0..255 in extended mode; plcNo the position of the kind in the kind list;
// number as typed; regName the kind as listed; text as below:
//   internal memory   LW100          COM1  D100 or 3:D100     COM2  2/D100 or 2/7:D100
// Leaving ("离开", Escape) keeps the slot as it was.
#pragma once
#include <cstdint>

#include "platform/ui/dialog.h"

namespace kv {

inline constexpr int kDlgAddressInput = 432;

// The slot the keypad works on and the kind (kAddressBit, kAddressWord) the entered address
// must have; RunAddressKeypad sets both, a caller of the dialog itself sets them first.
extern int g_addressSlotIndex;
extern int32_t g_expectedAddressKind;

// Runs the keypad modally on `slot` for an address of `expectedKind`; true when the user
// confirmed an address, which is then in g_addressSlots[slot]. False for a slot outside
// 0..9 (nothing opens).
bool RunAddressKeypad(int slot, int32_t expectedKind);

class AddressInputDialog : public kv::ui::Dialog {
 public:
  enum Id {
    kIdLink = 1020,
    kIdStation = 1022,
    kIdKind = 1021,
    kIdNumber = 1025,
    kIdClear = 1045,
    kIdBack = 1046,
    kIdLeave = 1047,
    kIdEnter = 1054,
  };
  // The keys and the characters they type, "1" .. "9", "0", "A" .. "F", ".", "/", ":".
  struct Key {
    int id;
    char character;
  };
  static const Key kKeys[19];
  // Keys insert nothing into a number of this many characters.
  static constexpr int kNumberKeyLimit = 12;

  AddressInputDialog();

  // The register kinds of the selected link into the kind list, its first kind selected;
  // the station list shown only for a COM link in extended address mode. Also run when the
  // user picks another link.
  void FillRegisterKinds();
  // "输入": checks the entry, stores it in the slot and closes with OK; a refused entry
  // shows "输入有误" with the number selected and keeps the dialog open.
  void OnEnter();

 protected:
  bool OnInitDialog() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;

 private:
  void OnKey(char character);
  void OnBack();
  void SelectNumber();
};

}  // namespace kv
