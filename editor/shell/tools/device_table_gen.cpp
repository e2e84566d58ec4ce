// Writes the PLC device table file "RQDevice.dll" from the device list (devices/devices.txt):
//   device_table_gen <device list> <table file>
// Each line of the list names a PLC family and model, the device's name, second name and
// link-program name. Everything else of a record comes from the address check and the
// register-letter table, so the editor offers the register kinds the check accepts and the
// panel can address: the family's and model's kinds that have a register letter, in the
// order of its rule table. The default bit and word addresses, on link 1, are the first
// bit and the first word kind that a part can both read and write (an input of the PLC
// only when the class has nothing else) with the smallest number the check takes. Serial
// defaults are 9600 baud, 8 data bits, no parity, 1 stop bit. Texts are written in GBK.
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "address/check.h"
#include "address/register_letters.h"
#include "common/file_io.h"
#include "common/gbk.h"

namespace {

constexpr size_t kRegisterKinds = 15;

// A line of the device list, and the line number for messages.
struct Device {
  int line = 0;
  int family = 0, model = 0;
  std::string name, secondName, driver;
};

bool Fail(const std::string& text) {
  std::fprintf(stderr, "device_table_gen: %s\n", text.c_str());
  return false;
}

// The text of a record field in GBK, which must fit `width` bytes with its terminator and
// may not hold the field separator or a line end.
bool Gbk(const std::string& utf8, size_t width, const Device& d, std::string& out) {
  out = kv::gbk::FromUtf8(utf8);
  if (out.size() >= width || out.find_first_of(",\r\n") != std::string::npos ||
      kv::gbk::ToUtf8(out) != utf8)
    return Fail("line " + std::to_string(d.line) + ": \"" + utf8 + "\" does not fit its field");
  return true;
}

// The kinds of a device that the panel can address: those with a register letter.
std::vector<kv::address::AcceptedKind> OfferedKinds(const Device& d) {
  std::vector<kv::address::AcceptedKind> kinds;
  for (const kv::address::AcceptedKind& k : kv::address::AcceptedKinds(d.family, d.model))
    if (kv::address::FindRegisterLetter(d.family, d.model, k.kind)) kinds.push_back(k);
  return kinds;
}

// Kinds that name inputs of the PLC, which a master reads but cannot write: Modbus discrete
// inputs and input registers, the input relays and input words of the other families.
bool IsInputKind(std::string_view kind) {
  for (std::string_view input : {"1x", "3x", "3x_Bit", "3x_D", "X", "I", "IX", "IW", "AI", "INPUT"})
    if (kind == input) return true;
  return false;
}

// Register kind and number of a default address: the first offered kind of the wanted
// result that is not an input (the first input when there is no other kind), and the first
// number in the notation the check takes for it; empty when there is none.
bool DefaultAddress(const Device& d, int32_t result, std::string& kind, std::string& number) {
  kind.clear();
  number.clear();
  const std::vector<kv::address::AcceptedKind> offered = OfferedKinds(d);
  std::vector<kv::address::AcceptedKind> candidates;
  for (const kv::address::AcceptedKind& k : offered)
    if (k.result == result && !IsInputKind(k.kind)) candidates.push_back(k);
  for (const kv::address::AcceptedKind& k : offered)
    if (k.result == result && IsInputKind(k.kind)) candidates.push_back(k);
  for (const kv::address::AcceptedKind& k : candidates) {
    for (const char* n : {"0", "0.0", "0.00", "0:0", "0:0/0", "1"}) {
      if (kv::address::ValidateAddress(d.family, d.model, k.kind, n) == result) {
        kind = k.kind;
        number = n;
        return true;
      }
    }
    return Fail("line " + std::to_string(d.line) + ": no default number for kind " + std::string(k.kind));
  }
  return true;
}

bool Record(const Device& d, std::string& line) {
  std::string name, secondName, driver;
  if (!Gbk(d.name, 20, d, name) || !Gbk(d.secondName, 20, d, secondName) ||
      !Gbk(d.driver, 20, d, driver))
    return false;
  const auto kinds = OfferedKinds(d);
  if (kinds.empty() || kinds.size() > kRegisterKinds)
    return Fail("line " + std::to_string(d.line) + ": family " + std::to_string(d.family) + " model " +
                std::to_string(d.model) + " has " + std::to_string(kinds.size()) + " register kinds");
  std::string bitKind, bitNumber, wordKind, wordNumber;
  if (!DefaultAddress(d, 0, bitKind, bitNumber) || !DefaultAddress(d, 1, wordKind, wordNumber)) return false;

  char number[8];
  std::snprintf(number, sizeof number, "%02d,%d", d.family, d.model);
  std::vector<std::string> fields = {number, name, secondName, "9600", "8", "N", "1", "0", "1", driver};
  for (size_t k = 0; k < kRegisterKinds; ++k) fields.emplace_back(k < kinds.size() ? kinds[k].kind : "0");
  for (const std::string& f : {std::string("6"), bitKind, bitNumber, std::string("1"), wordKind,
                               wordNumber, std::string("1")})
    fields.push_back(f);
  line.clear();
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  line += "\r\n";
  return true;
}

bool ReadList(const std::string& path, std::vector<Device>& devices) {
  std::string text;
  if (!kv::ReadWholeFile(path, text)) return Fail("cannot read " + path);
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, '\t');) cells.push_back(cell);
    Device d;
    d.line = number;
    if (cells.size() != 5 || std::sscanf(cells[0].c_str(), "%d", &d.family) != 1 ||
        std::sscanf(cells[1].c_str(), "%d", &d.model) != 1 || d.family < 0 || d.family > 99 ||
        d.model < 0 || d.model > 9)
      return Fail(path + " line " + std::to_string(number) + ": expected family, model, name, second name, link program");
    d.name = cells[2];
    d.secondName = cells[3];
    d.driver = cells[4];
    devices.push_back(d);
  }
  if (devices.empty() || devices.size() > 100) return Fail(path + ": 1 to 100 devices expected");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: device_table_gen <device list> <table file>\n");
    return 2;
  }
  std::vector<Device> devices;
  if (!ReadList(argv[1], devices)) return 1;
  std::string table, line;
  for (const Device& d : devices) {
    if (!Record(d, line)) return 1;
    table += line;
  }
  if (!kv::WriteFileAtomically(argv[2], table.data(), table.size())) {
    std::fprintf(stderr, "device_table_gen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
