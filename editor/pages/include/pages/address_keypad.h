// The address keypad of the part pages: the program's one keypad door
// (editor/shell/frame/address_keypad.h), which the settings pages use too.
#pragma once
#include "editor/shell/frame/address_keypad.h"

namespace kv::pages {

using kv::AddressKeypad;
using kv::RunAddressKeypad;
using kv::SetAddressKeypad;

}  // namespace kv::pages
