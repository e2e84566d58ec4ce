// The graphics driver: strokes in a unit's line style, colour resolution (system colours and
// grey printing), the dotted selection frame and the region helpers behind clipping, hit
// tests and link-line ends. Coordinates are device pixels as doubles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/vx_geometry.h"
#include "engine/api/graphics.h"
#include "engine/model/vx_markers.h"
#include "platform/draw/draw.h"

namespace vx {

class VxDocument;
class VxFilledUnit;
class VxUnit;
struct VxPatternEntry;

inline constexpr int kLineTypeCount = 16;
// Device coordinates are kept within this many pixels of the origin: far beyond any
// window, and small enough that the device's own rectangle arithmetic cannot overflow.
inline constexpr double kMaxDeviceCoordinate = 1 << 24;
// A client coordinate rounded for the device (halves away from zero), clamped to
// +-kMaxDeviceCoordinate; NaN gives 0.
int DeviceCoordinate(double v);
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
bool PolyDrawRounded(kv::draw::Device& dc, const kv::draw::PointF* points, const std::uint8_t* kinds, int count);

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
bool DrawSelectionFrame(kv::draw::Device& dc, const kv::draw::PointF* corners, std::int32_t selectionColor);

// Region of a closed polygon or of a path with the given fill mode, points rounded.
kv::draw::Region PolygonRegion(const kv::draw::PointF* points, int count);
kv::draw::Region PathRegion(const kv::draw::PointF* points, const std::uint8_t* kinds, int count,
                            kv::draw::FillMode mode);
// Where the segment from an outside point enters the rectangle.
bool ClipSegmentToRect(kv::draw::PointF from, kv::draw::PointF to, const kv::draw::Rect& r, kv::draw::PointF& out);
// Where the segment first meets the region; false when from lies inside it or it is missed.
// On success to becomes that point as well.
bool NearestOutlinePoint(const kv::draw::Region& region, kv::draw::PointF from, kv::draw::PointF& to,
                         kv::draw::PointF& out);

// The stroke style of a filled unit (line type, width, colour, end cap of a line unit);
// the width is in device pixels: the stored width times the zoom when the document scales
// line widths.
VxLineStyle UnitLineStyle(const VxUnit& unit, bool printing);
// Strokes the path in the unit's line style; anti-aliased when the system parameter
// GraphDriver is 1 (the smooth driver bound) and the device is not printing. Nothing for
// line type 0.
bool StrokeUnitPath(VxGraphics& dc, const VxUnit& unit, const kv::draw::PointF* points, const std::uint8_t* kinds,
                    int count);

// Fills the inside of a filled unit (its pattern, gradient or picture) clipped to the
// unit's region, with the selection hatch over a selected unit in run mode when the
// document shows the selection; circle: the gradient bands of an ellipse.
void FillUnitInside(VxGraphics& dc, VxFilledUnit& unit, bool circle);

// Every byte of target becomes round(other x percent / 100 + target x (1 - percent / 100))
// over other's width and height; nothing when either bitmap is null or other is larger.
bool BlendDib(kv::draw::Bitmap& target, const kv::draw::Bitmap& other, int percent);

// The area a unit covers in client pixels, for clipping its fill, hit tests and link-line
// ends: texts and plain units their rotated frame, elements the union of their shown and
// unlocked children, shapes and lines with a pattern or a picture their outline; empty for
// everything else ("no region").
// Only the part within the given client rectangle is built, so that huge units at high
// zoom stay cheap: callers pass the area they look at (the window, the pixels around a
// click, the rectangles they test).
kv::draw::Region BuildUnitRegion(VxUnit& unit, const kv::draw::Rect& within);
bool UnitContainsPoint(VxUnit& unit, VxIntPoint point);
// The region of a closed polygon in client pixels, built within the rectangle only.
kv::draw::Region PolygonRegionWithin(const kv::draw::PointF* points, int count, const kv::draw::Rect& within);
// Narrows the device's clip to a region in client pixels (intersected with the clip it
// has); the previous clip goes to `saved`, and RestoreClip puts it back.
struct VxSavedClip {
    bool had = false;
    kv::draw::Region region;
};
VxSavedClip ClipTo(kv::draw::Device& dc, const kv::draw::Region& client);
void RestoreClip(kv::draw::Device& dc, const VxSavedClip& saved);
// The unit's region within the rectangle as rectangles (right and bottom exclusive);
// empty without a region.
std::vector<VxIntRect> GetUnitRegionRects(VxUnit& unit, const kv::draw::Rect& within);
// Where the segment from `from` to `to` first meets the unit's region; on success `to`
// moves there as well. False without a region and when `from` lies inside it.
bool NearestOutlinePoint(VxUnit& unit, kv::draw::PointF from, kv::draw::PointF& to, kv::draw::PointF& out);

// Draws handle image `image` centred on the client point: selection handles (4 unit,
// 5 library element, 8 highlighted unit), node handles (7), point handles (9 to 12) and
// markers (0 to 3). Images 8, 11 and 12 show at 40 percent opacity.
void DrawHandle(kv::draw::Device& dc, int x, int y, int image);

// The pattern table units fill from: index 0 none, 1 to 7 the built-in patterns (solid,
// horizontal, vertical, rising and falling diagonals, square and diagonal grid) until the
// start-up loads the pattern library into it.
std::vector<VxPatternEntry>& UnitPatterns();

}  // namespace vx
