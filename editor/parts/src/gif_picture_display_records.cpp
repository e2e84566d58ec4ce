// Default records of the GIF display (kind 25, 20 lines) and the picture display (kind
// 26, 260): one animated picture under an optional control bit, and one of 32 pictures
// chosen by a watched bit.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

constexpr int kPictures = 32;

void BuildGifDisplayRecord(PartRecordFrame& f) {
  Visibility(f);
  f.Set(10, Gbk("东屿衡川朔岚测试图.gif"));
  f.Set(11, {"4", "0"});  // four frames, always playing
  UnusedBlock(f, 13);     // control bit
  // Effective while the bit is set; reserved; line 20 lies past the kind's lines and is
  // dropped.
  f.Set(18, {"1", "0", ""});
}

void BuildPictureDisplayRecord(PartRecordFrame& f) {
  Visibility(f);
  // a watched bit, two states switched every second when automatic, state 1 shown
  f.Set(10, {"0", "0", "2", "10", "1"});
  DefaultBlock(f, 15);  // watched address
  // State k: name, margin, chosen, source (1 a file, 0 the gallery), linked, centred,
  // fitted. States 0 and 1 show sample files.
  const std::string samples[] = {Gbk("东屿衡川朔岚测试1.jpg"), Gbk("东屿衡川朔岚测试2.jpg")};
  for (int k = 0; k < kPictures; ++k) {
    const bool sample = k < 2;
    f.Set(20 + 7 * k,
          {sample ? std::string_view(samples[k]) : "", "0", sample ? "1" : "0", sample ? "1" : "0", "1", "5", "1"});
  }
  Fill(f, 244, 259, "0");
}

constexpr KindBuilder kBuilders[] = {{25, BuildGifDisplayRecord}, {26, BuildPictureDisplayRecord}};

}  // namespace

std::span<const KindBuilder> GifAndPictureDisplayBuilders() { return kBuilders; }

}  // namespace kv::parts
