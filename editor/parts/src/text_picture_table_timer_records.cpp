// Default records of the static text (kind 56, 30 lines), the static picture (kind 57,
// 20), the table (kind 58, 30) and the timer (kind 81, 40). The first three are drawn and
// the timer is never drawn; none has a PLC address of its own, and only the static picture
// has a name.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void BuildStaticTextRecord(PartRecordFrame& f) {
  // fill background and foreground, font colour, not bold, no style bits, size choice 10
  // (24), line type, line spacing, no fill, centred, character spacing, opaque
  f.Set(0, {"16777215", "255", "0", "0", "0", "10", "0", "0", "0", "4", "0", "100"});
  f.Set(12, Gbk("宋体"));
  f.Set(13, Gbk("衡川朔岚"));
  f.Set(14, {"54", "2", "0"});  // the font's place in the list, two reserved lines
  Fill(f, 17, 29, "0");
}

void BuildStaticPictureRecord(PartRecordFrame& f) {
  const std::string picture = Gbk("东屿衡川朔岚测试图片.jpg");
  f.Set(1, picture);          // as chosen
  f.Set(2, picture);          // as shown
  f.Set(3, {"1", "0", "0"});  // fitted, from a file, linked
  Fill(f, 6, 19, "0");
}

void BuildTableRecord(PartRecordFrame& f) {
  // background, outlined, border, 4 x 4 cells, both grids, solid lines, line colour
  f.Set(0, {"12632256", "1", "16776960", "4", "4", "1", "1", "0", "14215660"});
  Fill(f, 9, 29, "0");
}

void BuildTimerRecord(PartRecordFrame& f) {
  // three runs of macro 0, always, every second
  f.Set(0, {"3", "0", "0", "10"});
  UnusedBlock(f, 4);    // trigger address
  f.Set(9, "0");        // runs a macro
  Fill(f, 10, 40, "");  // line 40 lies past the kind's lines and is dropped
}

constexpr KindBuilder kBuilders[] = {
    {56, BuildStaticTextRecord}, {57, BuildStaticPictureRecord}, {58, BuildTableRecord}, {81, BuildTimerRecord}};

}  // namespace

std::span<const KindBuilder> TextPictureTableTimerBuilders() { return kBuilders; }

}  // namespace kv::parts
