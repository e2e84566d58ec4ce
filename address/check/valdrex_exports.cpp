// Valdrex: the address check, exported by name for the editor.
#include "address/address_api.h"
#include "address/check.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT int32_t qv_check(const kv::LinkSettings* links, int32_t link, const char* kind,
                           const char* number) {
  return kv::address::CheckLinkAddress(links, link, kind, number);
}
