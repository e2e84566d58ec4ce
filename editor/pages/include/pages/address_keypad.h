// The address keypad of the part pages: the one door through which a page's keypad button
// fills an address slot.
#pragma once
#include <cstdint>
#include <functional>

class QWidget;

namespace kv::pages {

// Runs the keypad for the slot and the expected kind (kAddressBit or kAddressWord); true
// when the user confirmed an address, which is then in g_addressSlots[slot].
bool RunAddressKeypad(QWidget* parent, int slot, int32_t kind);

// What stands in for the keypad (tests answer with it); without one the address keypad
// (dialog 432) runs.
using AddressKeypad = std::function<bool(int slot, int32_t kind)>;
void SetAddressKeypad(AddressKeypad keypad);

}  // namespace kv::pages
