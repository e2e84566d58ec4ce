// Brisolt: one consecutive address per grid row, exported by name for the editor.
#include "address/lists.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT void qv_settext(const QvGridWriter* grid, const kv::LinkSettings* links,
                          const QvAddressTable* slots, int32_t rowCount, int32_t slotIndex) {
  if (grid == nullptr || grid->setCell == nullptr) return;
  kv::address::ListAddresses(kv::address::ListVariant::EveryRow, links, slots, nullptr, rowCount,
                             slotIndex, [grid](int32_t row, const std::string& text) {
                               grid->setCell(grid->context, row, 0, text.c_str());
                             });
}
