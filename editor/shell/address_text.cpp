// PLC address text: entry check, kind check, display form and the address slots.
#include "editor/shell/address_text.h"

#include <algorithm>
#include <map>
#include <string>

#include "address/check.h"
#include "address/notations.h"
#include "common/gbk.h"
#include "editor/shell/address_libs.h"
#include "editor/shell/entry_field.h"
#include "editor/shell/shell_message.h"

namespace kv {

std::array<AddressSlot, kAddressSlotCount> g_addressSlots;
int g_addressDigitPos = 0;

namespace {

// Internal registers get station 100.
constexpr int32_t kInternalStation = 100;

const LinkSettings* LinksOrNone(const LinkSettings* links) {
  static const LinkSettings kNone[kLinkCount] = {};
  return links ? links : kNone;
}

// Register kinds whose spelling is not all upper case ("4x", "DBBit", "Data4017x"), keyed
// by the three ways such a kind is typed: as it is spelled, all in lower case and all in
// upper case ("Data", "data", "DATA"). Every such kind any family accepts is here; a name in
// any other mix of cases is not a kind.
const std::map<std::string, std::string>& MixedCaseKinds() {
  static const std::map<std::string, std::string> kinds = [] {
    std::map<std::string, std::string> m;
    for (int32_t family = 0; family < kPlcFamilyCount; ++family)
      for (int32_t model = 0; model < 16; ++model)
        for (const address::AcceptedKind& k : address::AcceptedKinds(family, model)) {
          const std::string spelled(k.kind);
          if (gbk::UpperAscii(spelled) == spelled) continue;
          for (const std::string& typed : {spelled, gbk::LowerAscii(spelled), gbk::UpperAscii(spelled)})
            m.emplace(typed, spelled);
        }
    return m;
  }();
  return kinds;
}

// The value of a text of decimal digits, when it fits a station number.
bool StationValue(std::string_view digits, int32_t& station) {
  if (!address::IsDecimalText(digits)) return false;
  const uint64_t v = address::DigitsValue(digits);
  if (v > uint64_t(INT32_MAX)) return false;
  station = int32_t(v);
  return true;
}

// ":" characters of a text; one in the first position counts as two (the station is
// missing).
int ColonCount(std::string_view text) {
  int n = int(std::count(text.begin(), text.end(), ':'));
  return !text.empty() && text[0] == ':' ? n + 1 : n;
}

// One entry check: the kind checks of all its splits share one loading of Valdrex, whose
// absence is reported once.
class EntryCheck {
 public:
  explicit EntryCheck(const LinkSettings* links) : checker_(links) {}
  int32_t Kind(int32_t link, const std::string& regName, const std::string& number) {
    AddressCheck check = checker_.Check(link, regName.c_str(), number.c_str());
    if (check.report.Failed() && !reported_) {
      reported_ = true;
      ShowShellMessage(check.report.message, mb::kIconExclamation);
    }
    return check.result;
  }

 private:
  AddressChecker checker_;
  bool reported_ = false;
};

}  // namespace

int32_t CheckAddressKind(int32_t link, std::string_view regName, std::string_view number,
                         const LinkSettings* links) {
  return EntryCheck(LinksOrNone(links)).Kind(link, std::string(regName), std::string(number));
}

bool CheckAddressEntry(std::string_view text, int slot, int32_t expectedKind, EntryField* field,
                       std::string_view label, const LinkSettings* links) {
  if (text.empty()) {
    ShowShellMessage(LabelledMessage(label, "地址不能为空"));
    if (field) {
      field->Focus();
      field->Select(-1, 0);
    }
    return false;
  }
  if (slot < 0 || slot >= kAddressSlotCount) {
    ShowAddressError(label, field);
    return false;
  }
  links = LinksOrNone(links);
  EntryCheck check(links);
  const std::string typed(text);
  auto refuse = [&] {
    ShowAddressError(label, field);
    return false;
  };
  auto accept = [&](int32_t link, int32_t station, const std::string& regName,
                    const std::string& number) {
    StoreAddressSlot(typed, slot, link, station, "1", regName, number);
    return true;
  };
  // Link prefixes: a "/" in the first position counts as two.
  const size_t slashes = std::count(text.begin(), text.end(), '/') + (text[0] == '/' ? 1 : 0);
  if (slashes >= 2) return refuse();

  int32_t station = links[0].plcStation;
  if (slashes == 0) {
    // Internal registers first, with two- and three-letter names.
    for (size_t n : {2, 3}) {
      const std::string regName = NormalizeRegisterName(text.substr(0, n));
      const std::string number(text.substr(std::min(n, text.size())));
      if (check.Kind(0, regName, number) == expectedKind)
        return accept(0, kInternalStation, regName, number);
    }
    std::string_view rest = text;
    if (links[0].addressMode == 1) {
      if (ColonCount(text) != 1) return refuse();
      const size_t colon = text.find(':');
      if (!StationValue(text.substr(0, colon), station)) return refuse();
      rest = text.substr(colon + 1);
    }
    if (rest.empty()) return refuse();
    // Link 1: the name as typed, tried from one character up.
    for (size_t i = 1; i <= rest.size(); ++i) {
      const std::string regName(rest.substr(0, i));
      const std::string number(rest.substr(i));
      if (check.Kind(1, regName, number) == expectedKind) return accept(1, station, regName, number);
    }
    return refuse();
  }

  // One link digit, "/", then the address on that link.
  const size_t slash = text.find('/');
  if (slash != 1 || text[0] < '0' || text[0] > '2') return refuse();
  const int32_t link = text[0] - '0';
  const int32_t mode = link == 0 ? 0 : links[link - 1].addressMode;
  station = links[link == 2 ? 1 : 0].plcStation;
  std::string_view rest = text.substr(2);
  if (mode == 1) {
    if (ColonCount(text) != 1) return refuse();
    const size_t colon = text.find(':');
    if (colon < 2 || !StationValue(text.substr(2, colon - 2), station)) return refuse();
    rest = text.substr(colon + 1);
  }
  if (rest.empty()) return refuse();
  for (size_t i = 1; i <= rest.size(); ++i) {
    const std::string regName = NormalizeRegisterName(rest.substr(0, i));
    const std::string number(rest.substr(i));
    if (check.Kind(link, regName, number) == expectedKind)
      return accept(link, station, regName, number);
  }
  return refuse();
}

std::string FormatAddressText(int32_t link, int32_t station, int32_t plcNo,
                              std::string_view regName, std::string_view number,
                              const LinkSettings* links) {
  if (regName.empty()) return "";
  if (link == 0 && station == 0 && plcNo == 0 && regName == "0" && number == "0") return "";
  links = LinksOrNone(links);
  const std::string address = std::string(regName) + std::string(number);
  if (link == 0) return address;
  if (link != 1 && link != 2) return "";
  const int32_t mode = links[link - 1].addressMode;
  if (mode != 0 && mode != 1) return "";
  const std::string prefix = link == 2 ? "2/" : "";
  return mode == 0 ? prefix + address : prefix + std::to_string(station) + ":" + address;
}

void ClearAddressSlot(int slot) {
  if (slot < 0 || slot >= kAddressSlotCount) return;
  AddressSlot& s = g_addressSlots[size_t(slot)];
  s.link = s.plcNo = s.station = 0;
  s.number.clear();
  s.regName.clear();
}

void StoreAddressSlot(std::string_view text, int slot, int32_t link, int32_t station,
                      std::string_view plcNo, std::string_view regName, std::string_view number) {
  if (slot < 0 || slot >= kAddressSlotCount) return;
  AddressSlot& s = g_addressSlots[size_t(slot)];
  s.text = text;
  s.link = link;
  s.station = station;
  s.plcNo = address::ReadDecimal(plcNo);
  s.regName = regName;
  s.number = number;
}

void ShowAddressError(std::string_view label, EntryField* field) {
  ShowShellMessage(LabelledMessage(label, "输入有误，请重新输入!"));
  if (field) {
    field->Focus();
    field->Select(-1, 0);
  }
}

std::string NormalizeRegisterName(std::string_view name) {
  const auto fixed = MixedCaseKinds().find(std::string(name));
  return fixed == MixedCaseKinds().end() ? gbk::UpperAscii(name) : fixed->second;
}

int32_t GetAddressNumber(std::string_view text) {
  const size_t pos = text.find_first_of("0123456789");
  if (pos == std::string_view::npos) return 0;
  g_addressDigitPos = int(pos);
  return address::ReadDecimal(text.substr(pos));
}

}  // namespace kv
