// Line units: point data, the change codes that edit it (each turned into its inverse),
// the points text and the line's attributes in XML and binary form.
#include "engine/model/vx_line.h"

#include <algorithm>
#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_name_index.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_points_text.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/model/vx_unit_binary_fields.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_class.h"

namespace vx {

namespace {

// Binary tags (ORDER: the XML attributes in WriteXmlAttributes).
enum LineTag : uint16_t {
    // The numbers are stored in the binary form, so changing one would make data already written
    // read back as another field. WriteBinaryAttributes and ReadLineField have to agree on them.
    kTagStartArrow = 69,
    kTagEndArrow = 70,
    kTagEndCap = 71,
    kTagFillMode = 72,
    kTagJoinIcon = 73,
    kTagLineIcon = 74,
    kTagLineIconLocation = 75,
    kTagLinkMode = 76,
    kTagPoints = 77,
    kTagLineOffset = 78,
};

// A tab does not count as a blank here, so it stays part of the token it stands in.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }

// Reads a leading integer and gives 0 for a value outside 0..high, so a bad attribute falls back
// to 0 instead of being clamped: with high = 3, "3" gives 3 and "4" gives 0.
int32_t ByteInRange(std::u16string_view value, int32_t high) {
    int32_t v = VxLeadingInt(value);
    return v < 0 || v > high ? 0 : v;
}

// point -> x "," y ["," kind], each number of the plain shape (number_detail::
// ReadPlainNumber) and the token ending after the last: what the reading below gives of
// such a token (no number of that shape holds a comma or a blank, so each ends where the
// reading cuts it), read in one pass. Returns the token's end, or nullptr for any other
// token, which that reading takes.
const char16_t* ReadPlainPoint(const char16_t* p, const char16_t* const end, VxPoint& point, uint8_t& kind) {
    using number_detail::ReadPlainNumberEnd;
    // k starts at 0, so a token without a third number gets kind 0.
    double x, y, k = 0;
    p = ReadPlainNumberEnd(p, end, x);
    if (p == nullptr || p == end || *p != u',') return nullptr;
    p = ReadPlainNumberEnd(p + 1, end, y);
    if (p == nullptr) return nullptr;
    // The third number is optional, but once its comma is there the number has to follow; "1,2,"
    // is left to the slower reading.
    if (p != end && *p == u',' && (p = ReadPlainNumberEnd(p + 1, end, k)) == nullptr) return nullptr;
    if (p != end && !IsSpace(*p)) return nullptr;
    // The results are stored after the last check, so a refused token leaves point and kind
    // untouched.
    point = {x, y};
    kind = static_cast<uint8_t>(VxCutToInt32(k) & 0x0F);
    return p;
}

// The points a line's constructor makes room for, the two most lines have: the readers
// read a line's points into its own arrays, which then take no block of their own.
constexpr size_t kReadIntoPoints = 2;

// What a line's arrays held before a reader emptied them to read into them, to be put back
// when the reading fails or gives no points. A few points are copied, and the arrays keep
// their room; more are taken over whole, and the reader's arrays start without room.
class PointsKept {
public:
    // Has to be built before the reader touches the arrays, because it empties them itself. It
    // holds references, so the vectors must outlive it.
    PointsKept(std::vector<VxPoint>& points, std::vector<uint8_t>& kinds)
        : points_(points), kinds_(kinds), count_(points.size()) {
        if (count_ <= kReadIntoPoints) {
            std::copy(points.begin(), points.end(), fewPoints_);
            std::copy(kinds.begin(), kinds.end(), fewKinds_);
            points.clear();
            kinds.clear();
        } else {
            manyPoints_.swap(points);
            manyKinds_.swap(kinds);
        }
    }
    PointsKept(const PointsKept&) = delete;
    PointsKept& operator=(const PointsKept&) = delete;

    // Undoes a read that went wrong, whatever the arrays hold by then. It uses the same limit as
    // the constructor, so the points come back from the store they were put in.
    void PutBack() {
        if (count_ <= kReadIntoPoints) {
            points_.assign(fewPoints_, fewPoints_ + count_);
            kinds_.assign(fewKinds_, fewKinds_ + count_);
            // A long text that failed leaves no room it asked for behind.
            if (points_.capacity() > kReadIntoPoints) points_.shrink_to_fit(), kinds_.shrink_to_fit();
        } else {
            // The swap hands the earlier blocks back without copying; the half-read points end up
            // in the members and are freed with this object.
            points_.swap(manyPoints_);
            kinds_.swap(manyKinds_);
        }
    }

private:
    std::vector<VxPoint>& points_;
    std::vector<uint8_t>& kinds_;
    // The point count before the read. It picks the store in use and tells how many entries of the
    // small arrays are filled; the rest are never read.
    const size_t count_;
    VxPoint fewPoints_[kReadIntoPoints];
    uint8_t fewKinds_[kReadIntoPoints];
    std::vector<VxPoint> manyPoints_;
    std::vector<uint8_t> manyKinds_;
};

}  // namespace

namespace line_detail {

// Appends the points of a text to the two arrays and returns 0 or an error code. On an error the
// points read so far stay in the arrays, so a caller that needs its old points must keep them
// itself, as ReadPointsText does with PointsKept. Text without commas, or with an odd number of
// them, yields no points and no error.
int ParsePointsText(std::u16string_view text, std::vector<VxPoint>& points, std::vector<uint8_t>& kinds,
                    bool plain) {
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    // The number of points is taken from the commas, two for each point in the form FormatPoints
    // writes: "0,0,0 10,5,1" has four commas, so two points. This sizes both arrays once and also
    // bounds the loop below.
    const size_t commas = static_cast<size_t>(std::count(p, end, u','));
    if (commas == 0 || commas % 2 != 0) return 0;
    const size_t count = commas / 2;
    points.reserve(count);
    kinds.reserve(count);
    auto view = [](const char16_t* from, const char16_t* to) {
        return std::u16string_view(from, static_cast<size_t>(to - from));
    };
    while (points.size() < count) {
        while (p != end && IsSpace(*p)) ++p;
        // Trailing blanks can use up the text before the expected count is reached; the points
        // found so far are then the result.
        if (p == end) break;
        VxPoint point{};
        uint8_t kind = 0;
        // The quick reading leaves p alone when it refuses a token, so the general reading below
        // starts again at the same place.
        if (const char16_t* const next = plain ? ReadPlainPoint(p, end, point, kind) : nullptr) {
            p = next;
            points.push_back(point);
            kinds.push_back(kind);
            continue;
        }
        const char16_t* const token = p;
        const char16_t* first = nullptr;
        const char16_t* second = nullptr;
        // Finds the token's end and its first two commas in one pass. Later commas are passed
        // over, so the third part runs to the token's end, and of "1,2,3,4" the kind is read from
        // "3,4" as 3.
        for (; p != end && !IsSpace(*p); ++p) {
            if (*p != u',' || second != nullptr) continue;
            if (first == nullptr) first = p;
            else second = p;
        }
        // A token without a comma has no y, which makes the whole text an error and not just this
        // point.
        if (first == nullptr) return kErrReadLinePoints;
        ParseNumberPrefix(view(token, first), point.x);
        ParseNumberPrefix(view(first + 1, second != nullptr ? second : p), point.y);
        points.push_back(point);
        // Just the low four bits of the kind are kept, as in the quick reading: 17 becomes 1.
        kinds.push_back(second == nullptr ? 0 : static_cast<uint8_t>(VxLeadingInt(view(second + 1, p)) & 0x0F));
    }
    return 0;
}

}  // namespace line_detail

using line_detail::ParsePointsText;

// --- decorations ---------------------------------------------------------------------------

std::vector<VxUnit*>& VxDecorationLibrary(VxDecorationLibraryId library) {
    // Shared by all lines and created on first use. The vectors hold plain pointers, so whoever
    // fills them remains responsible for the units; SetDecoration works on copies.
    static std::vector<VxUnit*> libraries[3];
    return libraries[static_cast<int>(library) % 3];
}

namespace {

// While a decoration is copied its own decorations are not attached: a library entry
// naming itself would copy itself without end.
int g_copyingDecoration = 0;

// The scale a decoration is kept at for a line width.
double DecorationScale(double width) { return (std::max(width, 2.0) + 0.5) / 2.5; }

// What the index of a decoration code names: the decoration and its library.
struct DecorationSlot {
    const char16_t* name;
    VxDecorationLibraryId library;
};

// Maps a change code to the name its decoration is stored under and the library its index points
// into. Both arrows draw on one library but have separate names, so a line can carry both. Null
// means the code is not about a decoration, which AttachDecoration relies on to ignore the other
// byte fields.
const DecorationSlot* SlotOf(int32_t code) {
    static const DecorationSlot arrow1{u"arrow1", kLibraryArrows}, arrow2{u"arrow2", kLibraryArrows},
        lineIcon{u"lineicon", kLibraryLineIcons}, joinIcon{u"joinicon", kLibraryJoinIcons};
    switch (code) {
    case kChangeStartArrow: return &arrow1;
    case kChangeEndArrow: return &arrow2;
    case kChangeLineIcon: return &lineIcon;
    case kChangeJoinIcon: return &joinIcon;
    default: return nullptr;
    }
}

// The unit a library entry stands for: an element holding exactly one unit gives that unit.
const VxUnit* EntryUnit(const VxUnit* entry) {
    if (entry != nullptr && entry->ClassId() == kClassElement) {
        const auto* element = static_cast<const VxElement*>(entry);
        // An element with no unit or with several stays whole, and the element itself is the
        // decoration.
        if (element->UnitCount() == 1) return element->UnitAt(0);
    }
    return entry;
}

// Applies a change to a unit directly: decorations are not on any sheet.
void ApplyTo(VxUnit* unit, VxChange c) {
    c.unit = unit;
    unit->ApplyChange(c);
}

}  // namespace

// Collects the lines inside a decoration, descending into nested elements, so that width and color
// can be set on each of them. Null or a unit of another class gives an empty list.
std::vector<VxLine*> DecorationLines(VxUnit* decoration) {
    std::vector<VxLine*> lines;
    if (decoration == nullptr) return lines;
    if (decoration->ClassId() == kClassLine) {
        lines.push_back(static_cast<VxLine*>(decoration));
    } else if (decoration->ClassId() == kClassElement) {
        auto* element = static_cast<VxElement*>(decoration);
        for (int i = 0; i < element->UnitCount(); ++i)
            for (VxLine* line : DecorationLines(element->UnitAt(i))) lines.push_back(line);
    }
    return lines;
}

// The decorations are held by the line and not by a sheet, so they have to be handed to the new
// document here, after the line itself.
void VxLine::MoveToDocument(VxDocument* document) {
    VxFilledUnit::MoveToDocument(document);
    if (decorations_)
        for (auto& [name, unit] : *decorations_) unit->MoveToDocument(document);
}

// Looks the name up by binary search, which works because SetDecoration inserts at the sorted
// place. The protection is set again on each call, since the document's line width zooming may
// have changed since the decoration was attached.
VxUnit* VxLine::GetDecoration(std::u16string_view name) {
    if (!decorations_) return nullptr;
    auto it = std::lower_bound(decorations_->begin(), decorations_->end(), name,
                               [](const auto& entry, std::u16string_view key) { return entry.first < key; });
    if (it == decorations_->end() || it->first != name) return nullptr;
    VxUnit* unit = it->second.get();
    const bool zoomed = document_ != nullptr && document_->ZoomLineWidth();
    ApplyTo(unit, VxChange(unit, kChangeProtect, zoomed ? 0 : kProtectFixedSize));
    return unit;
}

// Replaces the decoration of that name with a fitted copy of the entry; a null entry just removes
// the old one. The library unit itself is not altered. The steps work on the copy before it is
// stored, and ColorDecorations comes last because it walks the stored decorations.
void VxLine::SetDecoration(std::u16string_view name, const VxUnit* entry) {
    // The search is repeated at each use, as the erase below and the later creation of the list
    // would leave an earlier position invalid.
    const auto place = [this, name] {
        return std::lower_bound(decorations_->begin(), decorations_->end(), name,
                                [](const auto& e, std::u16string_view key) { return e.first < key; });
    };
    if (decorations_) {
        auto it = place();
        if (it != decorations_->end() && it->first == name) decorations_->erase(it);
    }
    const VxUnit* source = EntryUnit(entry);
    // The counter covers just the copying: lines loaded meanwhile skip their own decorations in
    // Loaded and AttachDecoration. It is a counter and not a flag so that nested copies unwind
    // properly.
    ++g_copyingDecoration;
    std::unique_ptr<VxUnit> copy(source != nullptr ? VxCopyUnit(document_, *source) : nullptr);
    --g_copyingDecoration;
    if (copy) {
        // Offsets the copy by minus its own left and top, so that its position in the library does
        // not carry over to the line.
        ApplyTo(copy.get(), VxChange(nullptr, kChangeOffset, 0, -copy->Left(), -copy->Top()));
        copy->SetLabelOwner(this);
        copy->StoreName(name);
        copy->Scale(DecorationScale(lineWidth_));
        for (VxLine* line : DecorationLines(copy.get())) {
            // The width is set directly and not through a change, as a kChangeLineWidth would run
            // ScaleDecorations on the copy's lines. The cached bounds depend on the width and are
            // dropped by hand.
            line->lineWidth_ = lineWidth_;
            line->InvalidateBoundsCache();
        }
        const bool zoomed = document_ != nullptr && document_->ZoomLineWidth();
        ApplyTo(copy.get(), VxChange(nullptr, kChangeProtect, zoomed ? 0 : kProtectFixedSize));
        if (!decorations_) decorations_ = std::make_unique<Decorations>();
        decorations_->emplace(place(), std::u16string(name), std::move(copy));
        ColorDecorations();
    }
    // Done even when nothing was attached, because removing a decoration also changes what the
    // line covers.
    InvalidateBoundsCache();
    Invalidate(false);
}

// Brings the stored decoration in line with the index field of the given code. It reads the field
// and not the change, so the field has to be set first, as ApplyByteChange does.
void VxLine::AttachDecoration(int32_t code) {
    const DecorationSlot* slot = SlotOf(code);
    if (slot == nullptr || g_copyingDecoration > 0) return;
    const int32_t index = code == kChangeStartArrow ? startArrow_
                          : code == kChangeEndArrow ? endArrow_
                          : code == kChangeLineIcon ? lineIcon_
                                                    : joinIcon_;
    const std::vector<VxUnit*>& library = VxDecorationLibrary(slot->library);
    // Index 0 is no decoration; an index beyond the library changes the field only.
    if (index == 0) SetDecoration(slot->name, nullptr);
    else if (static_cast<size_t>(index) < library.size())
        SetDecoration(slot->name, library[static_cast<size_t>(index)]);
}

// Must run after lineWidth_ has its new value, with the earlier width passed in. The units are
// already scaled for the old width, so they are scaled by the ratio: from width 2 to 7 the factor
// is 3 / 1 = 3, while from 1 to 2 it is 1 and the size stays.
void VxLine::ScaleDecorations(double oldWidth) {
    if (!decorations_) return;
    const double factor = DecorationScale(lineWidth_) / DecorationScale(oldWidth);
    for (auto& [name, unit] : *decorations_) {
        unit->Scale(factor);
        for (VxLine* line : DecorationLines(unit.get())) {
            line->lineWidth_ = lineWidth_;
            line->InvalidateBoundsCache();
        }
    }
}

// The front and back colors get the line color too, so filled arrowheads match the line they sit
// on. The fields are set directly, without change records.
void VxLine::ColorDecorations() {
    if (!decorations_) return;
    for (auto& [name, unit] : *decorations_)
        for (VxLine* line : DecorationLines(unit.get())) line->lineColor_ = line->frontColor_ = line->backColor_ = lineColor_;
}

// Scales the points about the line's origin, which itself stays put: with xOrigin_ 10 and factor
// 2, x = 15 becomes 20. The bounds are then taken from the moved points.
void VxLine::Scale(double factor) {
    for (VxPoint& p : points_) p = {xOrigin_ + factor * (p.x - xOrigin_), yOrigin_ + factor * (p.y - yOrigin_)};
    RecomputeBounds();
}

VxLine::VxLine(VxDocument* document) : VxFilledUnit(document) {
    // Room for the two points most lines have, which the readers then read into.
    points_.reserve(kReadIntoPoints);
    kinds_.reserve(kReadIntoPoints);
    // A line starts with one point, and the editing code keeps at least one: ResizePoints,
    // ApplyPointChange and AssignPoints refuse to go to zero. Code that calls points_.front() or
    // points_.back() without a check depends on it.
    points_.push_back({0, 0});
    kinds_.push_back(kPointMoveTo);
    selectMode_ = 1;
}

// Being a link line is a matter of the type name and not of a class or flag, so setting another
// type changes how GetHandleCursor treats the line.
bool VxLine::IsLinkLine() const { return VxAttributeNameIs(type_, u"linkline"); }

int32_t VxLine::ScriptClassId() const { return kVxClassLine; }

// Sends an integer change through Notify instead of editing the fields here, so the edit arrives
// at ApplyChange as a record that can be inverted. The result is 0 whether or not the change had
// an effect.
int VxLine::Send(int32_t code, int32_t value) {
    Notify(VxChange(this, code, value));
    return 0;
}

// A count outside 1..kVxMaxLinePoints is dropped silently, and the caller still gets 0.
int VxLine::SetPointCount(int32_t v) {
    if (v >= 1 && v <= kVxMaxLinePoints) Send(kChangePointCount, v);
    return 0;
}

int VxLine::SetLineOffset(double v) {
    Notify(VxChange(this, kChangeLineOffset, 0, v));
    return 0;
}

// Anything outside 1..3 means mode 0. Unlike the setters around it, this one writes the field
// directly and marks the line modified, so no change record is made.
int VxLine::SetLinkMode(int32_t v) {
    uint8_t mode = v >= 1 && v <= 3 ? static_cast<uint8_t>(v) : 0;
    if (mode == linkMode_) return 0;
    linkMode_ = mode;
    MarkModified();
    return 0;
}

int VxLine::MovePoint(int index, double x, double y) {
    Notify(VxChange(this, kChangeMovePoint, index, x, y));
    return 0;
}

// The kind travels in ptrArg because the index and both coordinates take the other arguments;
// ApplyPointChange reads it back from there.
int VxLine::InsertPoint(int index, double x, double y, uint8_t kind) {
    VxChange c(this, kChangeInsertPoint, index, x, y);
    c.ptrArg = kind;
    Notify(std::move(c));
    return 0;
}

int VxLine::DeletePoint(int index) { return Send(kChangeDeletePoint, index); }
int VxLine::ReversePath() { return Send(kChangeReversePoints, 0); }

int VxLine::SetPointKind(int index, uint8_t kind) {
    VxChange c(this, kChangePointKind, index);
    c.ptrArg = kind;
    Notify(std::move(c));
    return 0;
}

// New points are copies of the last one, so growing a line does not alter its shape or bounds.
// Shrinking can, and the bounds are not recomputed here: that is left to the caller, as
// ApplyChange does.
void VxLine::ResizePoints(int count) {
    count = std::max(count, 1);
    // Copied by value, since a reference into the vector would not survive the resize.
    VxPoint last = points_.back();
    points_.resize(count, last);
    kinds_.resize(count, kPointLineTo);
    MarkModified();
}

// Takes over both arrays or, when they are empty or differ in length, leaves the line as it is.
// The two must stay equally long, because the code indexes kinds_ with point indexes.
void VxLine::AssignPoints(std::vector<VxPoint> points, std::vector<uint8_t> kinds) {
    if (points.empty() || points.size() != kinds.size()) return;
    // A path has to begin with a move, whatever kind the caller gave the first point.
    kinds.front() = kPointMoveTo;
    points_ = std::move(points);
    kinds_ = std::move(kinds);
    RecomputeBounds();
}

// The unit's rectangle is derived from the points, so code that edits points_ directly has to call
// this afterwards. The cached bounds are dropped separately, as they also depend on things like
// the width and the decorations.
void VxLine::RecomputeBounds() {
    VxRect r = VxRect::FromPoints(points_.data(), PointCount());
    SetRect(r.left, r.top, r.right, r.bottom);
    InvalidateBoundsCache();
}

// The base moves the unit's own geometry and the points follow by the same amount, so the bounds
// still fit and need no recomputing.
void VxLine::OffsetBy(double dx, double dy) {
    VxFilledUnit::OffsetBy(dx, dy);
    for (VxPoint& p : points_) p.x += dx, p.y += dy;
}

// --- link feet ---------------------------------------------------------------------------

bool VxLine::IsLinkFootFree(int foot) const { return (foot == 0 || foot == 1) && EndsLink(); }

bool VxLine::IsLinkFootFixed(int foot) const { return foot == 2 && CentreLinks(); }

// Feet 0 and 1 are the first and last point, turned from the line's coordinates into client ones;
// other feet are the base's business. Adding or deleting an end point therefore moves the foot.
bool VxLine::GetLinkFootPoint(int foot, VxPoint& point) {
    if (foot != 0 && foot != 1) return VxFilledUnit::GetLinkFootPoint(foot, point);
    point = foot == 0 ? points_.front() : points_.back();
    LocalToClient(&point, 1);
    return true;
}

// The ends are moved when EndsLink() allows it, and other feet when CentreLinks() does; otherwise
// the call does nothing.
void VxLine::MoveLinkFootTo(int foot, VxPoint point) {
    if (foot == 0 || foot == 1) {
        // A line whose link mode keeps its ends free stays put.
        if (EndsLink()) MoveFoot(foot, point);
    } else if (CentreLinks()) {
        VxFilledUnit::MoveLinkFootTo(foot, point);
    }
}

std::u16string VxLine::LinkFootName(int foot) const {
    switch (foot) {
    case 0: return u"p0";
    case 1: return u"p1";
    case 2: return u"center";
    default: return {};
    }
}

// Works in client coordinates, as the target does, by projecting the target on each outline
// segment and keeping the closest result. Starting from the first point gives a line with a single
// point an answer too.
VxPoint VxLine::NearestPathPoint(VxPoint target) const {
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), PointCount());
    VxPoint best = client.front();
    double bestDistance = std::hypot(best.x - target.x, best.y - target.y);
    ForEachOutlineSegment(client.data(), kinds_.data(), PointCount(), [&](double x1, double y1, double x2, double y2) {
        const double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
        // t is the share of the segment at which the perpendicular from the target meets it, and
        // the clamp keeps it between the ends: on a segment from (0,0) to (10,0), the target (4,3)
        // gives t = 40 / 100 = 0.4 and the point (4,0). A segment of no length takes t = 0 to
        // avoid dividing by zero.
        double t = length2 > 0 ? ((target.x - x1) * dx + (target.y - y1) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const VxPoint p{x1 + t * dx, y1 + t * dy};
        const double d = std::hypot(p.x - target.x, p.y - target.y);
        if (d < bestDistance) best = p, bestDistance = d;
        return false;
    });
    return best;
}

// Marks the points that steer a curve without lying on it. Bezier points come in threes, two
// control points and then the end, so the kinds move, bezier, bezier, bezier give false, true,
// true, false. The close flag is masked out, as it says nothing about the shape.
std::vector<bool> VxLine::ControlPoints() const {
    std::vector<bool> control(kinds_.size(), false);
    int run = 0;
    for (size_t i = 0; i < kinds_.size(); ++i) {
        if ((kinds_[i] & ~kPointClose) == kPointBezier) {
            control[i] = run % 3 != 2;
            ++run;
        } else {
            // Any other kind ends the run, so the next curve starts counting at its first control
            // point again.
            run = 0;
        }
    }
    return control;
}

// --- geometry ------------------------------------------------------------------------------

void VxLine::Mirror(int mode, double x, double y) {
    // Each point is reflected inside the line's own bounds: with left 10 and right 30, x = 12
    // becomes 28. The rectangle stays the same, so it is not recomputed. Bit 1 of the mode flips x
    // and bit 2 flips y; both may be set.
    for (VxPoint& p : points_) {
        if (mode & 1) p.x = left_ + right_ - p.x;
        if (mode & 2) p.y = top_ + bottom_ - p.y;
    }
    InvalidateBoundsCache();
    VxFilledUnit::Mirror(mode, x, y);
}

void VxLine::GetNaturalSize(int32_t& width, int32_t& height) const {
    width = RoundToInt(right_ - left_);
    height = RoundToInt(bottom_ - top_);
}

// The order matters: the old area is invalidated while the old bounds still stand, then the bounds
// are renewed, and then the new area is invalidated and the links follow.
void VxLine::RefreshBounds() {
    Invalidate(true);
    RecomputeBounds();
    Invalidate(false);
    RefreshLinks();
}

// Gives the index of the point under a client position, or -1. The test is a square of
// kVxHitTolerance to each side, not a circle.
int VxLine::PointAt(VxIntPoint point) const {
    const int n = PointCount();
    auto hits = [&](int i) {
        VxPoint p = points_[static_cast<size_t>(i)];
        LocalToClient(&p, 1);
        return std::fabs(p.x - point.x) <= kVxHitTolerance && std::fabs(p.y - point.y) <= kVxHitTolerance;
    };
    if (n == 0) return -1;
    // The ends are tried before the inner points, so where points overlap an end wins; on a path
    // that returns to its start the answer is 0, not n - 1.
    if (hits(0)) return 0;
    if (n > 1 && hits(n - 1)) return n - 1;
    for (int i = 1; i < n - 1; ++i)
        if (hits(i)) return i;
    return -1;
}

// Names a segment by the index of the point it starts at, so segment i runs from point i to i + 1.
// Callers such as GetHandleCursor use i + 1 as an index.
int VxLine::SegmentAt(VxIntPoint point) const {
    const int n = PointCount();
    if (n < 2) return -1;
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    const int at = ForEachOutlineSegment(
        client.data(), kinds_.data(), n,
        [point](double x1, double y1, double x2, double y2) { return SegmentMeetsBox(x1, y1, x2, y2, point); });
    // Index n - 1 has no following point in the array, so it is reported as no segment.
    return at == n - 1 ? -1 : at;
}

// Measures to the straight stretches between neighbouring points, without looking at their kinds,
// and returns the distance with the closest place in nearest. A single point is measured directly;
// with no points the large constant comes back and nearest is the point asked about.
double VxLine::DistanceToPoint(VxPoint point, VxPoint& nearest) const {
    const int n = PointCount();
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    nearest = client.empty() ? point : client.front();
    if (n <= 1) return n == 1 ? std::hypot(nearest.x - point.x, nearest.y - point.y) : 4294967295.0;
    double best = 4294967295.0;
    for (int i = 1; i < n; ++i) {
        const VxPoint a = client[static_cast<size_t>(i - 1)], b = client[static_cast<size_t>(i)];
        VxPoint foot;
        // Upright and level stretches need no projection, just a clamp. Two equal points also end
        // up here, so the division further down never meets a zero length.
        if (a.x == b.x) {
            foot = {a.x, std::clamp(point.y, std::min(a.y, b.y), std::max(a.y, b.y))};
        } else if (a.y == b.y) {
            foot = {std::clamp(point.x, std::min(a.x, b.x), std::max(a.x, b.x)), a.y};
        } else {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t = std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            foot = {a.x + t * dx, a.y + t * dy};
        }
        const double d = std::hypot(foot.x - point.x, foot.y - point.y);
        if (d < best) best = d, nearest = foot;
    }
    return best;
}

namespace {

// The cursor of a link line's segment by its direction: the arrows across the segment.
int SegmentMoveCursor(double d) {
    // Each of the eight directions gets a band, and opposite ones share a cursor since a segment
    // has no front. Level bands reach 22 degrees to either side and give 118, upright ones give
    // 119. Of the slanted rest, 45 and 225 give 112, while 135 and 315 give 107.
    if ((d >= 0 && d <= 22) || (d >= 158 && d <= 202) || d >= 338) return 118;
    if ((d >= 68 && d <= 112) || (d >= 248 && d <= 292)) return 119;
    return (d > 90 && d < 180) || d > 270 ? 107 : 112;
}

}  // namespace

int VxLine::GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) {
    const int n = PointCount();
    // While points are being edited, the active tool decides what counts as a hit. A tool that
    // finds nothing under the pointer goes on to the base's handles below.
    if (!IsLinkLine() && pointEdit_ && IsSelected()) {
        const int overPoint = PointAt(point), overSegment = SegmentAt(point);
        switch (tool) {
        case 125:
            if (overPoint >= 0 || overSegment >= 0) return 115;
            break;
        case 126:
            if (overPoint >= 0) return 102;
            break;
        case 124:
            if (overSegment >= 0) return 102;
            break;
        case 122:
            // A segment's kind is stored at the point it arrives at, hence the + 1. Curves and
            // straight segments get different cursors.
            if (overSegment >= 0 && overSegment + 1 < n)
                return (kinds_[static_cast<size_t>(overSegment) + 1] & ~kPointClose) == kPointBezier ? 121 : 122;
            break;
        default: break;
        }
    }
    // A link line's points take precedence over its segments: when one is under the pointer, the
    // segment test is skipped and the base answers.
    if (IsLinkLine() && PointAt(point) < 0) {
        const int segment = SegmentAt(point);
        if (segment >= 0 && segment + 1 < n) {
            // The ends are turned into client coordinates before the angle is taken, so the cursor
            // fits the segment as it appears, even on a rotated unit.
            VxPoint ends[2] = {points_[static_cast<size_t>(segment)], points_[static_cast<size_t>(segment) + 1]};
            LocalToClient(ends, 2);
            const VxPoint middle{(ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2};
            // The direction from the middle to the end, y pointing down on the screen.
            const double dx = ends[1].x - middle.x, dy = ends[1].y - middle.y;
            const double d = dx == 0 && dy == 0 ? 0 : NormalizeAngle(std::atan2(dy, dx) * 180 / kVxPi);
            tool = 145;
            return SegmentMoveCursor(d);
        }
    }
    // The base may change tool and hit, and the test below depends on the hit it leaves.
    const int cursor = VxFilledUnit::GetHandleCursor(flags, point, tool, hit);
    if (pointEdit_ && hit > 20 && parent_ != nullptr) {
        tool = 144;
        return 115;
    }
    return cursor;
}

// --- change handling ---------------------------------------------------------------------

void VxLine::ReversePointsRaw() {
    const int n = PointCount();
    std::vector<uint8_t> kinds(n, kPointLineTo);
    int figureStart = 0;
    bool closed = false;
    for (int i = 0; i < n; ++i) {
        uint8_t kind = kinds_[i] & ~kPointClose;
        if (i > 0 && kind == kPointMoveTo) {
            // The close flag belongs on a figure's last point, which after reversing is the
            // figure's old first point, now at n - 1 - figureStart. A closed triangle with the
            // kinds move, line, line + close therefore comes out with the same kinds again.
            if (closed) kinds[n - 1 - figureStart] |= kPointClose;
            figureStart = i;
            closed = false;
            // The gap before a new figure stays a gap: the point before it, which used to end a
            // figure, now starts one.
            kinds[n - i] = kPointMoveTo;
        } else if (i > 0 && kind == kPointBezier && i + 2 < n) {
            // A curve keeps its three entries together, shifted to the points it now passes. A
            // bezier point without two more after it fails the bounds test and becomes a plain
            // line.
            kinds[n - i - 2] = kinds[n - i - 1] = kinds[n - i] = kPointBezier;
            // The flag may sit on any of the three points. The first two are checked here, the
            // third by the common test after the skip.
            closed = closed || (kinds_[i] & kPointClose) || (kinds_[i + 1] & kPointClose);
            i += 2;
        } else if (i > 0) {
            kinds[n - i] = kPointLineTo;
        }
        closed = closed || (kinds_[i] & kPointClose);
    }
    if (closed) kinds[n - 1 - figureStart] |= kPointClose;
    // Index 0 is not filled by the loop, as no segment arrives there. A close flag set on it, as
    // for a lone closed point, is kept.
    kinds[0] = kPointMoveTo | (kinds[0] & kPointClose);
    std::reverse(points_.begin(), points_.end());
    kinds_ = std::move(kinds);
}

// Performs one point edit and rewrites c so that applying it again undoes the edit. False means
// nothing was changed and c must not be kept as an undo record. Bounds, labels and redrawing are
// the caller's part.
bool VxLine::ApplyPointChange(VxChange& c) {
    const int n = PointCount();
    const int i = c.intArg;
    switch (c.code) {
    case kChangeMovePoint:
        if (i < 0 || i >= n || !IsFiniteValue(c.x) || !IsFiniteValue(c.y)) return false;
        // The swap does both jobs at once: the point gets the new place and the record the old
        // one.
        std::swap(points_[i].x, c.x);
        std::swap(points_[i].y, c.y);
        return true;
    case kChangePointCount: {
        if (i < 1 || i > kVxMaxLinePoints || i == n) return false;
        // A shrink keeps the dropped tail in the inverse record, so that undo restores it.
        std::optional<std::u16string> tail;
        if (i < n) {
            // A temporary line serves to put the tail into the points text. Going from 5 points to
            // 3 stores points 3 and 4 there and sets intArg to 5.
            VxLine dropped(nullptr);
            dropped.points_.assign(points_.begin() + i, points_.end());
            dropped.kinds_.assign(kinds_.begin() + i, kinds_.end());
            tail = dropped.FormatPoints();
        }
        ResizePoints(i);
        // Undoing a shrink grows the line and then overwrites the filler from ResizePoints with
        // the stored tail. The tail is used just when it parses and has exactly as many points as
        // are added; going back from 3 to 5 needs 2.
        if (i > n && c.text) {
            std::vector<VxPoint> points;
            std::vector<uint8_t> kinds;
            if (ParsePointsText(*c.text, points, kinds) == 0 && static_cast<int>(points.size()) == i - n) {
                std::copy(points.begin(), points.end(), points_.begin() + n);
                std::copy(kinds.begin(), kinds.end(), kinds_.begin() + n);
            }
        }
        c.intArg = n;
        c.text = std::move(tail);
        return true;
    }
    case kChangePointKind: {
        uint8_t kind = static_cast<uint8_t>(c.ptrArg);
        if (i < 0 || i >= n || kinds_[i] == kind) return false;
        c.ptrArg = kinds_[i];
        kinds_[i] = kind;
        return true;
    }
    case kChangeInsertPoint:
        // i == n is allowed and appends the point, whereas deleting needs an index below n.
        if (i < 0 || i > n || n >= kVxMaxLinePoints || !IsFiniteValue(c.x) || !IsFiniteValue(c.y)) return false;
        points_.insert(points_.begin() + i, VxPoint{c.x, c.y});
        kinds_.insert(kinds_.begin() + i, static_cast<uint8_t>(c.ptrArg));
        // Inserting and deleting are each other's inverse at the same index, so the record just
        // changes its code.
        c.code = kChangeDeletePoint;
        return true;
    case kChangeDeletePoint:
        if (n <= 1 || i < 0 || i >= n) return false;
        // The point is saved into the record before it is erased, as the inverse has to insert it
        // again with its kind.
        c.x = points_[i].x;
        c.y = points_[i].y;
        c.ptrArg = kinds_[i];
        points_.erase(points_.begin() + i);
        kinds_.erase(kinds_.begin() + i);
        c.code = kChangeInsertPoint;
        return true;
    case kChangeReversePoints:
        // Reversing is its own inverse, so the record stays as it is. Links tied to the first or
        // last point swap feet, which keeps them at the same place on the sheet.
        ReversePointsRaw();
        if (extras_)
            for (Link& link : extras_->links) link.foot = link.foot == 0 ? 1 : link.foot == 1 ? 0 : link.foot;
        return true;
    default: return false;
    }
}

// Handles the fields that fit a byte; c comes back with the old value as its inverse. False covers
// a foreign code as well as a bad or unchanged value, and ApplyChange then passes the change on to
// the base.
bool VxLine::ApplyByteChange(VxChange& c) {
    uint8_t* field = nullptr;
    int32_t high = 255;
    switch (c.code) {
    case kChangeStartArrow: field = &startArrow_; break;
    case kChangeEndArrow: field = &endArrow_; break;
    case kChangeLineIcon: field = &lineIcon_; break;
    case kChangeJoinIcon: field = &joinIcon_; break;
    case kChangeLineIconLocation: field = &lineIconLocation_, high = 2; break;
    case kChangeFillMode: field = &fillMode_, high = 1; break;
    case kChangeEndCap: field = &endCap_, high = 1; break;
    default: return false;
    }
    // Decoration indexes keep their low byte; the modes take only their own values.
    int32_t value = high == 255 ? (c.intArg & 0xFF) : c.intArg;
    if (value < 0 || value > high || value == *field) return false;
    Invalidate(true);
    c.intArg = *field;
    *field = static_cast<uint8_t>(value);
    // Reads the field just set, so it has to follow the assignment. For the modes it returns at
    // once, since SlotOf knows no decoration for them.
    AttachDecoration(c.code);
    InvalidateBoundsCache();
    Invalidate(false);
    return true;
}

// The single entry for edits, used for doing and for undoing. A case that returns true has left
// the inverse in c; false means there is nothing to record.
bool VxLine::ApplyChange(VxChange& c) {
    switch (c.code) {
    case kChangeLeft:
    case kChangeTop:
    case kChangeRight:
    case kChangeBottom: {
        if (c.x == 0) return false;
        // The bounds are saved first, because the base call overwrites them and the mapping needs
        // both.
        const VxRect old{left_, top_, right_, bottom_};
        if (!VxFilledUnit::ApplyChange(c)) return false;
        // Every point keeps its place relative to the bounds, x and y separately.
        auto map = [](double v, double oldLow, double oldHigh, double low, double high, bool first) {
            // With no extent there is no ratio to keep, so the first point goes to the low side
            // and the others to the high side. That lets an upright line be widened into a slanted
            // one. Otherwise, stretching 0..10 to 0..20 takes 5 to 10.
            if (oldHigh == oldLow) return first ? low : high;
            return low + (v - oldLow) * (high - low) / (oldHigh - oldLow);
        };
        for (int i = 0; i < PointCount(); ++i) {
            points_[i].x = map(points_[i].x, old.left, old.right, left_, right_, i == 0);
            points_[i].y = map(points_[i].y, old.top, old.bottom, top_, bottom_, i == 0);
        }
        LayoutLabels();
        return true;
    }
    case kChangeMoveInFrame: {
        // The bounds move inside the unit's frame; the points go with them.
        if (!VxFilledUnit::ApplyChange(c)) return false;
        // The base has already turned c into its inverse, so subtracting it moves the points the
        // way the bounds went.
        for (VxPoint& p : points_) p.x -= c.x, p.y -= c.y;
        return true;
    }
    case kChangeMovePoint:
    case kChangePointCount:
    case kChangePointKind:
    case kChangeInsertPoint:
    case kChangeDeletePoint:
    case kChangeReversePoints: {
        // The old area has to be invalidated before the points change; afterwards the bounds no
        // longer tell where the line was drawn.
        Invalidate(true);
        if (!ApplyPointChange(c)) return false;
        RecomputeBounds();
        Invalidate(false);
        LayoutLabels();
        return true;
    }
    case kChangeLineOffset: {
        if (!IsFiniteValue(c.x) || c.x == lineOffset_) return false;
        Invalidate(true);
        // Leaves the old offset in the record as its inverse. The finite test above keeps a NaN
        // out, which would otherwise always compare as different.
        std::swap(lineOffset_, c.x);
        InvalidateBoundsCache();
        Invalidate(false);
        return true;
    }
    case kChangeLineWidth: {
        // Saved before the base changes it, since ScaleDecorations needs the old width for its
        // factor.
        const double old = lineWidth_;
        if (!VxFilledUnit::ApplyChange(c)) return false;
        ScaleDecorations(old);
        return true;
    }
    case kChangeLineColor:
        if (!VxFilledUnit::ApplyChange(c)) return false;
        ColorDecorations();
        return true;
    default:
        if (ApplyByteChange(c)) return true;
        return VxFilledUnit::ApplyChange(c);
    }
}

// --- points text and files ---------------------------------------------------------------

std::u16string VxLine::FormatPoints() const {
    std::u16string text;
    text.reserve(points_.size() * 40 + 40);
    for (int i = 0; i < PointCount(); ++i) {
        if (i > 0) text += u' ';
        VxAppendNumber(text, points_[i].x);
        text += u',';
        VxAppendNumber(text, points_[i].y);
        text += u',';
        text += VxIntText(kinds_[i]);
    }
    return text;
}

// Replaces the points with those of the text. An error or a text without points puts the earlier
// ones back, so the line is never left empty; in the latter case the result is still 0.
int VxLine::ReadPointsText(std::u16string_view text) {
    PointsKept kept(points_, kinds_);
    int rc = ParsePointsText(text, points_, kinds_);
    if (rc != 0 || points_.empty()) {
        kept.PutBack();
        return rc;
    }
    kinds_.front() = kPointMoveTo;
    RecomputeBounds();
    return 0;
}

// Completes a line once its fields are read: the readers store decoration indexes without
// attaching anything, and the units are made here.
void VxLine::Loaded() {
    if (type_.empty()) SetType(u"line");
    // Arrows are single lines without script of their own; icons any entry.
    for (int32_t code : {kChangeStartArrow, kChangeEndArrow}) {
        // A line being copied as a decoration gets no arrows of its own; AttachDecoration makes
        // the same check for the icons.
        if (g_copyingDecoration > 0) break;
        const int32_t index = code == kChangeStartArrow ? startArrow_ : endArrow_;
        if (index == 0) continue;
        const std::vector<VxUnit*>& arrows = VxDecorationLibrary(kLibraryArrows);
        // An index the library does not reach keeps its field value but attaches nothing.
        if (static_cast<size_t>(index) >= arrows.size()) continue;
        const VxUnit* entry = EntryUnit(arrows[static_cast<size_t>(index)]);
        if (entry != nullptr && entry->ClassId() == kClassLine && entry->MemberTable() == nullptr)
            SetDecoration(SlotOf(code)->name, entry);
    }
    for (int32_t code : {kChangeLineIcon, kChangeJoinIcon})
        if ((code == kChangeLineIcon ? lineIcon_ : joinIcon_) != 0) AttachDecoration(code);
    VxFilledUnit::Loaded();
}

// The fields are set directly, without change records or redrawing. Out-of-range bytes become 0
// through ByteInRange, and attributes not listed go to the base.
int VxLine::ReadXmlAttribute(VxAttr attr, std::u16string_view value) {
    using A = VxAttr;
    switch (attr) {
    case A::kStartArrow: startArrow_ = static_cast<uint8_t>(ByteInRange(value, 255)); break;
    case A::kEndArrow: endArrow_ = static_cast<uint8_t>(ByteInRange(value, 255)); break;
    case A::kLineIcon: lineIcon_ = static_cast<uint8_t>(ByteInRange(value, 255)); break;
    case A::kJoinIcon: joinIcon_ = static_cast<uint8_t>(ByteInRange(value, 255)); break;
    case A::kEndCap: endCap_ = static_cast<uint8_t>(ByteInRange(value, 1)); break;
    case A::kFillMode: fillMode_ = static_cast<uint8_t>(ByteInRange(value, 1)); break;
    case A::kLinkMode: linkMode_ = static_cast<uint8_t>(ByteInRange(value, 3)); break;
    case A::kLineIconLocation: lineIconLocation_ = static_cast<uint8_t>(ByteInRange(value, 2)); break;
    case A::kLineOffset: ParseNumberPrefix(value, lineOffset_); break;
    case A::kPoints: return ReadPointsText(value);
    case A::kOrigin: {
        int rc = VxFilledUnit::ReadXmlAttribute(attr, value);
        // The first point is placed on the origin, so a line given just an origin has a place. The
        // origin has to be read by the base beforehand.
        points_[0] = {xOrigin_, yOrigin_};
        RecomputeBounds();
        return rc;
    }
    default: return VxFilledUnit::ReadXmlAttribute(attr, value);
    }
    return 0;
}

int VxLine::ReadXmlChild(const VxXmlNode& node) {
    // Older documents keep the points text in a child element.
    if (VxAttributeNameIs(node.Name(), u"points")) return node.HasText() ? ReadPointsText(node.TextView()) : 0;
    return VxFilledUnit::ReadXmlChild(node);
}

// Zero values are left out, which keeps the output short; the points are written in every case.
void VxLine::WriteXmlAttributes(VxXmlNode& node) const {
    VxFilledUnit::WriteXmlAttributes(node);
    const struct {
        const char16_t* name;
        uint8_t value;
    } bytes[] = {{u"startarrow", startArrow_},
                 {u"endarrow", endArrow_},
                 {u"endcap", endCap_},
                 {u"lineicon", lineIcon_},
                 {u"lineiconlocation", lineIconLocation_},
                 {u"joinicon", joinIcon_}};
    for (const auto& b : bytes)
        if (b.value != 0) node.AddIntAttr(b.name, b.value);
    if (lineOffset_ != 0) node.AddDoubleAttr(u"lineoffset", lineOffset_);
    if (fillMode_ != 0) node.AddIntAttr(u"fillmode", fillMode_);
    if (linkMode_ != 0) node.AddIntAttr(u"linkmode", linkMode_);
    node.AddStringAttr(u"points", FormatPoints());
}

// Each field is a tag word followed by its value, with zero values left out as in the XML. The
// value's width depends on the tag, so ReadLineField has to read exactly what is written here.
void VxLine::WriteBinaryAttributes(VxStringBuffer& buffer) const {
    VxFilledUnit::WriteBinaryAttributes(buffer);
    const struct {
        uint16_t tag;
        uint8_t value;
    } bytes[] = {{kTagStartArrow, startArrow_},
                 {kTagEndArrow, endArrow_},
                 {kTagEndCap, endCap_},
                 {kTagLineIcon, lineIcon_},
                 {kTagLineIconLocation, lineIconLocation_},
                 {kTagJoinIcon, joinIcon_}};
    for (const auto& b : bytes)
        if (b.value != 0) buffer.AppendWord(b.tag), buffer.AppendWord(b.value);
    if (lineOffset_ != 0) buffer.AppendWord(kTagLineOffset), buffer.AppendDouble(lineOffset_);
    if (fillMode_ != 0) buffer.AppendWord(kTagFillMode), buffer.AppendWord(fillMode_);
    if (linkMode_ != 0) buffer.AppendWord(kTagLinkMode), buffer.AppendWord(linkMode_);
    buffer.AppendWord(kTagPoints);
    // The count goes ahead of the points, and each point takes two doubles and a word, the nine
    // units ReadPointsField reckons with.
    buffer.AppendInt(PointCount());
    for (int i = 0; i < PointCount(); ++i) {
        buffer.AppendDouble(points_[i].x);
        buffer.AppendDouble(points_[i].y);
        buffer.AppendWord(kinds_[i]);
    }
}

namespace {

// The points field, read out of line so that the reader of the line's plain fields keeps no
// registers for it. Each point is two doubles and a kind word: nine units. A count that is
// not positive or larger than the data that follows is damage; one that fits sizes the
// line's arrays once. The points are read into them; the line keeps the new points and
// takes its bounds only when every point was read, else gets its earlier points back.
[[gnu::noinline]] int ReadPointsField(VxLine& line, std::vector<VxPoint>& linePoints, std::vector<uint8_t>& lineKinds,
                                      VxBinaryCursor& cursor) {
    constexpr size_t kPointUnits = 9;
    int32_t count = 0;
    // Dividing what remains avoids the overflow that multiplying a huge count could cause: 30
    // units left allow 30 / 9 = 3 points. The test comes before the arrays are touched, so a
    // damaged count neither allocates nor disturbs the line.
    if (!cursor.ReadInt(count) || count <= 0 || static_cast<size_t>(count) > cursor.Remaining() / kPointUnits)
        return kErrReadFileFail;
    // Empties both arrays, so the resizes below fill them anew instead of extending the old
    // points.
    PointsKept kept(linePoints, lineKinds);
    linePoints.resize(static_cast<size_t>(count));
    lineKinds.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < linePoints.size(); ++i) {
        double xy[2];
        uint16_t word = 0;
        // Values that are not finite count as damage, as they would spoil the bounds computed from
        // the points.
        if (!cursor.ReadDoubles(xy, 2) || !cursor.ReadWord(word) || !IsFiniteValue(xy[0]) || !IsFiniteValue(xy[1])) {
            kept.PutBack();
            return kErrReadFileFail;
        }
        linePoints[i] = {xy[0], xy[1]};
        lineKinds[i] = static_cast<uint8_t>(word);
    }
    line.RecomputeBounds();
    return 0;
}

}  // namespace

// Reads one field whose tag has already been taken from the cursor. The byte fields share the word
// read at the end, while the other cases return by themselves. Being inlined, it serves both the
// single-field reader and the run reader below without a call for each field.
[[gnu::always_inline]] inline int VxLine::ReadLineField(uint16_t tag, VxBinaryCursor& cursor) {
    uint16_t word = 0;
    uint8_t* field = nullptr;
    switch (tag) {
    case kTagStartArrow: field = &startArrow_; break;
    case kTagEndArrow: field = &endArrow_; break;
    case kTagEndCap: field = &endCap_; break;
    case kTagFillMode: field = &fillMode_; break;
    case kTagJoinIcon: field = &joinIcon_; break;
    case kTagLineIcon: field = &lineIcon_; break;
    case kTagLineIconLocation: field = &lineIconLocation_; break;
    case kTagLinkMode: field = &linkMode_; break;
    case kTagLineOffset: return cursor.ReadDouble(lineOffset_) ? 0 : kErrReadFileFail;
    case kTagPoints: return ReadPointsField(*this, points_, kinds_, cursor);
    // The common fields of the bases, handed down with the tag known (one jump, not one a
    // class; see ReadFilledField).
    case unit_fields::kTagName: return ReadFilledField(unit_fields::kTagName, cursor);
    case unit_fields::kTagOrigin: return ReadFilledField(unit_fields::kTagOrigin, cursor);
    case unit_fields::kTagLineColor: return ReadFilledField(unit_fields::kTagLineColor, cursor);
    default: return ReadFilledField(tag, cursor);
    }
    if (!cursor.ReadWord(word)) return kErrReadFileFail;
    *field = static_cast<uint8_t>(word);
    return 0;
}

int VxLine::ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) { return ReadLineField(tag, cursor); }

// ReadFieldRun supplies the tags and this line's reader handles each of them, with tags unknown to
// the line passed on to the bases.
int VxLine::ReadBinaryFields(VxBinaryCursor& cursor) {
    return unit_fields::ReadFieldRun(cursor, [this](uint16_t tag, VxBinaryCursor& c) { return ReadLineField(tag, c); });
}

}  // namespace vx
