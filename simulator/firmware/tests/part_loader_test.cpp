// Compiled part records into entries, kind by kind: a record whose byte i holds i (so
// every field tells where it was read from) goes in, and each kind's layout, written out
// here as the compiler lays it down, is checked field by field.
//
// Layout notation: bN=O cfg_byte[N] from byte O; bN-M=O cfg_byte[N..M] from O on;
// iN=wO cfg_int[N] a w-bit big-endian number at O (w 8, 16, 24, 32); sK=O address slot K
// from the block at O, read cyclically, sK=Ow written only; label=O the 20 bytes at O;
// hold=O the hold time from byte O, hold=- a hold time of 0; font=O cfg_byte[2] the glyph
// height of the font code at O; h=O cfg_byte[2] 16 + 8 x byte O; en=E vis=V the look flags
// as loaded; home=N cfg_int[N..N+3] the entry's rectangle; curves the eight curve records.
#include "simulator/firmware/part_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "simulator/firmware/lcd_number.h"

namespace {

// A record of `kind` whose bytes 24..255 hold their own offsets, with a fixed head.
std::vector<uint8_t> counting_record(uint8_t kind) {
  std::vector<uint8_t> r(256, 0);
  for (int i = 24; i < 256; ++i) r[size_t(i)] = uint8_t(i);
  kv::WriteBe24(&r[8], 0x010203);
  kv::WriteBe24(&r[11], 0x000400);
  kv::WriteBe16(&r[16], 30);
  kv::WriteBe16(&r[18], 40);
  kv::WriteBe16(&r[20], 50);
  kv::WriteBe16(&r[22], 60);
  r[30] = kind;
  return r;
}

int64_t number(const std::vector<uint8_t>& r, int bits, int at) {
  switch (bits) {
    case 8: return r[size_t(at)];
    case 16: return kv::ReadBe16(&r[size_t(at)]);
    case 24: return kv::ReadBe24(&r[size_t(at)]);
    default: return int32_t(kv::ReadBe32(&r[size_t(at)]));
  }
}

void check_layout(uint8_t kind, const std::string& layout, const PartEntry& p, const std::vector<uint8_t>& r) {
  std::istringstream in(layout);
  for (std::string field; in >> field;) {
    SCOPED_TRACE(field);
    const size_t eq = field.find('=');
    const std::string key = field.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : field.substr(eq + 1);
    const int at = value.empty() || value == "-" ? 0 : std::atoi(value.c_str() + (std::isdigit(value[0]) ? 0 : 1));
    if (key == "curves") {
      for (int c = 0; c < 8; ++c) {
        const int o = 59 + 18 * c;
        const int64_t expect[8] = {number(r, 32, o),      number(r, 8, o + 4),  number(r, 16, o + 5),
                                   number(r, 32, o + 7),  number(r, 8, o + 11), number(r, 16, o + 12),
                                   number(r, 8, o + 14), number(r, 24, o + 15)};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(p.cfg_int[2 + 8 * c + k], expect[k]) << "curve " << c << " value " << k;
      }
    } else if (key == "label") {
      EXPECT_EQ(std::memcmp(p.label, &r[size_t(at)], 20), 0);
      EXPECT_EQ(p.label[20], 0);
    } else if (key == "hold") {
      EXPECT_EQ(p.hold_time, value == "-" ? 0 : r[size_t(at)]);
    } else if (key == "font") {
      EXPECT_EQ(p.cfg_byte[2], uint8_t(font_code_to_height(0, r[size_t(at)], p.cfg_byte[7])));
    } else if (key == "h") {
      EXPECT_EQ(p.cfg_byte[2], uint8_t(16 + 8 * r[size_t(at)]));
    } else if (key == "en") {
      EXPECT_EQ(p.enabled, at);
    } else if (key == "vis") {
      EXPECT_EQ(p.visible, at);
    } else if (key == "home") {
      const int32_t rect[4] = {p.x, p.y, p.width, p.height};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(p.cfg_int[at + k], rect[k]);
    } else if (key[0] == 's') {
      const int k = std::atoi(key.c_str() + 1);
      EXPECT_EQ(p.slot_link[k], r[size_t(at)]);
      EXPECT_EQ(p.slot_station[k], r[size_t(at) + 1]);
      EXPECT_EQ(p.slot_letter[k], r[size_t(at) + 2]);
      EXPECT_EQ(p.slot_address[k], kv::ReadBe24(&r[size_t(at) + 3]));
      EXPECT_EQ(p.slot_write_only[k], value.back() == 'w' ? 1 : 0);
    } else if (key[0] == 'i') {
      const int n = std::atoi(key.c_str() + 1);
      const int bits = std::atoi(value.c_str());
      const int offset = std::atoi(value.c_str() + value.find(':') + 1);
      EXPECT_EQ(p.cfg_int[n], number(r, bits, offset));
    } else if (key[0] == 'b') {
      const size_t dash = key.find('-');
      const int first = std::atoi(key.c_str() + 1);
      const int last = dash == std::string::npos ? first : std::atoi(key.c_str() + dash + 1);
      for (int k = first; k <= last; ++k) EXPECT_EQ(p.cfg_byte[k], r[size_t(at + k - first)]) << "cfg_byte " << k;
    } else {
      ADD_FAILURE() << "kind " << int(kind) << ": unknown field";
    }
  }
}

// Slots that no layout names stay without an address.
void check_unnamed_slots(const std::string& layout, const PartEntry& p) {
  for (int k = 0; k < 10; ++k) {
    if (layout.find(" s" + std::to_string(k) + "=") != std::string::npos) continue;
    if (layout.rfind("s" + std::to_string(k) + "=", 0) == 0) continue;
    EXPECT_EQ(p.slot_link[k], part_no_link) << "slot " << k;
  }
}

TEST(PartLoader, EveryKindsLayout) {
  const std::string vis = "b3-6=64 s8=68";
  const std::string touch = "b9-14=46 s7=58w s8=68 s9=52";
  struct Kind {
    uint8_t kind;
    std::string layout;
  };
  const Kind kinds[] = {
      {1, "b0=31 b1=32 b2=33 b3-6=64 b7=74 b8=75 " + touch + " s1=34w s2=40 hold=-"},
      {2, "b0=31 b1=32 b2=33 b15=34 b3-6=64 b7=74 " + touch +
              " i0=32:75 i1=8:79 i2=16:80 i3=32:82 i4=8:86 i5=16:87 i6=32:89 i7=8:93 i8=16:94 s1=96w label=132 hold=-"},
      {3, "b0=31 b1=32 b2=33 b15=34 b16=35 b3-6=64 b7=74 " + touch + " hold=132"},
      {4, "b0=31 b3-6=64 b7=74 " + touch + " hold=-"},
      {6, "b0=31 b1=32 b8=33 b3-6=64 " + touch + " s1=80w s2=40 hold=-"},
      {7, "b0=31 b1=32 " + vis + " s2=40"},
      {12, "b0=31 b1=32 font=113 b7=125 b8=33 b15-18=114 b19=74 b20=87 b21=88 b22=132 b3-6=64 " + touch +
               " i0=24:118 i5=32:89 i7=16:93 i13=8:123 i6=32:95 i8=16:99 i14=8:124 i9=32:75 i11=16:79 i15=8:121"
               " i10=32:81 i12=16:85 i16=8:122 s1=34w s2=40 s3=101 s4=107 label=133 hold=-"},
      {13, "h=79 b15=31 b16=81 b17=80 b18=33 b19=32 b3-6=64 " + touch + " i0=24:76 s1=34w s2=40 label=133 hold=-"},
      {14, "b0=31 b1=32 b7-9=74 " + vis + " s2=40"},
      {15, "b0=31 b1=32 " + vis + " s2=40"},
      {16, "b0=31 b1=32 font=33 b7=125 b15-18=34 b19-21=49 b3-6=108 i0=24:46 i1=24:68 i2=24:71 i3=24:74"
           " i4=24:77 i5=32:52 i7=24:61 i13=8:60 i6=32:56 i8=24:65 i14=8:64 i9=32:80 i11=24:89 i15=8:88"
           " i10=32:84 i12=24:93 i16=8:92 s2=40 s3=96 s4=102 s8=112"},
      {17, "h=32 b15=31 b16=81 b17=33 " + vis + " i0=24:76 s2=40"},
      {19, "b1=37 b0=38 b2=60 b7=61 " + vis +
               " i9=24:31 i10=24:34 i0=32:39 i1=32:46 i2=16:44 i3=16:51 i4=8:43 i5=8:50 i6=16:100 i7=16:102"
               " i8=16:104 s2=53"},
      {20, "b0=31 font=32 b7=37 b17=33 i0=24:34 en=0 vis=1"},
      {21, "b0=31 font=32 b7=37 b17=33 i0=24:34 en=0 vis=1"},
      {22, "b7=31 b1-6=32 en=0 vis=1"},
      {23, "b0-2=31 b7=41 b8=45 " + vis + " i0=24:42 i1=24:46 home=5 s0=34"},
      {24, "b0-2=31 b7=41 b8=45 b9=40 " + vis + " i0=24:42 i1=24:46 home=5 s0=34"},
      {25, "b1=31 " + vis + " b9=46 b10=47 s2=52 en=1 vis=1"},
      {26, "b1=31 b0=32 b7=33 b8=34 " + vis + " s2=40"},
      {27, "b0-2=31 " + vis + " i0=32:46 i1=32:50 i2=32:54 i3=32:58 home=4 s2=40"},
      {28, "b0-2=31 b3-6=101 b7=61 b8=62 i0=32:40 i1=32:47 i2=32:54 i3=32:63 i4=32:70 i5=16:45 i6=16:52"
           " i7=16:59 i8=16:68 i9=16:75 i10=8:44 i11=8:51 i12=8:58 i13=8:67 i14=8:74 s2=34 s3=77 s4=83 s8=105"},
      {30, "curves i1=16:36 i66=16:246 i67=16:248 i68=16:250 i69=16:252 i70=16:216 s2=41 s4=53 s8=210 b3-6=206"
           " b0=31 b1=35 b7=39 b8=40 i72=8:203 i73=16:204 i74=32:218 i75=8:222 i76=16:223"},
      {31, "curves i1=16:36 i66=16:246 i67=16:248 i68=16:250 i69=16:252 i70=16:216 s2=41 s4=53 s8=210 b3-6=206"
           " b0=31 b1=35 b7=39 b8=40 b2=38 b9-11=203 i0=24:32"},
      {32, "b0-2=31 b7=37 b8=99 b3-6=50 i0=24:34 i10=16:246 i11=16:248 i12=16:250 i13=16:252 s8=54"},
      {33, "b0-2=34 b7=37 b3-6=50 i0=24:31 i10=16:100 i11=16:102 i12=16:104 i13=16:106 s8=54"},
      {34, "b0-2=31 b7=37 b8=99 b3-6=50 i0=24:34 i10=16:246 i11=16:248 i12=16:250 i13=16:252 s8=54"},
      {77, "b0-2=31 b7=37 b3-6=50 i0=24:34 i18=8:68 i19=8:69 i20=8:70 i51=8:101 i10=16:246 i11=16:248"
           " i12=16:250 i13=16:252 s8=54"},
      {79, "b0=31 b1=41 b2=49 b7=42 b10=50 " + vis + " i0=24:32 i1=24:35 i2=24:38 s2=43"},
      {80, "b0=31 b1=32 b11-18=41 b20-23=49 b7-9=203 b3-6=206 curves i66=16:246 i67=16:248 i68=16:250"
           " i69=16:252 s8=210"},
      {82, "b0=32 b1=31 b3=33 i0=32:39 i1=32:46 i2=16:44 i3=16:51 i4=8:43 i5=8:50 s1=53w s2=53 i6=16:100"
           " i7=16:102 i8=16:104 i9=16:106 i10=16:108 i11=16:110 i12=16:112 i13=16:114"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE("kind " + std::to_string(k.kind));
    const std::vector<uint8_t> r = counting_record(k.kind);
    PartEntry p{};
    for (int s = 0; s < 10; ++s) p.slot_link[s] = part_no_link;
    part_record_load(p, r.data(), 0, 0, 0);
    EXPECT_EQ(p.picture_offset, 0x010203u);
    EXPECT_EQ(p.picture_size, 0x400u);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    EXPECT_EQ(p.width, 50);
    EXPECT_EQ(p.height, 60);
    EXPECT_EQ(p.kind, k.kind);
    check_layout(k.kind, k.layout, p, r);
    if (k.kind != 30 && k.kind != 31 && k.kind != 78) check_unnamed_slots(k.layout, p);
  }
}

TEST(PartLoader, TheRulesBesideTheLayouts) {
  auto load = [](std::vector<uint8_t> r, int32_t dx = 0, int32_t dy = 0) {
    PartEntry p{};
    part_record_load(p, r.data(), dx, dy, 0);
    return p;
  };
  // Write-only slots by mode: a toggle bit button and an adding or subtracting word
  // button read their address back.
  struct Mode {
    uint8_t kind;
    int mode_at, mode;
    int slot;
    uint8_t write_only;
  };
  const Mode modes[] = {{1, 31, 0, 1, 1}, {1, 31, 2, 1, 1}, {1, 31, 3, 1, 0}, {2, 34, 1, 1, 1}, {2, 34, 2, 1, 1},
                        {2, 34, 3, 1, 0}, {2, 34, 4, 1, 0}};
  for (const Mode& m : modes) {
    std::vector<uint8_t> r = counting_record(m.kind);
    r[size_t(m.mode_at)] = uint8_t(m.mode);
    EXPECT_EQ(load(r).slot_write_only[m.slot], m.write_only) << "kind " << int(m.kind) << " mode " << m.mode;
  }

  // A multi-function key: eight actions of 17 bytes from 76, the slot of a toggle (type 2)
  // read back; at most 8 actions are counted.
  std::vector<uint8_t> key = counting_record(78);
  for (int a = 0; a < 8; ++a) key[size_t(76 + 17 * a)] = uint8_t(a % 7);
  key[75] = 200;
  PartEntry k = load(key);
  EXPECT_EQ(k.cfg_byte[13], 8);
  for (int a = 0; a < 8; ++a) {
    const int at = 76 + 17 * a;
    SCOPED_TRACE(a);
    EXPECT_EQ(k.cfg_int[7 * a], a % 7);
    EXPECT_EQ(k.slot_letter[a], key[size_t(at + 3)]);
    EXPECT_EQ(k.slot_address[a], kv::ReadBe24(&key[size_t(at + 4)]));
    EXPECT_EQ(k.slot_write_only[a], a % 7 == 2 ? 0 : 1);
    EXPECT_EQ(k.cfg_int[7 * a + 1], key[size_t(at + 7)]);
    EXPECT_EQ(k.cfg_int[7 * a + 2], int32_t(kv::ReadBe32(&key[size_t(at + 8)])));
    EXPECT_EQ(k.cfg_int[7 * a + 4], kv::ReadBe16(&key[size_t(at + 13)]));
    EXPECT_EQ(k.cfg_int[7 * a + 6], key[size_t(at + 16)]);
  }
  EXPECT_EQ(k.slot_letter[8], key[70]);
  EXPECT_EQ(k.slot_letter[9], key[54]);

  // Font codes become glyph heights: code 3 is 40 pixels; in font mode 1 a code is its
  // height minus one.
  std::vector<uint8_t> numeric = counting_record(12);
  numeric[113] = 3;
  numeric[125] = 0;
  EXPECT_EQ(load(numeric).cfg_byte[2], 40);
  numeric[125] = 1;
  EXPECT_EQ(load(numeric).cfg_byte[2], 4);
  std::vector<uint8_t> clock = counting_record(20);
  clock[32] = 9;
  clock[37] = 0;
  EXPECT_EQ(load(clock).cfg_byte[2], 112);

  // A GIF display controlled by an address says "IFCONTROL" at 35..43.
  std::vector<uint8_t> gif = counting_record(25);
  EXPECT_EQ(load(gif).cfg_byte[13], 0);
  std::memcpy(&gif[35], "IFCONTROL", 9);
  EXPECT_EQ(load(gif).cfg_byte[13], 1);

  // "No address" is link 100 with zeros.
  std::vector<uint8_t> lamp = counting_record(14);
  std::memset(&lamp[40], 0, 6);
  lamp[40] = 100;
  EXPECT_EQ(load(lamp).slot_link[2], 100);
  EXPECT_EQ(load(lamp).slot_letter[2], 0);

  // ASCII texts of more than 64 characters count 64; the graph's curve-data slot is on
  // link 200; the message display starts its scroll at its x.
  std::vector<uint8_t> text = counting_record(13);
  text[31] = 120;
  EXPECT_EQ(load(text).cfg_byte[15], 64);
  EXPECT_EQ(load(counting_record(31)).slot_link[3], 200);
  EXPECT_EQ(load(counting_record(31)).slot_letter[3], 49);
  EXPECT_EQ(load(counting_record(7), 140, 110).aux[3], 170.0);

  // The window origin moves the rectangle, the dial point of a meter, the plot area of a
  // trend graph and the area of the tables, but not a history trend's plot; the dynamic
  // shapes take their home from the moved rectangle.
  EXPECT_EQ(load(counting_record(14), 140, 110).x, 170);
  EXPECT_EQ(load(counting_record(14), 140, 110).y, 150);
  EXPECT_EQ(load(counting_record(19), 140, 110).cfg_int[6], 100 * 256 + 101 + 140);
  EXPECT_EQ(load(counting_record(19), 140, 110).cfg_int[7], 102 * 256 + 103 + 110);
  EXPECT_EQ(load(counting_record(31), 140, 110).cfg_int[66], 246 * 256 + 247 + 140);
  EXPECT_EQ(load(counting_record(32), 140, 110).cfg_int[11], 248 * 256 + 249 + 110);
  EXPECT_EQ(load(counting_record(80), 140, 110).cfg_int[66], 246 * 256 + 247);
  EXPECT_EQ(load(counting_record(23), 140, 110).cfg_int[5], 170);
  EXPECT_EQ(load(counting_record(77)).value[1], 0.0);
  EXPECT_EQ(load(counting_record(79)).cfg_int[3], 1);

  // Kinds that load the common head only, the timer and codes without a layout.
  for (uint8_t kind : {5, 8, 11, 18, 29, 35, 50, 76, 81, 255}) {
    SCOPED_TRACE(int(kind));
    PartEntry p{};
    part_record_load(p, counting_record(kind).data(), 0, 0, 0);
    EXPECT_EQ(p.width, 50);
    for (uint8_t b : p.cfg_byte) EXPECT_EQ(b, 0);
    EXPECT_EQ(p.enabled, 0);
    EXPECT_EQ(p.visible, 0);
  }
  // A window origin that would move a part off the 16-bit range keeps it at the edge.
  EXPECT_EQ(load(counting_record(14), -100, 0).x, 0);
}

}  // namespace
