// The default property record of a new part: the frame every kind's builder fills. A
// builder sets its kind's explicit default lines and names the address blocks that receive
// the default PLC address; the frame then writes those addresses, puts the running name in
// line 0 (kinds with a prefix) and joins exactly the kind's number of lines, each followed
// by CR LF. The library comes with the builder of every kind whose lines it lays down, one
// source per RecordGroup; SetPartRecordBuilder replaces one.
//
// Default PLC address texts come from the device table record of the PLC chosen for link 1
// (bit fields for the bit kinds, word fields for the word kinds). When that record's link
// field reads 2 the address is on link 2: the link text is "2" and the register type and
// number are those of link 2's device, as typed there. A device not in the table stands
// for the end record, whose fields are empty. Texts are GBK.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "editor/shell/device_table.h"
#include "project/tables.h"

namespace vx {
class VxSheet;
}

namespace kv::parts {

// What a new part's record depends on.
struct PartDefaults {
  const vx::VxSheet* sheet = nullptr;  // the screen being edited; none: running number 0
  const DeviceTable* devices = &g_deviceTable;
  const std::array<project::LinkSettings, 2>* links = &project::Tables().links;
};

// The texts of a default address block's link, register-type and number lines for a kind.
std::string DefaultAddressLinkText(int32_t kind, const PartDefaults& defaults);
std::string DefaultAddressRegisterText(int32_t kind, const PartDefaults& defaults);
// With `next`, it also receives the number that follows the default one.
std::string DefaultAddressNumberText(int32_t kind, const PartDefaults& defaults,
                                     std::string* next = nullptr);

class PartRecordFrame {
 public:
  PartRecordFrame(int32_t kind, const PartDefaults& defaults);

  int32_t kind() const { return kind_; }
  const PartDefaults& defaults() const { return defaults_; }
  size_t size() const { return lines_.size(); }

  // Explicit defaults: line `index`, or the lines from `first` on. Lines beyond the frame's
  // texts are ignored.
  void Set(int index, std::string_view text);
  void Set(int first, std::initializer_list<std::string_view> texts);
  const std::string& Line(int index) const;

  // An address block of five lines from `first` (link, station, register-kind index,
  // register type, number) that receives the default address texts of `askKind` (the
  // frame's kind unless the builder asks for another); with `nextNumber` its number line
  // receives the number after the default one.
  void AddressBlock(int first, int32_t askKind, bool nextNumber = false);
  void AddressBlock(int first) { AddressBlock(first, kind_); }

  // Writes the blocks and the running name, and joins the kind's lines.
  std::string Finish();

 private:
  struct Block {
    int first;
    int32_t askKind;
    bool nextNumber;
  };
  int32_t kind_;
  PartDefaults defaults_;
  std::vector<std::string> lines_;
  std::vector<Block> blocks_;
};

using PartRecordBuilder = void (*)(PartRecordFrame& frame);

// Registers the builder of a kind with a default record and returns the one it replaces;
// null removes it. Kinds without a default record take no builder (null is returned).
PartRecordBuilder SetPartRecordBuilder(int32_t kind, PartRecordBuilder builder);

// The property list of a new part of the kind: its builder's record, or "" for a code
// without a default record or whose builder is not registered.
std::string BuildDefaultPartRecord(int32_t kind, const PartDefaults& defaults = {});

}  // namespace kv::parts
