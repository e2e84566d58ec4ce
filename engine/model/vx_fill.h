// The fill renderer: colour gradients in bands, two-colour pattern brushes anchored at the
// sheet origin and tiled drawings, inside a unit's bounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/draw/draw.h"

namespace vx {
class VxClientTransform;
class VxPicture;
struct VxPictureOwner;
struct VxPatternInfo;
}  // namespace vx

namespace vx {

// What the fill reads of a unit; the unit's painting fills it in.
struct VxFillSpec {
    int pattern = 0;
    std::int32_t frontColor = 0;  // stored colours, resolved here with grey allowed
    std::int32_t backColor = 0xFFFFFF;
    double left = 0, top = 0, right = 0, bottom = 0;  // bounds, sheet units
    double zoom = 1;
    bool circle = false;  // a shape of kind "circle" (code 241 draws ellipses)
    // Sheet (unit-local) coordinates to device pixels: through toClient when set, else
    // toDevice; identity when neither is.
    const VxClientTransform* toClient = nullptr;
    std::function<kv::draw::PointF(kv::draw::PointF)> toDevice;
};

// A unit's gradient fill as its last paints made it: the values it was made from (the fill,
// the bounds, the zoom, the client transform, the outline it is clipped to) and the pixels
// it painted. Painted again while a paint hands over the same values to a device of the
// size, viewport and fill mode the pixels were kept for. Two entries, so that a unit that
// paints its own shadow, or shows in a preview and in the view, keeps both.
// What every unit keeps together is held within a budget: past it a fill is painted afresh
// and kept nowhere, so a document of many large gradients holds no more than the budget.
struct VxFillMemo {
    struct Entry {
        std::vector<double> key;
        kv::draw::KeptFigures kept;
        bool valid = false;
        std::size_t charged = 0;  // the bytes this entry counts against the budget

        Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry() { Release(); }
        // Frees what the entry keeps and gives its bytes back to the budget.
        void Release();
        // Counts the bytes the entry now holds against the budget.
        void Charge();
    };
    Entry entries[2];
    int next = 0;  // the entry a new fill replaces
    // The region the unit's fills are clipped to, as its last paint built it, with the values
    // it follows from (the unit's class, its outline in client pixels with the outline's
    // kinds, the window it was built within); the same values give the same region.
    std::vector<double> regionKey;
    kv::draw::Region region;
};

// The bytes all kept fills hold, whether another may be kept, and the budget (64 MiB unless
// set; the previous budget is returned).
std::size_t VxFillMemoBytes();
bool VxFillMemoHasRoom();
std::size_t VxSetFillMemoBudget(std::size_t bytes);

// One entry of the pattern table: nothing (entry 0), an 8 x 8 two-colour brush, or a tile
// painted by `paintTile` into the device, whose units cover `tileBounds`.
struct VxPatternEntry {
    enum class Kind { Null, Brush, Tile };
    Kind kind = Kind::Null;
    std::array<std::uint8_t, 8> rows{};
    kv::draw::Rect tileBounds;
    std::function<void(kv::draw::Device&)> paintTile;
};

inline constexpr int kFirstGradient = 241;
inline constexpr int kLastGradient = 253;
inline constexpr int kMaxBands = 255;

// The number of bands a gradient code paints for the spec.
int GradientBandCount(const VxFillSpec& spec);
// The band polygons of band k of n, four points each, in sheet coordinates.
std::vector<std::array<kv::draw::PointF, 4>> GradientBand(const VxFillSpec& spec, int k, int n);
// The colour of band k of n.
kv::draw::Color GradientBandColor(const VxFillSpec& spec, int k, int n);

// Paints the fill of the pattern code alone (no clip, no picture) with the null pen.
// sheetOrigin is the device position of the sheet's origin, the anchor of brushes and tiles.
void FillPattern(kv::draw::Device& dc, const VxFillSpec& spec, const std::vector<VxPatternEntry>& table,
                 kv::draw::Point sheetOrigin);

// The run-mode hatch over a selected unit: the selection pattern in the selection colour.
struct VxSelectionHatch {
    bool on = false;  // run mode, selection shown, unit selected and not a text unit
    int pattern = 0;
    std::int32_t color = 0;
};

// The colour with its HSV value lowered by the step when above 0.5, else raised by it;
// the step is 0.2 with smallStep, else 0.5. Hue and saturation are kept.
kv::draw::Color ContrastColor(kv::draw::Color c, bool smallStep = true);

// Paints the unit's fill, its picture and the selection hatch, clipped to the unit's region
// (given in device pixels, before the viewport offset; null when the unit has none). A unit
// with a parent but without a region paints nothing. The device's clip is restored.
// With `keep` set, a gradient without picture and hatch is filled into it and painted from
// there, and FillUnit returns true; it returns false when nothing was kept (another fill,
// or a fill too large to keep).
bool FillUnit(kv::draw::Device& dc, const VxFillSpec& spec, const kv::draw::Region* unitRegion, bool hasParent,
              VxPicture* picture, const VxPictureOwner* pictureOwner, const std::vector<VxPatternEntry>& table,
              kv::draw::Point sheetOrigin, const VxSelectionHatch& hatch = {}, kv::draw::KeptFigures* keep = nullptr);

// The fill entries of the pattern library's table: brushes as they are, sheets as tiles
// that paint the sheet's units (in the library's own scale) over the union of their bounds.
std::vector<VxPatternEntry> PatternEntriesFrom(const std::vector<VxPatternInfo>& table);
// The table units fill from: the pattern library's once start-up has loaded it (kept in
// step with it when a script changes the library), otherwise the built-in table given.
const std::vector<VxPatternEntry>& LibraryPatterns(const std::vector<VxPatternEntry>& builtIn);

}  // namespace vx
