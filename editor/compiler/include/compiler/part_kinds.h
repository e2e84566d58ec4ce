// The encoder and the renderer of each part kind, in one table the screen stage reads: the
// encoder turns the part's property lines into its record, the renderer makes its state
// pictures. A kind without an encoder gets a record of zeros, one without a renderer an
// empty picture.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "compiler/project_view.h"
#include "compiler/trend_groups.h"
#include "pictures/screen_capture.h"
#include "records/part_record.h"

namespace vx {
class VxUnit;
}

namespace kv {
class AddressConverters;
}

namespace kv::compiler {

class RecordDump;

// One part as the screen stage hands it to its kind's encoder and renderer.
struct PartJob {
  int32_t kind = 0;  // as listed: 29 stays 29 (its encoder is 28's)
  vx::VxUnit* unit = nullptr;
  const std::vector<std::string>* lines = nullptr;  // property lines, GBK
  int screen = 0;
  int slot = 0;         // 0-based slot of the screen, also the part's picture number
  PictureRect rect;     // the part's rectangle as its slot holds it
  uint8_t* pageSlot = nullptr;  // the part's 256 bytes of the page image
  const ProjectView* project = nullptr;
  const LinkSettings* links = nullptr;  // the project's two link records
  AddressConverters* converters = nullptr;
  RecordDump* dump = nullptr;  // debug mode only
  ScreenCapture* pictures = nullptr;
  TrendGroupTable* trendGroups = nullptr;  // the compile's; XY and trend graphs append to it
};

// "" when the record was made, else the error naming the part.
using PartEncoder = std::function<std::string(const PartJob&, PartRecord&)>;
// Makes the part's picture ("s_p.jpg" in the picture store) through the capture stage.
using PartRenderer = std::function<PictureStatus(PartJob&)>;

struct PartKindEntry {
  PartEncoder encode;
  PartRenderer render;
};

// A pass over the whole screen before its parts (the screen-wide state pictures of a
// group of kinds): the capture stage, the screen number and the screen's parts in the
// sheet's drawing order.
struct ScreenPassJob {
  ScreenCapture* pictures = nullptr;
  int screen = 0;
  const std::vector<vx::VxUnit*>* parts = nullptr;
};
using ScreenPass = std::function<PictureStatus(const ScreenPassJob&)>;

class PartKindTable {
 public:
  // The kinds the editor has: every compiled kind encoded by the part record encoder and
  // drawn by its state pictures (part_pictures.h), the timers and dynamic shapes (23,
  // 24, 81) with an empty picture; the screen-wide passes of the state groups.
  static PartKindTable Standard();

  void Set(int32_t kind, PartKindEntry entry) { entries_[kind] = std::move(entry); }
  // Null for a kind the table does not hold.
  const PartKindEntry* Find(int32_t kind) const;
  // The passes run over each screen, in order, before its parts.
  void AddScreenPass(ScreenPass pass) { passes_.push_back(std::move(pass)); }
  const std::vector<ScreenPass>& ScreenPasses() const { return passes_; }

 private:
  std::map<int32_t, PartKindEntry> entries_;
  std::vector<ScreenPass> passes_;
};

}  // namespace kv::compiler
