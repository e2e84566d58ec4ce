// Stored addresses in the address slots.
#include "project/address_slots.h"

#include "editor/shell/address_text.h"
#include "project/link_records.h"

namespace kv::project {

// A slot number outside 0 to kAddressSlotCount - 1 leaves the table untouched. The slot's text
// member is not refreshed here; LoadStartAddress in the alarm dialogs does that itself.
void LoadAddressSlot(const StoredAddress& a, int slot) {
  if (slot < 0 || slot >= kAddressSlotCount) return;
  AddressSlot& s = g_addressSlots[size_t(slot)];
  s.link = a.link;
  s.station = a.station;
  s.plcNo = a.device;
  s.number = a.number;
  s.regName = a.type;
}

StoredAddress SlotAddress(int slot) {
  if (slot < 0 || slot >= kAddressSlotCount) return {};
  const AddressSlot& s = g_addressSlots[size_t(slot)];
  // plcNo goes before station here, while FormatAddressText below takes station first.
  return {s.link, s.plcNo, s.station, s.number, s.regName};
}

std::string SlotText(int slot) {
  if (slot < 0 || slot >= kAddressSlotCount) return {};
  const AddressSlot& s = g_addressSlots[size_t(slot)];
  return FormatAddressText(s.link, s.station, s.plcNo, s.regName, s.number, OpenProjectLinkRecords());
}

}  // namespace kv::project
