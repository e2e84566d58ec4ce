// A part's property list and the property image it is edited in. The list is the part
// unit's Description: exactly as many lines as the part's kind has, each followed by CR LF;
// only CR LF separates lines (a lone CR or LF stays inside its line). The image holds line
// i of the list being edited in element i. Lines are GBK; the unit keeps them as UTF-16.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {
class VxUnit;
}

namespace kv::parts {

inline constexpr size_t kPropertyImageSize = 700;
using PartPropertyImage = std::array<std::string, kPropertyImageSize>;

// The editor's image (the main frame's).
PartPropertyImage& PropertyImage();

// A unit's Id: the part kind of a part (0 when the unit gives none).
int32_t PartKindOf(const vx::VxUnit& unit);

// Units that are no parts and whose lists are left alone: auxiliary units of previews
// (1000, 3000..4999) and, when reading, groups (2000).
bool SkippedOnRead(int32_t id);
bool SkippedOnWrite(int32_t id);

// Splits a list into the image (cleared first), at most `lines` lines; the lines beyond
// are dropped. Returns the number of lines the list holds (a last line without its CR LF
// counts; nothing after the last CR LF is no line).
size_t SplitPropertyList(std::string_view list, size_t lines, PartPropertyImage& image);
// Lines 0 .. lines - 1 of the image, each followed by CR LF.
std::string JoinPropertyList(const PartPropertyImage& image, size_t lines);

// What the view shows for a damaged part (caption "Kestrun"); the compile reports it in
// its run.
inline constexpr const char* kDamagedPartText = "该控件已损坏,请删掉重建!";

enum class PartListRead {
  kRead,     // the image holds the part's lines
  kSkipped,  // no part: the image is empty
  kDamaged,  // an empty list or fewer CR LF-ended lines than the kind has
};
// Reads a part's list into the image (cleared first), as many lines as its kind (its Id)
// has. Shows nothing: the caller reports a damaged part its own way.
PartListRead ReadPartProperties(const vx::VxUnit& part, PartPropertyImage& image);

struct PartListWrite {
  enum Status { kWritten, kSkipped, kRefused } status = kWritten;
  int line = -1;  // kRefused: the line that is no GBK text
  std::string part;
  // "BB0001: line 12 holds bytes that are no GBK text" for a refusal.
  std::string Text() const;
};
// Stores lines 0 .. count - 1 of the image as the part's list, count its kind's lines. A
// line that is no GBK text refuses the write and the part keeps its old list.
PartListWrite WritePartProperties(vx::VxUnit& part, const PartPropertyImage& image);

}  // namespace kv::parts
