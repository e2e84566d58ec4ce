// What the new-project wizard takes from the device table and gives the two links: the
// makers and models it lists, the serial defaults of a device and the records of link 1
// and link 2. Device texts are GBK, as the table holds them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/shell/device_table.h"
#include "project/tables.h"

namespace kv::project {

// The link name the record holds at most, in GBK bytes.
inline constexpr size_t kLinkNameBytes = 20;

// The makers of the table up to its end record, one entry per maker number from 0 to the
// highest (a number no record has gives an empty name).
std::vector<std::string> DeviceMakerNames(const DeviceTable& table);

// The models of a maker in table order, with their model numbers; a record without a
// model name is not listed.
struct DeviceModelItem {
  int32_t model = 0;
  std::string name;
};
std::vector<DeviceModelItem> DeviceModelNames(const DeviceTable& table, int32_t maker);

// The serial defaults of device (maker, model) as list indexes: baud 0..7 for "1200" to
// "115200" (3, "9600", for any other text), data bits 0 for 7 and 1 for 8, parity 0 'N',
// 1 'E', 2 'O', stop bits 0 for 1 and 1 for 2, and the PLC station (-1 when its text has
// a character that is no digit). The last record of the device counts; none without one.
struct SerialDefaults {
  int32_t baudRate = 3;
  int32_t dataBits = 0;
  int32_t parity = 1;
  int32_t stopBits = 0;
  int32_t plcStation = 0;
  int32_t panelStation = 0;  // as the PLC station; the wizard's links leave it 0
};
std::optional<SerialDefaults> TakeSerialDefaults(const DeviceTable& table, int32_t maker, int32_t model);

// Link 1 of a new project on the device and port chosen (the serial values the device's,
// or link 2's for a device without a record), and link 2 ("COM2连接", 9600 7 E 1).
struct LinkChoice {
  std::string name;  // GBK
  int32_t connectionKind = 0;
  int32_t maker = 0;
  int32_t model = 0;
  int32_t port = 0;
  int32_t addressInterval = 6;
};
LinkSettings NewLink1(const DeviceTable& table, const LinkChoice& choice);
LinkSettings NewLink2();

// The wiring picture of a device: "Diagram/<maker>/<picture>.bmp" of the program folder,
// else "Diagram/unknow.bmp"; empty when neither file is there. A maker or picture name
// that is no plain file name (empty, ".", "..", a '/' or '\') gives unknow.bmp. Names are
// GBK, as the device table holds them.
std::string WiringPicturePath(const std::string& maker, const std::string& picture);
// A name the file system takes as one plain file name (not empty, ".", "..", no '/', '\\'
// or NUL).
bool IsPlainFileName(std::string_view name);

// The default address interval of a device (its list index 0..10), 0 for a device
// without a record or with another text.
int32_t DefaultAddressInterval(const DeviceTable& table, int32_t maker, int32_t model);

}  // namespace kv::project
