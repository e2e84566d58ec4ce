// Corvane: the address conversion, exported by name for the compiler.
#include <string>

#include "address/address_api.h"
#include "address/convert.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }
}  // namespace

// The register number of an address; 0 also for no number. Where the conversion meets a
// kind it has no reading for (family 4, model 0) the result is 0; qv_convcom_ex says so.
QV_EXPORT int32_t qv_convcom(const char* number, int32_t family, int32_t model, const char* kind) {
  return kv::address::ConvertNumber(Text(number), family, model, Text(kind)).value;
}

// The same through copies of both texts. Null texts count as empty here too.
QV_EXPORT int32_t qv_GetAddressValue(const char* number, int32_t family, int32_t model,
                                     const char* kind) {
  std::string numberCopy(Text(number)), kindCopy(Text(kind));
  return qv_convcom(numberCopy.c_str(), family, model, kindCopy.c_str());
}

// The conversion with its status: writes the register number to `value` (when not null)
// and returns QV_CONVERT_OK or QV_CONVERT_UNKNOWN_KIND.
QV_EXPORT int32_t qv_convcom_ex(const char* number, int32_t family, int32_t model,
                                const char* kind, int32_t* value) {
  kv::address::Conversion c = kv::address::ConvertNumber(Text(number), family, model, Text(kind));
  if (value) *value = c.value;
  return c.status;
}
