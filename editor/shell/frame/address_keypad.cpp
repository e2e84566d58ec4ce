// The address keypad door.
#include "editor/shell/frame/address_keypad.h"

namespace kv {

namespace {

// Holds one process-wide keypad callback, created on first use, that setting replaces and running
// calls; an empty one answers false.
AddressKeypad& Keypad() {
  static AddressKeypad keypad;
  return keypad;
}

}  // namespace

void SetAddressKeypad(AddressKeypad keypad) { Keypad() = std::move(keypad); }

bool RunAddressKeypad(QWidget* parent, int slot, int32_t kind) {
  (void)parent;
  return Keypad() && Keypad()(slot, kind);
}

}  // namespace kv
