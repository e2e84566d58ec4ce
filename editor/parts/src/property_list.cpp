// Reading and writing part property lists.
#include "parts/property_list.h"

#include <algorithm>

#include "common/gbk.h"
#include "engine/model/vx_unit.h"
#include "parts/part_kinds.h"

namespace kv::parts {

// Moves a part's property lines between the CR LF text in its unit's description and an image of
// one string per line. The unit's Id decides whether the part is handled at all and how many lines
// it must have. Reading splits the text into the image and reports a short list as damaged;
// writing checks the lines before it joins and stores them. PropertyImage hands out one buffer
// shared by the whole process, so each fill replaces the last.
int32_t PartKindOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

PartPropertyImage& PropertyImage() {
  static PartPropertyImage* image = new PartPropertyImage();  // lives until the process ends
  return *image;
}

// Kind 2000 is skipped only on reading; WritePartProperties still writes it.
bool SkippedOnRead(int32_t id) { return id == 2000 || SkippedOnWrite(id); }
bool SkippedOnWrite(int32_t id) { return id == 1000 || (id >= 3000 && id <= 4999); }

size_t SplitPropertyList(std::string_view list, size_t lines, PartPropertyImage& image) {
  for (std::string& line : image) line.clear();
  lines = std::min(lines, image.size());
  size_t count = 0;
  // Pieces past `lines` are counted but not stored, so the caller can compare the full count.
  // "a\r\nb" and "a\r\nb\r\n" both count 2.
  for (size_t start = 0; start < list.size(); ++count) {
    size_t end = list.find("\r\n", start);
    if (end == std::string_view::npos) end = list.size();
    if (count < lines) image[count].assign(list.substr(start, end - start));
    start = end + 2;
  }
  return count;
}

std::string JoinPropertyList(const PartPropertyImage& image, size_t lines) {
  std::string list;
  for (size_t i = 0; i < std::min(lines, image.size()); ++i) list += image[i] + "\r\n";
  return list;
}

PartListRead ReadPartProperties(const vx::VxUnit& part, PartPropertyImage& image) {
  const int32_t id = PartKindOf(part);
  if (SkippedOnRead(id)) {
    for (std::string& line : image) line.clear();
    return PartListRead::kSkipped;
  }
  const size_t lines = size_t(PropertyLineCount(id));
  const std::string list = gbk::FromUtf16(part.Description());
  if (list.empty()) {
    for (std::string& line : image) line.clear();
    return PartListRead::kDamaged;
  }
  // Only lines ended by CR LF count: a last line without its end is one line short.
  const bool ended = list.ends_with("\r\n");
  // With two lines expected, "a\r\nb" gives 2 - 1 = 1 and is damaged, though the image keeps both
  // texts. The list is not empty here, so the count is at least 1 and the subtraction cannot wrap.
  if (SplitPropertyList(list, lines, image) - (ended ? 0 : 1) < lines) return PartListRead::kDamaged;
  return PartListRead::kRead;
}

std::string PartListWrite::Text() const {
  if (status != kRefused) return {};
  return part + ": line " + std::to_string(line) + " holds bytes that are no GBK text";
}

PartListWrite WritePartProperties(vx::VxUnit& part, const PartPropertyImage& image) {
  PartListWrite result;
  result.part = gbk::FromUtf16(part.Name());
  const int32_t id = PartKindOf(part);
  if (SkippedOnWrite(id)) {
    result.status = PartListWrite::kSkipped;
    return result;
  }
  const size_t lines = size_t(PropertyLineCount(id));
  // Every line is checked before the description is touched, so a refused part keeps its old list.
  for (size_t i = 0; i < lines; ++i) {
    if (!gbk::ToUtf16Checked(image[i])) {
      result.status = PartListWrite::kRefused;
      result.line = int(i);
      return result;
    }
  }
  part.SetDescription(gbk::ToUtf16(JoinPropertyList(image, lines)));
  return result;
}

}  // namespace kv::parts
