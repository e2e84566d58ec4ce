// The address keypad door.
#include "pages/address_keypad.h"

#include "address_dialogs/address_input_dialog.h"

namespace kv::pages {

namespace {

// Runs the address keypad through a replaceable function: the one last given to SetAddressKeypad,
// or kv::RunAddressKeypad while none is set.
AddressKeypad& Keypad() {
  static AddressKeypad keypad;
  return keypad;
}

}  // namespace

void SetAddressKeypad(AddressKeypad keypad) { Keypad() = std::move(keypad); }

bool RunAddressKeypad(QWidget* parent, int slot, int32_t kind) {
  (void)parent;
  return Keypad() ? Keypad()(slot, kind) : kv::RunAddressKeypad(slot, kind);
}

}  // namespace kv::pages
