// Multi-copy's address counting (the RQmca module): the n-th copy of a part gets the source
// part's address advanced by n x step addresses, counted in the notation in which the
// link's PLC family numbers the register kind (octal X7 + 1 is X10, a word-bit 1.15 + 1 is
// 2.00).
//
// The view calls qv_multicpy (or Multicpy) once per address of each copy, in copy order,
// with two counters that are 0 at the start of a run and that only this module changes,
// except that the view takes counter1 back by one before the second address of a bit
// button, numeric input or ASCII input:
// - mode 0 (a copy's first address): counter1 + 1 is this copy's number; counter2 := it.
// - mode 1 (a further address; after a take-back or not): the copy's number is counter2;
//   a taken-back counter1 is restored to it.
// - mode 2 (a third address): the copy's number is counter2.
// A number the notation cannot count, or a result outside 0 .. 2^24 - 1, leaves the line
// as it was.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "address/link_settings.h"

extern "C" {

// The copy's property lines as the module writes them: one line by its index (0 first).
struct QvLineWriter {
  void* context;
  void (*setLine)(void* context, int32_t index, const char* text);
};

// RQmca. `links` points at the two records, link 1 first; `kind` and `number` are the
// address block's register-kind and number lines, `numberLine` the index of the latter.
typedef void (*QvMulticpyFn)(const QvLineWriter* lines, const kv::LinkSettings* links, int32_t* counter1,
                             int32_t* counter2, int32_t link, const char* kind, const char* number, int32_t step,
                             int32_t numberLine, int32_t mode);

}  // extern "C"

namespace kv::address {

// The number advanced by `units` addresses in the notation of the kind on `link` (0 the
// panel's own registers, decimal); nothing when it cannot be counted there.
std::optional<std::string> AdvanceAddressNumber(const LinkSettings* links, int32_t link, std::string_view kind,
                                                std::string_view number, int64_t units);

// One call of the module, as described above.
void MultiCopyAddress(const QvLineWriter* lines, const LinkSettings* links, int32_t* counter1, int32_t* counter2,
                      int32_t link, const char* kind, const char* number, int32_t step, int32_t numberLine,
                      int32_t mode);

}  // namespace kv::address
