// The default record frame with builders of the tests' own: running names from the sheet,
// the default address texts from the device table and the links, the join of exactly the
// kind's lines, and the registry.
#include "parts/default_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "editor/parts/tests/record_support.h"
#include "address/check.h"
#include "address/link_settings.h"
#include "parts/part_kinds.h"

namespace kv::parts {
namespace {

// A builder that fills every text of its frame with its index, and one address block per
// block the kind table gives (kinds 30 and 31: bit, word, bit with the next number).
void NumberedBuilder(PartRecordFrame& f) {
  for (size_t i = 0; i < f.size(); ++i) f.Set(int(i), std::to_string(i));
  const PartKindInfo* k = FindPartKind(f.kind());
  if (f.kind() == 30 || f.kind() == 31) {
    f.AddressBlock(10, 1);
    f.AddressBlock(20, 2);
    f.AddressBlock(30, 1, true);
    return;
  }
  for (int b = 0; b < k->addressBlocks; ++b) f.AddressBlock(10 + 10 * b);
}

// The tests' device table and links, with every kind's builder replaced by the numbered
// one.
class DefaultRecord : public test::RecordDefaults {
 protected:
  void SetUp() override {
    RecordDefaults::SetUp();
    for (const PartKindInfo& k : kPartKinds) previous_[k.code] = SetPartRecordBuilder(k.code, &NumberedBuilder);
  }
  void TearDown() override {
    for (auto [code, builder] : previous_) SetPartRecordBuilder(code, builder);
  }

  std::map<int32_t, PartRecordBuilder> previous_;
};

TEST_F(DefaultRecord, RunningNames) {
  EXPECT_EQ(Record(1)[0], "BB0000");
  for (const char16_t* name : {u"BB0000", u"BB0001", u"BB0002"}) Add(1, name);
  Add(31, u"LC0000");
  Add(31, u"LC0001");
  EXPECT_EQ(Record(1)[0], "BB0003");  // the trends are no bit buttons
  Add(30, u"LC0002");
  EXPECT_EQ(Record(31)[0], "LC0003");  // XY curves and trends count together
  Add(33, u"AB0000");
  EXPECT_EQ(Record(34)[0], "HAD0000");
  // A count that names a part still there takes the next free number.
  Add(14, u"BL0001");
  EXPECT_EQ(Record(14)[0], "BL0002");
  Add(14, u"BL0002");
  EXPECT_EQ(Record(14)[0], "BL0003");
  // Kinds without a prefix keep their line 0.
  EXPECT_EQ(Record(5)[0], "0");
  defaults_.sheet = nullptr;
  EXPECT_EQ(Record(1)[0], "BB0000");
}

TEST_F(DefaultRecord, ExactlyTheKindsLines) {
  for (const PartKindInfo& k : kPartKinds) {
    if (!k.defaultRecord) continue;
    SCOPED_TRACE(k.code);
    const std::string list = BuildDefaultPartRecord(k.code, defaults_);
    EXPECT_EQ(test::SplitLines(list).size(), size_t(k.lines));
    EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
  }
  // The last explicit default of the ASCII input, the GIF display and the timer is dropped.
  EXPECT_EQ(Record(13).back(), "69");
  EXPECT_EQ(Record(25).size(), 20u);
  EXPECT_EQ(Record(81).back(), "39");
  EXPECT_EQ(Record(77).size(), 100u);
  EXPECT_EQ(Record(80).size(), 110u);
}

TEST_F(DefaultRecord, DefaultAddresses) {
  auto bb = Record(1);  // bit: link, station, index, register, number
  EXPECT_EQ(bb[10], "1");
  EXPECT_EQ(bb[11], "11");  // the builder's own
  EXPECT_EQ(bb[13], "M");
  EXPECT_EQ(bb[14], "0");
  auto ne = Record(12);  // word, two blocks
  EXPECT_EQ(ne[13] + ne[14] + ne[23] + ne[24], "D100D100");
  auto trend = Record(31);
  EXPECT_EQ(trend[13] + trend[14], "M0");
  EXPECT_EQ(trend[23] + trend[24], "D100");
  EXPECT_EQ(trend[33] + trend[34], "M1");  // the next number
  auto sb = Record(3);  // the screen button has no address block: its lines stay the builder's
  EXPECT_EQ(sb[10] + sb[13] + sb[14], "101314");

  std::string next;
  EXPECT_EQ(DefaultAddressLinkText(14, defaults_), "1");
  EXPECT_EQ(DefaultAddressRegisterText(2, defaults_), "D");
  EXPECT_EQ(DefaultAddressNumberText(2, defaults_, &next), "100");
  EXPECT_EQ(next, "101");
  EXPECT_EQ(DefaultAddressNumberText(4, defaults_, &next), "");
  EXPECT_EQ(next, "");
  EXPECT_EQ(DefaultAddressRegisterText(30, defaults_), "");  // the XY curve asks with 1 and 2
}

TEST_F(DefaultRecord, AddressesOfLinkTwoAndMissingDevices) {
  // Link 2: the link line reads "2", register type and number are link 2's device's own,
  // so the compiler reads them as typed there.
  std::strcpy(devices_[0].bitLink, "2");
  std::string next;
  EXPECT_EQ(DefaultAddressLinkText(1, defaults_), "2");
  EXPECT_EQ(DefaultAddressRegisterText(1, defaults_), "X");
  EXPECT_EQ(DefaultAddressNumberText(1, defaults_, &next), "7");
  EXPECT_EQ(next, "8");
  EXPECT_EQ(DefaultAddressRegisterText(2, defaults_), "D");  // the word fields say link 1
  auto trend = Record(31);
  EXPECT_EQ(trend[30] + trend[33] + trend[34], "2X8");
  links_[1].deviceMaker = 5;  // link 2's device is not in the table
  EXPECT_EQ(DefaultAddressLinkText(1, defaults_), "2");
  EXPECT_EQ(DefaultAddressRegisterText(1, defaults_), "");
  EXPECT_EQ(DefaultAddressNumberText(1, defaults_, &next), "");
  EXPECT_EQ(next, "1");
  links_[0].deviceModel = 3;  // nor is link 1's
  EXPECT_EQ(DefaultAddressLinkText(1, defaults_), "");
  EXPECT_EQ(DefaultAddressRegisterText(2, defaults_), "");
  EXPECT_EQ(DefaultAddressNumberText(2, defaults_, &next), "");
  EXPECT_EQ(next, "1");
}

// The clear trigger of a new graph is the bit after its read trigger in the notation of the
// link's PLC family, so that it is an address the family takes: for every family the first
// bit kind with its first number, as the device table gives them.
TEST_F(DefaultRecord, TheNextBitIsCountedInTheFamilysNotation) {
  const char* const kSeconds[] = {"1", "0.1", "0.01", "0:1", "0:0/1", "2"};
  int dotted = 0;
  for (int32_t family = 0; family < kv::kPlcFamilyCount; ++family) {
    const std::vector<address::AcceptedKind> kinds = address::AcceptedKinds(family, 0);
    const auto bit = std::find_if(kinds.begin(), kinds.end(), [](const auto& k) { return k.result == 0; });
    if (bit == kinds.end()) continue;
    const std::string kind(bit->kind);
    std::string first;
    for (const char* n : {"0", "0.0", "0.00", "0:0", "0:0/0", "1"}) {
      if (address::ValidateAddress(family, 0, kind.c_str(), n) == 0) {
        first = n;
        break;
      }
    }
    // A kind of one address only (family 41's READ) has no bit after its first.
    const bool hasSecond = std::any_of(std::begin(kSeconds), std::end(kSeconds), [&](const char* n) {
      return address::ValidateAddress(family, 0, kind.c_str(), n) == 0;
    });
    if (first.empty() || !hasSecond) continue;
    SCOPED_TRACE(std::to_string(family) + " " + kind + " " + first);
    test::SetDevice(devices_[0], family, 0, {kind.c_str(), first.c_str(), "1"}, {"D", "100", "1"});
    links_[0].deviceMaker = family;
    links_[0].deviceModel = 0;
    std::string next;
    EXPECT_EQ(DefaultAddressNumberText(1, defaults_, &next), first);
    EXPECT_NE(next, first);
    EXPECT_EQ(address::ValidateAddress(family, 0, kind.c_str(), next.c_str()), 0) << next;
    if (first.find_first_of(".:") != std::string::npos) ++dotted;
  }
  EXPECT_GT(dotted, 0);  // the table holds notations a decimal count would break
}

TEST_F(DefaultRecord, RegistryAndKindsWithoutRecords) {
  for (int32_t code : {50, 53, 83, 0, -1, 8, 100000}) {
    EXPECT_EQ(BuildDefaultPartRecord(code, defaults_), "") << code;
    EXPECT_EQ(SetPartRecordBuilder(code, &NumberedBuilder), nullptr) << code;
    EXPECT_EQ(BuildDefaultPartRecord(code, defaults_), "") << code;
  }
  EXPECT_EQ(SetPartRecordBuilder(1, nullptr), &NumberedBuilder);
  EXPECT_EQ(BuildDefaultPartRecord(1, defaults_), "");  // no builder: no record
  EXPECT_EQ(SetPartRecordBuilder(1, &NumberedBuilder), nullptr);
  EXPECT_FALSE(BuildDefaultPartRecord(1, defaults_).empty());
}

TEST_F(DefaultRecord, FrameTextsOutsideTheArrayAreIgnored) {
  PartRecordFrame f(77, defaults_);
  EXPECT_EQ(f.size(), 100u);
  f.Set(150, "x");
  f.Set(-1, "x");
  f.Set(98, {"a", "b", "c"});
  EXPECT_EQ(f.Line(99), "b");
  EXPECT_EQ(f.Line(150), "");
  EXPECT_EQ(PartRecordFrame(1, defaults_).size(), 700u);
  EXPECT_EQ(PartRecordFrame(80, defaults_).size(), 110u);
}

}  // namespace
}  // namespace kv::parts
