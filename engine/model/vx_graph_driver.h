// The graphics driver: strokes in a unit's line style, colour resolution (system colours and
// grey printing), the dotted selection frame and the region helpers behind clipping, hit
// tests and link-line ends. Coordinates are device pixels as doubles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace vx {

inline constexpr int kLineTypeCount = 16;
inline constexpr int kMaxDashValues = 6;

// The line-type table: dash and gap lengths in units of the line width, comma separated.
std::vector<std::string>& LineTypes();
// Fills out with at most six dash values of the line type; 0 for an index outside the table.
int GetDashPattern(int lineType, int* out);

struct VxLineStyle {
  int lineType = 1;
  double width = 0;
  std::int32_t color = 0;  // stored colour; negative values are system colours
  bool lineUnit = false;   // class 6
  int endCap = 0;          // 1: round caps and joins (line units only)
  bool printing = false;
};

// The pen a stroke of the style uses; a null pen for line type 0.
kv::draw::Pen MakeStrokePen(const VxLineStyle& style);
// Strokes the path (move-to, line-to, Bezier-to kinds). With smooth set (graph driver 1,
// not printing) the device draws anti-aliased with unrounded points.
bool StrokePath(kv::draw::Device& dc, const VxLineStyle& style, const kv::draw::PointF* points,
                const std::uint8_t* kinds, int count, bool smooth);
bool PolyDrawRounded(kv::draw::Device& dc, const kv::draw::PointF* points,
                     const std::uint8_t* kinds, int count);

// Grey printing: set while printing without colour, with the paper colour.
struct VxGreyPrint {
  bool on = false;
  kv::draw::Color paper = 0xFFFFFF;
};
VxGreyPrint& GreyPrint();
// A system colour by its index (the classic defaults); black for unknown indices.
kv::draw::Color SystemColor(int index);
kv::draw::Color ResolveColor(std::int32_t color, bool allowGrey);

// One-pixel dotted frame through four points in the selection line colour.
bool DrawSelectionFrame(kv::draw::Device& dc, const kv::draw::PointF* corners,
                        std::int32_t selectionColor);

// Region of a closed polygon or of a path with the given fill mode, points rounded.
kv::draw::Region PolygonRegion(const kv::draw::PointF* points, int count);
kv::draw::Region PathRegion(const kv::draw::PointF* points, const std::uint8_t* kinds, int count,
                            kv::draw::FillMode mode);
// Where the segment from an outside point enters the rectangle.
bool ClipSegmentToRect(kv::draw::PointF from, kv::draw::PointF to, const kv::draw::Rect& r,
                       kv::draw::PointF& out);
// Where the segment first meets the region; false when from lies inside it or it is missed.
// On success to becomes that point as well.
bool NearestOutlinePoint(const kv::draw::Region& region, kv::draw::PointF from,
                         kv::draw::PointF& to, kv::draw::PointF& out);

}  // namespace vx
