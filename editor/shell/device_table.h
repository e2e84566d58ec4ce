// The PLC device table: the devices (protocols) the editor offers for a link, with their
// default serial settings, link-program name, register kinds and default part addresses.
// It is read once at start-up from the data file "RQDevice.dll" in the program folder,
// which the build writes from the device list in editor/shell/devices/.
//
// Table file: one record per line, fields separated by ","; CR LF and LF both end a line.
// Fields in order: device number (exactly two digits), device kind (the last character of
// the field, a digit), name, second name, baud rate, data bits, parity, stop bits (each of
// these three the last character of its field), panel station, PLC station, link-program
// name, 15 register kinds ("0" for a free slot), address interval, then the default bit
// address (register kind, number, link) and the default word address (the same three). A
// text longer than its field keeps what fits; the rest of it is skipped, never carried into
// the next field. The end of the file ends the table; a record it cuts short ends it there.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// One device, 364 bytes; texts are GBK and zero-terminated inside their width.
struct DeviceRecord {
  int32_t number;             // 0: device number (the PLC family); -1 ends the table
  int32_t kind;               // 4: device kind (the model); (number, kind) name a device
  char name[20];              // 8
  char secondName[20];        // 28: protocol or model, shown as "name - secondName"
  char baudRate[10];          // 48: "1200" .. "115200"
  char dataBits;              // 58: '7' or '8'
  char parity;                // 59: 'N', 'E' or 'O'
  char stopBits;              // 60: '1' or '2'
  char panelStation[10];      // 61: default station of the panel
  char plcStation[10];        // 71: default station of the PLC
  char driverName[20];        // 81: link programs "Driver\<name>_1.bin" and "_2.bin"
  char registerKinds[15][10]; // 101: the link's register kinds; "0" is a free slot
  char addressInterval[10];   // 251: default address interval (list index)
  char bitRegister[20];       // 261: default bit address: register kind,
  char bitNumber[20];         // 281: number
  char bitLink[10];           // 301: and link ("2": the device of link 2, prefix "2/")
  char wordRegister[20];      // 311: default word address: register kind,
  char wordNumber[20];        // 331: number
  char wordLink[13];          // 351: and link
};
static_assert(sizeof(DeviceRecord) == 364);
static_assert(offsetof(DeviceRecord, registerKinds) == 101);
static_assert(offsetof(DeviceRecord, wordLink) == 351);

inline constexpr int kDeviceRecordCount = 100;
using DeviceTable = std::array<DeviceRecord, kDeviceRecordCount>;

// The program's device table: zero until LoadDeviceTable, read-only afterwards.
extern DeviceTable g_deviceTable;

// Reads the text of a table file into `table`: records from 0 until the end of the text,
// the record after the last complete one marked as the end (device number -1). False when
// a device number is not two digits or a device kind not a digit; `table` is then
// partly filled and must not be used.
bool ParseDeviceTable(std::string_view text, DeviceTable& table);

// Loads g_deviceTable from "RQDevice.dll" of the program folder, read where it is (nothing
// is written, so any number of editors may start at once, from a read-only program folder
// too). 1 on success, -1 when the file is missing, cannot be read or is malformed: the
// caller shows "[10014] 安装文件出错，请重新安装软件！" and ends the process.
int LoadDeviceTable();

// The first record of the device (number, kind), scanning up to the end record or record
// 99; null when the device is not in the table.
const DeviceRecord* FindDevice(const DeviceTable& table, int32_t number, int32_t kind);
// The end record a search stops at (all texts empty when the device is missing): the
// device's record, else the first end record, else a record of empty texts.
const DeviceRecord& DeviceOrEnd(const DeviceTable& table, int32_t number, int32_t kind);

// A zero-terminated field of a record as text.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// The register kinds the address entry offers for link 1 and link 2: 15 texts each, a
// free slot empty.
inline constexpr int kAddressTypeCount = 15;
using AddressTypeList = std::array<std::string, kAddressTypeCount>;
extern std::array<AddressTypeList, 2> g_addressTypeLists;

// Rewrites link 1's (link 2's) list from the device (number, kind) of g_deviceTable: its
// register kinds, "0" as an empty text; all 15 empty for a device not in the table.
void LoadLink1AddressTypes(int32_t number, int32_t kind);
void LoadLink2AddressTypes(int32_t number, int32_t kind);
// The same for any table and list.
void LoadAddressTypes(const DeviceTable& table, int32_t number, int32_t kind, AddressTypeList& list);

}  // namespace kv
