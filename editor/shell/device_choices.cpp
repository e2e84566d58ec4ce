// The device choices of the link pages and the new-project wizard.
#include "editor/shell/device_choices.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "common/gbk.h"
#include "platform/program_dir.h"

namespace kv {

// Answers the questions of the device choice by scanning the device table, each scan ending at the
// first record numbered -1. The name lists feed the selection, and the chosen maker and model
// numbers then lead to the serial defaults and the wiring picture. WiringPicturePath builds on
// DeviceMakerNames to get the folder name.
std::vector<std::string> DeviceMakerNames(const DeviceTable& table) {
  std::vector<std::string> names;
  for (const DeviceRecord& r : table) {
    if (r.number == -1) break;
    if (r.number < 0 || r.number >= kDeviceRecordCount) continue;
    // Growing to the record's number keeps position equal to number: makers 0 and 3 alone give
    // four items, with 1 and 2 empty.
    if (size_t(r.number) >= names.size()) names.resize(size_t(r.number) + 1);
    if (names[size_t(r.number)].empty()) names[size_t(r.number)] = std::string(FieldText(r.name));
  }
  return names;
}

std::vector<std::string> DeviceModelNames(const DeviceTable& table, int32_t maker) {
  std::vector<std::string> names;
  for (const DeviceRecord& r : table) {
    if (r.number == -1) break;
    if (r.number == maker && !FieldText(r.secondName).empty()) names.emplace_back(FieldText(r.secondName));
  }
  return names;
}

int32_t ParseDecimalDigits(std::string_view text) {
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    // Capping at every step keeps the 64-bit value from overflowing however long the text is;
    // "99999999999" gives 2147483647.
    value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return int32_t(value);
}

DeviceSerialDefaults ModelSerialDefaults(const DeviceTable& table, int32_t maker, int32_t model) {
  static constexpr std::string_view kBauds[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
  DeviceSerialDefaults d;
  for (const DeviceRecord& r : table) {
    if (r.number == -1) break;
    if (r.number != maker || r.kind != model) continue;
    d.found = true;
    // Position 3 is 9600. It is set again for every matching record, so an earlier record's rate
    // cannot survive into a later one with an unlisted rate.
    d.baudIndex = 3;
    for (size_t i = 0; i < std::size(kBauds); ++i)
      if (FieldText(r.baudRate) == kBauds[i]) d.baudIndex = int(i);
    d.dataBitsIndex = r.dataBits - '7';
    d.stopBitsIndex = r.stopBits - '1';
    d.parityIndex = r.parity == 'E' ? 1 : r.parity == 'O' ? 2 : 0;
    d.plcStation = ParseDecimalDigits(FieldText(r.plcStation));
    d.panelStation = ParseDecimalDigits(FieldText(r.panelStation));
    d.addressInterval = ParseDecimalDigits(FieldText(r.addressInterval));
  }
  return d;
}

std::string WiringPicturePath(const DeviceTable& table, int32_t maker, int32_t model) {
  const DeviceRecord* device = FindDevice(table, maker, model);
  if (device == nullptr) return {};
  const std::vector<std::string> makers = DeviceMakerNames(table);
  // The index is in range for a parsed table: FindDevice found a record with this number before
  // the end marker, so DeviceMakerNames has made room for it.
  const std::string own = ProgramPath("Diagram/" + gbk::ToUtf8(makers[size_t(maker)]) + "/" +
                                      gbk::ToUtf8(std::string(FieldText(device->driverName))) + ".bmp");
  // With an error code the file checks return false on failure instead of throwing.
  std::error_code error;
  if (std::filesystem::is_regular_file(own, error)) return own;
  const std::string fallback = ProgramPath("Diagram/unknow.bmp");
  return std::filesystem::is_regular_file(fallback, error) ? fallback : own;
}

}  // namespace kv
