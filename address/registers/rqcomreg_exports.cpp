// RQComReg: the register letters of the PLC families, exported by name for the compiler.
#include "address/address_api.h"
#include "address/register_letters.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

// The panel's register name of `kind` under `family` and `model`: a one-letter text, or an
// empty text when the family and model have no letter for the kind. The result is static
// and stays valid while the module is loaded; a null kind counts as empty.
QV_EXPORT const char* qv_convreg(const char* kind, int32_t family, int32_t model) {
  const kv::address::RegisterLetter* row = kv::address::FindRegisterLetter(family, model, kind ? kind : "");
  return row ? row->name : "";
}
