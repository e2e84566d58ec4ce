// Hashed lookup of a fixed set of names without regard to case.
#include "engine/model/vx_name_index.h"

#include <cstring>
#include <string>

namespace vx {

namespace {

char16_t Folded(char16_t c) {
    return static_cast<char16_t>(c + (static_cast<uint16_t>(c - u'A') < 26 ? (u'a' - u'A') : 0));
}

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

uint64_t Load4(const char16_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Units 4k .. 4k+3 in word k, the first in the low bits; words beyond the name are left
// as they are (the caller zeroes them). Whole words are read as they stand; a last part
// word of a name of four units or more is read from its last four units and shifted down,
// so no unit beyond the name is read.
inline void Pack(std::u16string_view name, uint64_t (&words)[4]) {
    const size_t n = name.size();
    const char16_t* p = name.data();
    size_t k = 0;
    for (; 4 * k + 4 <= n; ++k) words[k] = Load4(p + 4 * k);
    const size_t rest = n - 4 * k;
    if (rest == 0) return;
    if (n >= 4) {
        words[k] = Load4(p + n - 4) >> (16 * (4 - rest));
        return;
    }
    uint64_t w = p[0];
    if (rest > 1) w |= uint64_t{p[1]} << 16;
    if (rest > 2) w |= uint64_t{p[2]} << 32;
    words[k] = w;
}

}  // namespace

VxNameIndex::VxNameIndex(std::initializer_list<Entry> entries) {
    // At least four slots per name keeps the probe sequences short.
    uint32_t size = 8;
    while (size < 4 * entries.size()) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (const Entry& e : entries) {
        if (e.name.empty()) continue;
        uint32_t at = Hash(e.name) & mask_;
        while (!slots_[at].name.empty()) at = (at + 1) & mask_;
        Slot& slot = slots_[at];
        slot.name = e.name;
        slot.id = e.id;
        if (e.name.size() <= kShortName) {
            std::u16string fold(e.name.size(), u'\0');
            for (size_t i = 0; i < e.name.size(); ++i)
                if (IsLower(e.name[i])) fold[i] = 0x20;
            Pack(e.name, slot.units);
            Pack(fold, slot.fold);  // both zero beyond the name, as Slot starts
        }
        if (e.name.size() > longest_) longest_ = e.name.size();
    }
}

uint32_t VxNameIndex::Hash(std::u16string_view name) {
    // The length and the first and last units tell the names of one reader apart well
    // enough; the probe compares the whole name. Setting bit 5 gives both cases of a
    // letter one value, which is all the hash needs of folding.
    const uint32_t n = static_cast<uint32_t>(name.size());
    uint32_t h = (n * 0x9E3779B1u) ^ (uint32_t{name[0] | 0x20u} << 8) ^ (uint32_t{name[n - 1] | 0x20u} << 20);
    h *= 0x01000193u;
    return h ^ (h >> 15);
}

int VxNameIndex::Find(std::u16string_view name, int none) const {
    const size_t n = name.size();
    if (n == 0 || n > longest_) return none;
    uint64_t units[kWords] = {0, 0, 0, 0};
    const bool isShort = n <= kShortName;
    if (isShort) Pack(name, units);
    for (uint32_t at = Hash(name) & mask_;; at = (at + 1) & mask_) {
        const Slot& s = slots_[at];
        if (s.name.empty()) return none;
        if (s.name.size() != n) continue;
        if (isShort) {
            // The units beyond the name are zero on both sides.
            if (((units[0] | s.fold[0]) == s.units[0]) & ((units[1] | s.fold[1]) == s.units[1]) &
                ((units[2] | s.fold[2]) == s.units[2]) & ((units[3] | s.fold[3]) == s.units[3]))
                return s.id;
            continue;
        }
        size_t i = 0;
        while (i < n && Folded(name[i]) == s.name[i]) ++i;
        if (i == n) return s.id;
    }
}

namespace {

using A = VxAttr;

// Made on first use, in a function of its own so that the lookup stays small.
[[gnu::noinline]] const VxNameIndex& AttributeNames() {
    static const VxNameIndex kNames{
        // the unit base
        {u"name", int(A::kName)}, {u"type", int(A::kType)}, {u"cursor", int(A::kCursor)},
        {u"description", int(A::kDescription)}, {u"origin", int(A::kOrigin)}, {u"bounds", int(A::kBounds)},
        {u"angle", int(A::kAngle)}, {u"alpha", int(A::kAlpha)}, {u"selectmode", int(A::kSelectMode)},
        {u"visible", int(A::kVisible)}, {u"locked", int(A::kLocked)}, {u"enabled", int(A::kEnabled)},
        {u"protect", int(A::kProtect)}, {u"zoommin", int(A::kZoomMin)}, {u"zoommax", int(A::kZoomMax)},
        {u"tag", int(A::kTag)}, {u"id", int(A::kId)}, {u"hint", int(A::kHint)}, {u"showhint", int(A::kShowHint)},
        {u"printable", int(A::kPrintable)}, {u"shadowvisible", int(A::kShadowVisible)},
        {u"shadowoffsetx", int(A::kShadowOffsetX)}, {u"shadowoffsety", int(A::kShadowOffsetY)},
        {u"shadowalpha", int(A::kShadowAlpha)}, {u"shadowcolor", int(A::kShadowColor)}, {u"link", int(A::kLink)},
        // filled units
        {u"linetype", int(A::kLineType)}, {u"linewidth", int(A::kLineWidth)}, {u"linecolor", int(A::kLineColor)},
        {u"backcolor", int(A::kBackColor)}, {u"frontcolor", int(A::kFrontColor)}, {u"pattern", int(A::kPattern)},
        {u"picture", int(A::kPicture)}, {u"picturedata", int(A::kPictureData)},
        // texts
        {u"text", int(A::kText)}, {u"border", int(A::kBorder)}, {u"maxlen", int(A::kMaxLen)},
        {u"autosize", int(A::kAutoSize)}, {u"fontname", int(A::kFontName)}, {u"fontsize", int(A::kFontSize)},
        {u"fontstyle", int(A::kFontStyle)}, {u"fontcolor", int(A::kFontColor)}, {u"wordwrap", int(A::kWordWrap)},
        {u"readonly", int(A::kReadOnly)}, {u"multiline", int(A::kMultiLine)}, {u"textalign", int(A::kTextAlign)},
        {u"lineinterval", int(A::kLineInterval)}, {u"wordinterval", int(A::kWordInterval)},
        {u"borderinterval", int(A::kBorderInterval)}, {u"fontbold", int(A::kFontBold)},
        {u"fontitalic", int(A::kFontItalic)}, {u"fontunderline", int(A::kFontUnderline)},
        // lines
        {u"startarrow", int(A::kStartArrow)}, {u"endarrow", int(A::kEndArrow)}, {u"lineicon", int(A::kLineIcon)},
        {u"joinicon", int(A::kJoinIcon)}, {u"endcap", int(A::kEndCap)}, {u"fillmode", int(A::kFillMode)},
        {u"linkmode", int(A::kLinkMode)}, {u"lineiconlocation", int(A::kLineIconLocation)},
        {u"lineoffset", int(A::kLineOffset)}, {u"points", int(A::kPoints)},
        // the page of old files
        {u"paperwidth", int(A::kPaperWidth)}, {u"paperheight", int(A::kPaperHeight)},
        {u"orientation", int(A::kOrientation)}, {u"margin", int(A::kMargin)}};
    return kNames;
}

}  // namespace

VxAttr VxAttributeByName(std::u16string_view name) {
    return static_cast<VxAttr>(AttributeNames().Find(name, int(A::kNone)));
}

}  // namespace vx
