// The device choices and link records of a new project.
#include "project/new_project.h"

#include <filesystem>
#include <string_view>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"

namespace kv::project {

namespace {

// The records before the end record.
template <class F>
void ForEachDevice(const DeviceTable& table, F&& visit) {
  // The table is ended by a record with number -1, and whatever follows it is not visited.
  for (const DeviceRecord& r : table) {
    if (r.number == -1) break;
    visit(r);
  }
}

// Decimal digits only, at most 9 of them; -1 otherwise, 0 for an empty text.
int32_t DecimalOf(std::string_view text) {
  // Nine digits reach 999999999 at most, which fits an int32_t, so the sum below cannot overflow.
  if (text.size() > 9) return -1;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The serial values and the communication time of a new link.
void TakeSerial(LinkSettings& link, const SerialDefaults& d) {
  // The panel station of the defaults is not taken over, and the communication time is fixed at 20
  // for both links.
  link.baudRate = d.baudRate;
  link.dataBits = d.dataBits;
  link.parity = d.parity;
  link.stopBits = d.stopBits;
  link.plcStation = d.plcStation;
  link.commTimeMs = 20;
}

}  // namespace

// The index in the result is the maker's number. Numbers 0 and 3 alone give four names, with 1 and
// 2 empty. Where several records share a number, the last one's name stays.
std::vector<std::string> DeviceMakerNames(const DeviceTable& table) {
  std::vector<std::string> names;
  ForEachDevice(table, [&](const DeviceRecord& r) {
    // The upper bound also limits how far a record's number can make the list grow.
    if (r.number < 0 || r.number >= kDeviceRecordCount) return;
    if (size_t(r.number) >= names.size()) names.resize(size_t(r.number) + 1);
    names[size_t(r.number)] = std::string(FieldText(r.name));
  });
  return names;
}

std::vector<DeviceModelItem> DeviceModelNames(const DeviceTable& table, int32_t maker) {
  std::vector<DeviceModelItem> models;
  ForEachDevice(table, [&](const DeviceRecord& r) {
    // The kind stored with each name is what TakeSerialDefaults later compares with its model
    // argument.
    if (r.number == maker && !FieldText(r.secondName).empty())
      models.push_back({r.kind, std::string(FieldText(r.secondName))});
  });
  return models;
}

// Settings are returned as list indexes, not as values. Nothing is returned when no record
// matches, and the last match wins when several do.
std::optional<SerialDefaults> TakeSerialDefaults(const DeviceTable& table, int32_t maker, int32_t model) {
  static constexpr std::string_view kBauds[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
  std::optional<SerialDefaults> found;
  ForEachDevice(table, [&](const DeviceRecord& r) {
    if (r.number != maker || r.kind != model) return;
    SerialDefaults d;
    const std::string_view baud = FieldText(r.baudRate);
    for (int32_t i = 0; i < 8; ++i)
      if (baud == kBauds[i]) d.baudRate = i;
    d.dataBits = r.dataBits == '8' ? 1 : 0;
    d.stopBits = r.stopBits == '2' ? 1 : 0;
    // E gives 1, O gives 2 and anything else 0.
    d.parity = r.parity == 'E' ? 1 : r.parity == 'O' ? 2 : 0;
    d.plcStation = DecimalOf(FieldText(r.plcStation));
    d.panelStation = DecimalOf(FieldText(r.panelStation));
    found = d;
  });
  return found;
}

LinkSettings NewLink1(const DeviceTable& table, const LinkChoice& choice) {
  LinkSettings link;
  link.linkNumber = "1";
  link.linkName = choice.name;
  link.connectionKind = choice.connectionKind;
  link.deviceMaker = choice.maker;
  link.deviceModel = choice.model;
  link.port = choice.port;
  link.addressInterval = choice.addressInterval;
  // A choice without a record in the table still gets a complete link, with the initial values of
  // SerialDefaults.
  TakeSerial(link, TakeSerialDefaults(table, choice.maker, choice.model).value_or(SerialDefaults{}));
  return link;
}

// No device is chosen for the second link, so there is no table to ask and the initial serial
// values apply.
LinkSettings NewLink2() {
  LinkSettings link;
  link.linkNumber = "2";
  link.linkName = "COM2\xC1\xAC\xBD\xD3";  // "COM2连接" in GBK
  link.addressInterval = 6;
  TakeSerial(link, SerialDefaults{});
  return link;
}

int32_t DefaultAddressInterval(const DeviceTable& table, int32_t maker, int32_t model) {
  const DeviceRecord* r = FindDevice(table, maker, model);
  const int32_t interval = r != nullptr ? DecimalOf(FieldText(r->addressInterval)) : 0;
  // A missing device, a text that is not a number and a value above 10 all end as 0; "12" gives 0,
  // "6" gives 6.
  return interval >= 0 && interval <= 10 ? interval : 0;
}

// The name must be a single path component. A separator or a dot name would lead the path in
// WiringPicturePath out of its folder.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string WiringPicturePath(const std::string& maker, const std::string& picture) {
  // Maker and picture come in as GBK; the checks and the path work on the UTF-8 form.
  const std::string makerName = gbk::ToUtf8(maker), pictureName = gbk::ToUtf8(picture);
  const std::filesystem::path diagram = std::filesystem::path(GetAppDirectory()) / "Diagram";
  // With an error code the file tests do not throw, and a failed test counts as a missing file.
  std::error_code ec;
  if (IsPlainFileName(makerName) && IsPlainFileName(pictureName)) {
    const std::filesystem::path own = diagram / makerName / (pictureName + ".bmp");
    if (std::filesystem::is_regular_file(own, ec)) return own.string();
  }
  const std::filesystem::path unknown = diagram / "unknow.bmp";
  // The result is empty when the substitute picture is missing too.
  return std::filesystem::is_regular_file(unknown, ec) ? unknown.string() : std::string();
}

}  // namespace kv::project
