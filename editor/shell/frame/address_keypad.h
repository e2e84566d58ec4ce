// The address keypad door: the one way through which a page's keypad button fills an
// address slot, for the part pages and the settings pages alike. The address tools bind
// the keypad; without one it is cancelled.
#pragma once
#include <cstdint>
#include <functional>

class QWidget;

namespace kv {

// Runs the keypad for the slot and the expected kind (kAddressBit or kAddressWord); true
// when the user confirmed an address, which is then in g_addressSlots[slot].
bool RunAddressKeypad(QWidget* parent, int slot, int32_t kind);

// What stands in for the keypad (tests answer with it); without one the keypad is
// cancelled.
using AddressKeypad = std::function<bool(int slot, int32_t kind)>;
void SetAddressKeypad(AddressKeypad keypad);

}  // namespace kv
