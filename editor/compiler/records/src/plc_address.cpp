// PLC addresses in the panel's form.
#include "records/plc_address.h"

#include "common/byte_order.h"
#include "common/gbk.h"
#include "records/decimal_text.h"

namespace kv::compiler {
namespace {

// Converts the kind and number texts of an address into the register letter and number the panel
// takes. Link 0 knows three fixed internal kinds, links 1 and 2 go through the converters with
// that link's PLC family and model, and other links give an empty name and number 0 without an
// error. The conversions return an empty string on success and the reason otherwise, and Pack
// joins them into six bytes.
bool IsInternalKind(std::string_view kind) { return kind == "LB" || kind == "LW" || kind == "RWI"; }

std::string Failure(const LibraryReport& report) {
  return report.detail.empty() ? report.message : report.message + " (" + report.detail + ")";
}

}  // namespace

std::string AddressEncoder::ConvertRegisterName(std::string_view kindText, int32_t link, std::string* name) {
  name->clear();
  if (link == 0) {
    if (kindText == "LB") *name = "B";
    if (kindText == "LW") *name = "W";
    if (kindText == "RWI") *name = "Z";
    return {};
  }
  if (link != 1 && link != 2) return {};
  // Link 1 takes entry 0 and link 2 entry 1, so the settings must be present whenever such a link
  // occurs.
  const LinkSettings& settings = links_[link - 1];
  // The converter takes a C string, and a string_view need not end in 0, hence the copy.
  const std::string kind(kindText);
  RegisterNameConversion conversion =
      converters_.ConvertRegisterName(kind.c_str(), settings.plcFamily, settings.plcModel);
  if (conversion.report.Failed()) return Failure(conversion.report);
  // An empty kind is an address nobody set; a kind the family has no name for would reach
  // the panel as letter 0 and address nothing.
  if (conversion.name.empty() && !kind.empty())
    return "寄存器类型\"" + gbk::ToUtf8(kind) + "\"在PLC类型" + std::to_string(settings.plcFamily) +
           "中没有寄存器字母";
  *name = std::move(conversion.name);
  return {};
}

std::string AddressEncoder::ConvertAddressNumber(std::string_view numberText, int32_t link,
                                                 std::string_view kindText, int32_t* number) {
  *number = 0;
  if (link == 0) {
    // For an unknown internal kind the number text is not even read, so it cannot fail.
    if (!IsInternalKind(kindText)) return {};
    std::optional<int32_t> value = DecimalValue(numberText);
    if (!value) return "地址编号" + OutOfRangeMessage(numberText);
    *number = *value;
    return {};
  }
  if (link != 1 && link != 2) return {};
  const LinkSettings& settings = links_[link - 1];
  const std::string numberCopy(numberText), kind(kindText);
  AddressConversion conversion =
      converters_.ConvertAddress(numberCopy.c_str(), settings.plcFamily, settings.plcModel, kind.c_str());
  if (conversion.report.Failed()) return Failure(conversion.report);
  *number = conversion.value;
  return {};
}

std::string AddressEncoder::Pack(int32_t link, int32_t station, std::string_view kindText,
                                 std::string_view numberText, PackedAddress* out) {
  *out = {uint8_t(link), uint8_t(station), 0, 0, 0, 0};
  std::string name;
  std::string why = ConvertRegisterName(kindText, link, &name);
  // On this return the letter and number bytes are still 0.
  if (!why.empty()) return why;
  (*out)[2] = name.empty() ? 0 : uint8_t(name[0]);
  int32_t number = 0;
  why = ConvertAddressNumber(numberText, link, kindText, &number);
  // Written even after a failed conversion, as number 0; 70000 becomes the bytes 1, 17, 112.
  WriteBe24(&(*out)[3], uint32_t(number));
  return why;
}

}  // namespace kv::compiler
