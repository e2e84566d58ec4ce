// The PLC device table: parsing the table file and loading it at start-up, the device
// lookup and the register-kind lists of the two links.
#include "editor/shell/device_table.h"

#include <algorithm>
#include <cstring>

#include "common/file_io.h"
#include "common/gbk.h"
#include "editor/shell/debug_log.h"
#include "platform/program_dir.h"

namespace kv {

DeviceTable g_deviceTable{};
std::array<AddressTypeList, 2> g_addressTypeLists;

namespace {

// Reads the fields of the table text one after the other. A CR LF pair reads as one line
// feed, as a text-mode read gives it.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // The next field, up to "," (and for the last field of a record also up to a CR or LF).
  // False when the end of the text comes first; the last field of a record may also end
  // there once it holds a character.
  bool Next(bool last, std::string& field) {
    field.clear();
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') c = text_[pos_++];
      if (c == ',' || (last && (c == '\r' || c == '\n'))) return true;
      field += c;
    }
    return last && !field.empty();
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The length of the longest start of a text that fits `room` bytes without cutting a
// two-byte character.
size_t FittingLength(std::string_view text, size_t room) {
  size_t n = 0;
  while (n < text.size()) {
    const size_t width = gbk::IsLeadByte(uint8_t(text[n])) && n + 1 < text.size() ? 2 : 1;
    if (n + width > room) break;
    n += width;
  }
  return n;
}

char LastCharacter(const std::string& field) { return field.empty() ? '\0' : field.back(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one record. 1 complete, 0 cut short by the end of the text, -1 malformed.
int ReadRecord(FieldReader& in, DeviceRecord& r) {
  std::string f;
  if (!in.Next(false, f)) return 0;
  if (f.size() != 2 || !IsDigit(f[0]) || !IsDigit(f[1])) return -1;
  r.number = (f[0] - '0') * 10 + (f[1] - '0');
  if (!in.Next(false, f)) return 0;
  if (!IsDigit(LastCharacter(f))) return -1;
  r.kind = LastCharacter(f) - '0';
  // The other fields in file order: texts zero-terminated inside their width, and single
  // characters (width 0).
  struct Field {
    char* at;
    size_t width;
  };
  Field fields[31] = {{r.name, sizeof r.name},
                      {r.secondName, sizeof r.secondName},
                      {r.baudRate, sizeof r.baudRate},
                      {&r.dataBits, 0},
                      {&r.parity, 0},
                      {&r.stopBits, 0},
                      {r.panelStation, sizeof r.panelStation},
                      {r.plcStation, sizeof r.plcStation},
                      {r.driverName, sizeof r.driverName}};
  for (size_t k = 0; k < 15; ++k) fields[9 + k] = {r.registerKinds[k], sizeof r.registerKinds[k]};
  fields[24] = {r.addressInterval, sizeof r.addressInterval};
  fields[25] = {r.bitRegister, sizeof r.bitRegister};
  fields[26] = {r.bitNumber, sizeof r.bitNumber};
  fields[27] = {r.bitLink, sizeof r.bitLink};
  fields[28] = {r.wordRegister, sizeof r.wordRegister};
  fields[29] = {r.wordNumber, sizeof r.wordNumber};
  fields[30] = {r.wordLink, sizeof r.wordLink};
  constexpr size_t kFieldCount = 31;
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (!in.Next(i + 1 == kFieldCount, f)) return 0;
    if (fields[i].width == 0)
      *fields[i].at = LastCharacter(f);
    else
      std::memcpy(fields[i].at, f.data(), FittingLength(f, fields[i].width - 1));
  }
  return 1;
}

}  // namespace

bool ParseDeviceTable(std::string_view text, DeviceTable& table) {
  table = {};
  for (int j = 0; j < kDeviceRecordCount - 1; ++j) table[size_t(j)].number = -1;
  FieldReader in(text);
  for (DeviceRecord& r : table) {
    const int read = ReadRecord(in, r);
    if (read < 0) return false;
    if (read == 0) {
      // A record cut short is the end of the table and holds nothing of its own.
      r = {};
      r.number = -1;
      return true;
    }
  }
  return true;
}

// 100 lines of 33 short fields; a file beyond this is no device table.
constexpr size_t kDeviceFileLimit = size_t(1) << 20;

int LoadDeviceTable() {
  // Read in place: the table is plain text, and a copy in a shared folder of the program
  // folder would be taken from under one start by another started at the same moment (or
  // fail where the program folder is read-only).
  std::string text;
  if (!ReadWholeFile(ProgramPath("RQDevice.dll"), text, kDeviceFileLimit)) return -1;
  DeviceTable table;
  if (!ParseDeviceTable(text, table)) return -1;
  g_deviceTable = table;
  // A table that fills every record has no end marker; only such a load is logged.
  if (std::none_of(table.begin(), table.end(), [](const DeviceRecord& r) { return r.number == -1; }))
    WriteDebugLogText("Init Device success.");
  return 1;
}

const DeviceRecord* FindDevice(const DeviceTable& table, int32_t number, int32_t kind) {
  for (const DeviceRecord& r : table) {
    if (r.number == -1) return nullptr;
    if (r.number == number && r.kind == kind) return &r;
  }
  return nullptr;
}

const DeviceRecord& DeviceOrEnd(const DeviceTable& table, int32_t number, int32_t kind) {
  static const DeviceRecord kEmpty = [] {
    DeviceRecord r{};
    r.number = -1;
    return r;
  }();
  for (const DeviceRecord& r : table) {
    if (r.number == -1 || (r.number == number && r.kind == kind)) return r;
  }
  return kEmpty;
}

void LoadAddressTypes(const DeviceTable& table, int32_t number, int32_t kind, AddressTypeList& list) {
  const DeviceRecord* device = FindDevice(table, number, kind);
  for (int k = 0; k < kAddressTypeCount; ++k) {
    const std::string_view name = device ? FieldText(device->registerKinds[k]) : "";
    list[size_t(k)] = name == "0" ? "" : std::string(name);
  }
}

void LoadLink1AddressTypes(int32_t number, int32_t kind) {
  LoadAddressTypes(g_deviceTable, number, kind, g_addressTypeLists[0]);
}

void LoadLink2AddressTypes(int32_t number, int32_t kind) {
  LoadAddressTypes(g_deviceTable, number, kind, g_addressTypeLists[1]);
}

}  // namespace kv
