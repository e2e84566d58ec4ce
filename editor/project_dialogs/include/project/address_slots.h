// The settings pages' addresses in the address slots (editor/shell/address_text.h): a
// stored address into a slot while its page is open, and back on OK, and the text an
// address edit shows for a slot.
#pragma once
#include <string>

#include "project/tables.h"

namespace kv::project {

void LoadAddressSlot(const StoredAddress& address, int slot);
StoredAddress SlotAddress(int slot);
// The slot's address as the open project's links write it; "" for an empty slot.
std::string SlotText(int slot);

}  // namespace kv::project
