// Glimmex: addresses on every fourth grid row, stepped by each row's numeric type.
#include "address/lists.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

// `dataTypes` is indexed by grid row, not by listed address, so it must reach the last listed row
// below `rowCount`.
QV_EXPORT void qv_settext_ex(const QvGridWriter* grid, const kv::LinkSettings* links,
                             const QvAddressTable* slots, const int32_t* dataTypes,
                             int32_t rowCount, int32_t slotIndex) {
  if (grid == nullptr || grid->setCell == nullptr) return;
  kv::address::ListAddresses(kv::address::ListVariant::Stepped, links, slots, dataTypes, rowCount,
                             slotIndex, [grid](int32_t row, const std::string& text) {
                               // The text lives only for this call, so a setCell that keeps it
                               // must copy it.
                               grid->setCell(grid->context, row, 0, text.c_str());
                             });
}
