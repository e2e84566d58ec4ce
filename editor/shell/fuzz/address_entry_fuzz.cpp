// Typed addresses under arbitrary link settings: the entry check, the kind check and the
// display form of what was stored. Input: 8 bytes of settings (family, model, station and
// address mode of each link), 1 byte of expected kind and slot, then the typed text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/shell/address_text.h"
#include "platform/dynamic_module.h"
#include "platform/program_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::SetProgramDirForTesting(KV_PROGRAM_DIR);  // where Valdrex is
  // Held for the whole run: the checks load and unload Valdrex for every entry, and the
  // fuzzer keeps reading the coverage counters of a module it has seen.
  static kv::DynamicModule valdrex;
  valdrex.Load("Valdrex.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  kv::LinkSettings links[2] = {};
  for (int i = 0; i < 2; ++i) {
    const uint8_t* p = data + 4 * i;
    links[i].plcFamily = int8_t(p[0]) % 46;  // a few outside 0..43 as well
    links[i].plcModel = int8_t(p[1]) % 10;
    links[i].plcStation = p[2];
    links[i].addressMode = p[3] % 3;
  }
  const int32_t kind = data[8] & 1;
  const int slot = (data[8] >> 1) % 12 - 1;  // -1 .. 10: slots outside the table too
  const std::string_view text(reinterpret_cast<const char*>(data + 9), size - 9);
  if (kv::CheckAddressEntry(text, slot, kind, nullptr, "x", links)) {
    const kv::AddressSlot& s = kv::g_addressSlots[size_t(slot)];
    if (s.text != text || s.plcNo != 1) __builtin_trap();
    if (kv::CheckAddressKind(s.link, s.regName, s.number, links) != kind) __builtin_trap();
    (void)kv::FormatAddressText(s.link, s.station, s.plcNo, s.regName, s.number, links);
  }
  (void)kv::NormalizeRegisterName(text);
  (void)kv::GetAddressNumber(text);
  return 0;
}
