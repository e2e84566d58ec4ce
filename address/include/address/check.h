// Address check: is a register kind and number valid for a PLC family and model, and is it
// a bit or a word register. Results are the QvCheckResult codes of address_api.h.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "address/link_settings.h"

namespace kv::address {

// The validator of one family; a family outside 0..43 gives -1.
int32_t ValidateAddress(int32_t family, int32_t model, std::string_view kind,
                        std::string_view number);

// The check of one address, and whether a refusal is of a number past what the kind can
// carry (its ranges, or the 24 bits of a compiled address) while kind and notation are
// right, so that a message can name the number the PLC cannot reach.
struct AddressReach {
  int32_t result;
  bool pastReach;
};
AddressReach CheckReach(int32_t family, int32_t model, std::string_view kind, std::string_view number);

// One register kind a family and model accept, with its result (QV_CHECK_BIT or
// QV_CHECK_WORD).
struct AcceptedKind {
  std::string_view kind;
  int32_t result;
};

// The kinds ValidateAddress accepts for a family and model, in the order of the family's
// rule table; empty for a family outside 0..43 or a model the family refuses. What the
// editor offers for a link is taken from here, so it offers exactly what the check accepts.
std::vector<AcceptedKind> AcceptedKinds(int32_t family, int32_t model);

// The whole check of one address of link 1 or 2: `links` points at both records. A link
// outside 1..2 gives -1 without touching `links`; a null `links` gives -1.
int32_t CheckLinkAddress(const LinkSettings* links, int32_t link, const char* kind,
                         const char* number);

}  // namespace kv::address
