// The editor's side of the address helper libraries: each call loads the library from the
// program folder by name, binds its export, calls it and unloads it again; a compile keeps
// its two converter libraries loaded through one AddressConverters. A library or export
// that is missing is reported with the numbered message the user sees and the library's
// own error text naming the file or export; the action is abandoned.
#pragma once
#include <cstdint>
#include <string>

#include "address/address_api.h"
#include "platform/dynamic_module.h"

namespace kv {

// What went wrong when a library could not be used: `message` is the numbered text for
// the user, `detail` names the file or the export. Both empty when all went well.
struct LibraryReport {
  std::string message;
  std::string detail;
  bool Failed() const { return !message.empty(); }
};

// The check of one address could not be made: the address counts as refused.
inline constexpr int32_t kAddressNotChecked = -3;

struct AddressCheck {
  int32_t result = kAddressNotChecked;  // QvCheckResult, or kAddressNotChecked
  LibraryReport report;
  // Bit (0) and word (1) addresses are accepted; anything else, a failed check included,
  // is refused.
  bool Accepted() const { return result == QV_CHECK_BIT || result == QV_CHECK_WORD; }
};

// Checks a register kind and number for link 0 (the panel's internal registers "LW",
// "RWI", "LB") or for link 1 or 2 through Valdrex with the settings of both links. Without
// Valdrex or its export the result is kAddressNotChecked: the address is refused. Shows
// nothing: the report says what was missing.
AddressCheck ClassifyAddress(const LinkSettings* links, int32_t link, const char* kind,
                             const char* number);

// The same for many checks in a row (every split of one typed address): Valdrex is loaded
// at the first check of link 1 or 2 and kept until the checker goes away. When it could
// not be loaded, every later check reports that again without trying anew.
class AddressChecker {
 public:
  // `links` points at both link records, link 1 first; it must outlive the checker.
  explicit AddressChecker(const LinkSettings* links) : links_(links) {}
  AddressCheck Check(int32_t link, const char* kind, const char* number);

 private:
  const LinkSettings* links_;
  bool loaded_ = false;
  DynamicModule valdrex_;
  QvCheckFn check_ = nullptr;
  LibraryReport failure_;
};

struct AddressConversion {
  int32_t value = 0;
  // A missing Corvane or export, or the conversion's own complaint about a kind it cannot
  // read ("Error: ..."); the value is 0 then.
  LibraryReport report;
};

// The register number of an address through Corvane.
AddressConversion ConvertAddress(const char* number, int32_t family, int32_t model,
                                 const char* kind);

struct RegisterNameConversion {
  // The panel's register name of the kind (its first character is the register letter);
  // empty when the family has none for the kind or the library could not be used.
  std::string name;
  LibraryReport report;  // RQComReg or its export missing
};

// Corvane's and RQComReg's conversions for a run of many addresses (one compile): each
// library is loaded on first use and kept until the object goes. A library or export that
// could not be bound is not tried again: every later call answers with the same report.
class AddressConverters {
 public:
  // The register number of an address, as ConvertAddress.
  AddressConversion ConvertAddress(const char* number, int32_t family, int32_t model,
                                   const char* kind);
  // The panel's register name of a kind under a PLC family and model.
  RegisterNameConversion ConvertRegisterName(const char* kind, int32_t family, int32_t model);

 private:
  DynamicModule corvane_, rqcomreg_;
  QvConvcomExFn convcom_ = nullptr;
  QvConvregFn convreg_ = nullptr;
  LibraryReport corvaneReport_, rqcomregReport_;
  bool corvaneTried_ = false, rqcomregTried_ = false;
};

// Fills column 0 of a digital alarm area grid, one address per row, through Brisolt.
LibraryReport ListDigitalAlarmAddresses(const QvGridWriter& grid, const LinkSettings* links,
                                        const QvAddressTable& slots, int32_t rowCount,
                                        int32_t slotIndex);

// Fills every fourth row of an analog alarm zone grid through Glimmex; `dataTypes` holds
// one numeric type code per grid row (rowCount entries).
LibraryReport ListAnalogAlarmAddresses(const QvGridWriter& grid, const LinkSettings* links,
                                       const QvAddressTable& slots, const int32_t* dataTypes,
                                       int32_t rowCount, int32_t slotIndex);

}  // namespace kv
