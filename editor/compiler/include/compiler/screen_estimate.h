// The estimate of a screen's parts and picture bytes before it is compiled: the screen
// stage refuses a screen of 100 counted parts or 5242880 estimated bytes.
#pragma once
#include <cstdint>

#include "compiler/project_view.h"

namespace vx {
class VxElement;
}

namespace kv::compiler {

inline constexpr int kMaxScreenParts = 100;
inline constexpr uint64_t kMaxScreenPictureBytes = 5242880;

struct ScreenEstimate {
  int parts = 0;       // counted parts
  uint64_t bytes = 0;  // estimated picture bytes, the background included
};

// Per unit of the sheet by its kind (width and height truncated to whole pixels):
//   1, 14, 28                                       w x h x 8
//   2, 3, 4, 30, 31, 78                             w x h x 4
//   6, 15, 27                                       w x h x 2 x property line 522
//   7, 12, 13, 16, 17, 19, 20, 21, 32, 33, 34, 77, 80  w x h x 2
//   22                                              w x h x 14
//   23, 24                                          nothing (counted)
//   25                                              w x h x 2 x property line 11
//   26                                              w x h x 2 x property line 12
//   79                                              w x h x 6
// other kinds are not counted; then the stored panel width x height x 2 for the
// background. Negative sizes and state counts count as 0.
ScreenEstimate EstimateScreenPictures(const vx::VxElement& sheet, const ProjectView& project);

}  // namespace kv::compiler
