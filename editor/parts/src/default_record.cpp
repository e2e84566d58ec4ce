// The default record frame, its builders and the default PLC address texts.
#include "parts/default_record.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "address/multicopy.h"
#include "address/notations.h"
#include "editor/shell/unit_counts.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "project/tables.h"
#include "record_groups.h"

namespace kv::parts {
namespace {

// The three fields of a default address, of one family.
struct AddressFields {
  std::string_view registerType, number, link;
};

AddressFields FieldsOf(const DeviceRecord& r, AddressFamily family) {
  if (family == AddressFamily::kBit) return {FieldText(r.bitRegister), FieldText(r.bitNumber), FieldText(r.bitLink)};
  return {FieldText(r.wordRegister), FieldText(r.wordNumber), FieldText(r.wordLink)};
}

const DeviceRecord& LinkDevice(const PartDefaults& d, int link) {
  const project::LinkSettings& l = (*d.links)[size_t(link)];
  return DeviceOrEnd(*d.devices, l.deviceMaker, l.deviceModel);
}

// The fields to use for a kind and whether they are link 2's; false for a kind without a
// default address.
bool DefaultFields(int32_t kind, const PartDefaults& d, AddressFields& fields, bool& link2) {
  const AddressFamily family = DefaultAddressFamily(kind);
  if (family == AddressFamily::kNone) return false;
  fields = FieldsOf(LinkDevice(d, 0), family);
  link2 = address::ReadDecimal(fields.link) == 2;
  if (link2) fields = FieldsOf(LinkDevice(d, 1), family);
  return true;
}

// The registry starts with the builders of every group that lays down its kinds' lines.
std::map<int32_t, PartRecordBuilder>& Builders() {
  static std::map<int32_t, PartRecordBuilder> builders = [] {
    std::map<int32_t, PartRecordBuilder> b;
    for (const PartKindInfo& k : kPartKinds) {
      for (const KindBuilder& kb : GroupBuilders(k.group))
        if (kb.kind == k.code && k.defaultRecord) b[k.code] = kb.build;
    }
    return b;
  }();
  return builders;
}

// The array a record is built in: 700 texts, 100 for the history data display and 110 for
// the history trend graph.
size_t FrameTexts(int32_t kind) { return kind == 77 ? 100 : kind == 80 ? 110 : kPropertyImageSize; }

}  // namespace

std::string DefaultAddressLinkText(int32_t kind, const PartDefaults& d) {
  AddressFields f;
  bool link2 = false;
  if (!DefaultFields(kind, d, f, link2)) return {};
  return link2 ? std::string("2") : std::string(f.link);
}

std::string DefaultAddressRegisterText(int32_t kind, const PartDefaults& d) {
  AddressFields f;
  bool link2 = false;
  return DefaultFields(kind, d, f, link2) ? std::string(f.registerType) : std::string();
}

std::string DefaultAddressNumberText(int32_t kind, const PartDefaults& d, std::string* next) {
  if (next) next->clear();
  AddressFields f;
  bool link2 = false;
  if (!DefaultFields(kind, d, f, link2)) return {};
  if (next) {
    // The number after the default one, counted in the notation the link's PLC family
    // writes the kind in, so that "0.00" is followed by "0.01" and "0:0/0" by "0:0/1"; a
    // number the notation cannot count goes on as a decimal.
    kv::LinkSettings records[2];
    project::FillLinkRecords(*d.links, records);
    const int32_t link = link2 ? 2 : address::ReadDecimal(f.link);
    std::optional<std::string> counted = address::AdvanceAddressNumber(records, link, f.registerType, f.number, 1);
    *next = counted ? *counted : std::to_string(int64_t(address::ReadDecimal(f.number)) + 1);
  }
  return std::string(f.number);
}

PartRecordFrame::PartRecordFrame(int32_t kind, const PartDefaults& defaults)
    : kind_(kind), defaults_(defaults), lines_(FrameTexts(kind)) {}

void PartRecordFrame::Set(int index, std::string_view text) {
  if (index >= 0 && size_t(index) < lines_.size()) lines_[size_t(index)] = text;
}

void PartRecordFrame::Set(int first, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) Set(first++, t);
}

const std::string& PartRecordFrame::Line(int index) const {
  static const std::string kNone;
  return index >= 0 && size_t(index) < lines_.size() ? lines_[size_t(index)] : kNone;
}

void PartRecordFrame::AddressBlock(int first, int32_t askKind, bool nextNumber) {
  blocks_.push_back({first, askKind, nextNumber});
}

std::string PartRecordFrame::Finish() {
  for (const Block& b : blocks_) {
    Set(b.first, DefaultAddressLinkText(b.askKind, defaults_));
    Set(b.first + 3, DefaultAddressRegisterText(b.askKind, defaults_));
    std::string next;
    const std::string number = DefaultAddressNumberText(b.askKind, defaults_, &next);
    Set(b.first + 4, b.nextNumber ? next : number);
  }
  const PartKindInfo* info = FindPartKind(kind_);
  // Every builder names the blocks the kind table gives it.
  assert(!info || int(blocks_.size()) == info->addressBlocks);
  if (info && !info->prefix.empty()) {
    // The XY curve and the trend graph share their prefix and their count.
    Set(0, RunningPartName(defaults_.sheet, info->prefix, CountUnitsOfKind(defaults_.sheet, kind_)));
  }
  std::string list;
  const size_t count = std::min(size_t(PropertyLineCount(kind_)), lines_.size());
  for (size_t i = 0; i < count; ++i) list += lines_[i] + "\r\n";
  return list;
}

PartRecordBuilder SetPartRecordBuilder(int32_t kind, PartRecordBuilder builder) {
  const PartKindInfo* info = FindPartKind(kind);
  if (!info || !info->defaultRecord) return nullptr;
  PartRecordBuilder& slot = Builders()[kind];
  PartRecordBuilder previous = slot;
  slot = builder;
  return previous;
}

std::string BuildDefaultPartRecord(int32_t kind, const PartDefaults& defaults) {
  const PartKindInfo* info = FindPartKind(kind);
  if (!info || !info->defaultRecord) return {};
  auto it = Builders().find(kind);
  if (it == Builders().end() || !it->second) return {};
  PartRecordFrame frame(kind, defaults);
  it->second(frame);
  return frame.Finish();
}

}  // namespace kv::parts
