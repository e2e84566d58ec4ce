// Loading of the address helper libraries for one call each, with their numbered
// "missing file" messages.
#include "editor/shell/address_libs.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "address/convert.h"

namespace kv {
namespace {

// The texts differ only in the number and in the exclamation mark: half-width when the
// library is missing, full-width when its export is.
std::string MissingLibrary(int code) { return "[" + std::to_string(code) + "] 缺少文件，请重新安装软件!"; }
std::string MissingExport(int code) { return "[" + std::to_string(code) + "] 缺少文件，请重新安装软件！"; }

// Loads `library` into `module` and binds its export; null with `report` filled when
// either is missing.
template <typename Fn>
Fn BindTo(DynamicModule& module, const char* library, const char* exportName,
          std::string libraryMessage, std::string exportMessage, LibraryReport& report) {
  // Load and Function put the technical cause into report.detail, and the message for the user is
  // added here. An empty message therefore means that the export was bound.
  if (!module.Load(library, &report.detail)) {
    report.message = std::move(libraryMessage);
    return nullptr;
  }
  // The pointer is usable only while `module` stays loaded, so the module belongs to the caller
  // and must live as long as the function is called.
  Fn function = module.template Function<Fn>(exportName, &report.detail);
  if (!function) report.message = std::move(exportMessage);
  return function;
}

// One library bound for one call; unloaded when it goes out of scope.
template <typename Fn>
struct Bound {
  DynamicModule module;
  Fn function = nullptr;
};

template <typename Fn>
Bound<Fn> Bind(const char* library, const char* exportName, int libraryCode, int exportCode,
               LibraryReport& report) {
  // The module travels back together with the pointer. A caller has to keep the whole Bound, or
  // move its module elsewhere, until the call is done.
  Bound<Fn> bound;
  bound.function = BindTo<Fn>(bound.module, library, exportName, MissingLibrary(libraryCode),
                              MissingExport(exportCode), report);
  return bound;
}

// A null number or kind is passed on as empty text. Only QV_CONVERT_UNKNOWN_KIND produces a
// message; after any other result the report stays empty.
AddressConversion CallConvcom(QvConvcomExFn convert, const char* number, int32_t family,
                              int32_t model, const char* kind) {
  AddressConversion conversion;
  const char* n = number ? number : "";
  const char* k = kind ? kind : "";
  if (convert(n, family, model, k, &conversion.value) == QV_CONVERT_UNKNOWN_KIND)
    conversion.report.message = address::UnknownKindMessage(k, n, family, model);
  return conversion;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  // The cast is needed because isdigit is undefined for negative values, which a plain char can
  // have for bytes above 127.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The panel's internal registers: "LW" and "RWI" words, "LB" bits, decimal numbers.
int32_t CheckInternalAddress(std::string_view kind, std::string_view number) {
  // The kind is tested before the number: "LB" with "12" is a bit, "LW" with "12A" a bad number,
  // and an unknown kind is refused whatever its number.
  if (kind != "LW" && kind != "RWI" && kind != "LB") return QV_CHECK_REFUSED;
  if (!AllDigits(number)) return QV_CHECK_BAD_NUMBER;
  return kind == "LB" ? QV_CHECK_BIT : QV_CHECK_WORD;
}

}  // namespace

// Link 0 is answered here without any library. Other links need Valdrex.dll, which is loaded at
// the first such call and then kept by the checker.
AddressCheck AddressChecker::Check(int32_t link, const char* kind, const char* number) {
  AddressCheck check;
  if (link == 0) {
    check.result = CheckInternalAddress(kind ? kind : "", number ? number : "");
    return check;
  }
  if (!loaded_) {
    // The flag is set before the attempt, so a failed load is not repeated; later calls return the
    // same stored failure_.
    loaded_ = true;
    auto valdrex = Bind<QvCheckFn>("Valdrex.dll", "qv_check", 10007, 10007, failure_);
    // The module moves into the member so that the library is still loaded after the local
    // `valdrex` is gone; otherwise check_ would point into an unloaded library.
    valdrex_ = std::move(valdrex.module);
    check_ = valdrex.function;
  }
  if (!check_) {  // fail closed: not checked is not valid
    check.report = failure_;
    return check;
  }
  check.result = check_(links_, link, kind ? kind : "", number ? number : "");
  return check;
}

// The checker lives for this one call, so a nonzero link loads the library each time. Keep an
// AddressChecker for a series of checks.
AddressCheck ClassifyAddress(const LinkSettings* links, int32_t link, const char* kind,
                             const char* number) {
  return AddressChecker(links).Check(link, kind, number);
}

AddressConversion ConvertAddress(const char* number, int32_t family, int32_t model,
                                 const char* kind) {
  AddressConversion conversion;
  // `corvane` must stay in scope until CallConvcom has returned, since leaving it unloads the
  // library. When binding fails, the report is already filled and is returned as it is.
  auto corvane = Bind<QvConvcomExFn>("Corvane.dll", "qv_convcom_ex", 10002, 10003, conversion.report);
  if (!corvane.function) return conversion;
  return CallConvcom(corvane.function, number, family, model, kind);
}

AddressConversion AddressConverters::ConvertAddress(const char* number, int32_t family,
                                                    int32_t model, const char* kind) {
  // Unlike the free function, this keeps the library for later calls. One attempt is made, and a
  // failure is answered from corvaneReport_ from then on.
  if (!corvaneTried_) {
    corvaneTried_ = true;
    convcom_ = BindTo<QvConvcomExFn>(corvane_, "Corvane.dll", "qv_convcom_ex", MissingLibrary(10002),
                                     MissingExport(10003), corvaneReport_);
  }
  if (!convcom_) return {0, corvaneReport_};
  return CallConvcom(convcom_, number, family, model, kind);
}

RegisterNameConversion AddressConverters::ConvertRegisterName(const char* kind, int32_t family,
                                                              int32_t model) {
  // This library has its own flag and report, so a failure of one converter leaves the other
  // usable.
  if (!rqcomregTried_) {
    rqcomregTried_ = true;
    // Both texts end in the half-width mark here.
    convreg_ = BindTo<QvConvregFn>(rqcomreg_, "RQComReg.dll", "qv_convreg", MissingLibrary(10001),
                                   MissingLibrary(10001), rqcomregReport_);
  }
  if (!convreg_) return {"", rqcomregReport_};
  const char* name = convreg_(kind ? kind : "", family, model);
  // A null name becomes an empty one with an empty report, so the report speaks only of loading.
  return {name ? name : "", {}};
}

LibraryReport ListDigitalAlarmAddresses(const QvGridWriter& grid, const LinkSettings* links,
                                        const QvAddressTable& slots, int32_t rowCount,
                                        int32_t slotIndex) {
  LibraryReport report;
  // Number 10004 stands for the missing library and 10003 for the missing export. An empty report
  // message means that the library was called; its module is unloaded on return.
  auto brisolt = Bind<QvSettextFn>("Brisolt.dll", "qv_settext", 10004, 10003, report);
  if (brisolt.function) brisolt.function(&grid, links, &slots, rowCount, slotIndex);
  return report;
}

LibraryReport ListAnalogAlarmAddresses(const QvGridWriter& grid, const LinkSettings* links,
                                       const QvAddressTable& slots, const int32_t* dataTypes,
                                       int32_t rowCount, int32_t slotIndex) {
  LibraryReport report;
  // Both cases carry number 10003 here, so only the closing exclamation mark and the detail tell a
  // missing library from a missing export.
  auto glimmex = Bind<QvSettextExFn>("Glimmex.dll", "qv_settext_ex", 10003, 10003, report);
  if (glimmex.function) glimmex.function(&grid, links, &slots, dataTypes, rowCount, slotIndex);
  return report;
}

}  // namespace kv
