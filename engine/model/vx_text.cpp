// Text units: properties through the change hub with their inverses, and the text's
// attributes in XML and binary form, old file versions included.
#include "engine/model/vx_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_name_index.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_unit_binary_fields.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_font_cache.h"
#include "engine/script/vx_script_class.h"
#ifndef KV_ENGINE_NO_DRAW
#include "platform/draw/draw.h"
#endif

namespace vx {

namespace {

// Binary tags (ORDER: the XML attributes in WriteXmlAttributes).
enum TextTag : uint16_t {
    // These numbers are written into files by WriteBinaryAttributes and matched in ReadTextField;
    // a changed number would make existing binary files unreadable for that field.
    kTagText = 53,
    kTagAutoSize = 54,
    kTagBorderInterval = 56,
    kTagBorder = 57,
    kTagFontColor = 58,
    kTagFontName = 59,
    kTagFontSize = 60,
    kTagFontStyle = 61,
    kTagLineInterval = 62,
    kTagMaxLength = 63,
    kTagMultiline = 64,
    kTagReadOnly = 65,
    kTagTextAlign = 66,
    kTagWordInterval = 67,
    kTagWordWrap = 68,
};

// Translates the alignment codes of older files into the 1 to 9 scheme, which runs row by row from
// top left to bottom right. Code 24 becomes 4 (middle row, left); a code not in the table becomes
// 5, the centre.
uint8_t OldTextAlign(int32_t code) {
    static const struct {
        int32_t old;
        uint8_t align;
    } table[] = {{0, 1}, {6, 2}, {2, 3}, {24, 4}, {30, 5}, {26, 6}, {8, 7}, {14, 8}, {10, 9}};
    for (const auto& entry : table)
        if (entry.old == code) return entry.align;
    return 5;
}

// Adding 32 turns an ASCII capital into its small letter, so the letter passed in must be a
// capital. Only the first character counts: "True", "true" and "t" all match T, and an empty value
// matches nothing.
bool StartsWith(std::u16string_view value, char16_t upper) {
    return !value.empty() && (value[0] == upper || value[0] == upper + 32);
}

// A value out of range is replaced by the fallback, not moved to the nearest limit: 300 with range
// 1 to 255 gives the fallback, not 255.
uint8_t InByteRange(int32_t v, int32_t low, int32_t high, int32_t fallback) {
    return static_cast<uint8_t>(v >= low && v <= high ? v : fallback);
}

// The length goes first, as 32 bits and counted in 16-bit units, not bytes: "abc" is written as
// the units 3, 0, then its three characters.
void AppendText(VxStringBuffer& buffer, std::u16string_view text) {
    buffer.AppendInt(static_cast<int32_t>(text.size()));
    buffer.Append(text);
}

}  // namespace

// --- measuring -----------------------------------------------------------------------------

VxTextMeasurer& TextMeasurer() {
    static VxTextMeasurer measurer;
    return measurer;
}

#ifndef KV_ENGINE_NO_DRAW

namespace {

// The measuring font of the key, from the engine's cache, held only while measuring.
class CachedMeasuringFont {
public:
    explicit CachedMeasuringFont(const VxTextFontKey& key)
        : entry_(EngineFontCache().Acquire(key.nameIndex, key.size, key.style, 0)) {}
    ~CachedMeasuringFont() { EngineFontCache().Release(entry_); }
    // A copy would release the same cache entry a second time in its destructor.
    CachedMeasuringFont(const CachedMeasuringFont&) = delete;
    CachedMeasuringFont& operator=(const CachedMeasuringFont&) = delete;
    const kv::draw::Font* Font() const { return CachedFont(entry_); }
    VxFontCacheEntry* Entry() const { return entry_; }

private:
    VxFontCacheEntry* entry_;
};

// Without a usable font the nominal size stands in for the cell height, so that a text still gets
// a line height.
int32_t CacheCellHeight(const VxTextFontKey& key) {
    CachedMeasuringFont font(key);
    return font.Font() != nullptr && !font.Font()->IsNull() ? font.Font()->CellHeight() : key.size;
}

// A character's width in the measuring font of the entry (of the given size), from the
// entry's width table: measured once while the installed fonts stay as they are.
double MeasuredWidth(VxFontCacheEntry* entry, int32_t size, char16_t c) {
    const kv::draw::Font* font = CachedFont(entry);
    if (font == nullptr || font->IsNull()) return size / 2.0;
    const uint64_t generation = kv::draw::FontDatabaseGeneration();
    // Widths are only good for the font database they were measured in. When its generation moves
    // on, the whole table is replaced and the characters are measured again as they come up.
    if (entry->widths == nullptr || entry->widths->Generation() != generation)
        entry->widths = std::make_unique<VxCharWidthTable>(generation);
    double width = entry->widths->Find(c);
    // NaN marks a character with no width kept yet; a width of 0 is a valid result and is not
    // measured again.
    if (std::isnan(width)) {
        width = font->TextExtent(std::u16string(1, c)).cx;
        entry->widths->Keep(c, width);
    }
    return width;
}

double CacheCharWidth(const VxTextFontKey& key, char16_t c) {
    CachedMeasuringFont font(key);
    return MeasuredWidth(font.Entry(), key.size, c);
}

VxFontCache* EngineCache() { return &EngineFontCache(); }

}  // namespace

// All three functions are replaced together. Widths and UpdateFonts recognise the engine's
// measurer by comparing against these function addresses, and then use the font entry a text
// already holds instead of acquiring it again.
void VxUseFontCacheForTexts() { TextMeasurer() = VxTextMeasurer{&CacheCellHeight, &CacheCharWidth, &EngineCache}; }

#else

void VxUseFontCacheForTexts() {}

#endif

// Walks the tree depth first, each text before its children. NextChild moves the position on
// through the reference, so every level of the recursion has its own position starting at 0.
void VxUpdateTextFonts(VxUnit* unit) {
    if (unit == nullptr) return;
    if (unit->ClassId() == kClassText) static_cast<VxText*>(unit)->UpdateFonts();
    // Elements enumerate their children, filled units their labels.
    int position = 0;
    if (unit->ClassId() == kClassElement || unit->ClassId() == kClassText || unit->ClassId() == kClassShape ||
        unit->ClassId() == kClassLine)
        while (VxUnit* child = unit->NextChild(position)) VxUpdateTextFonts(child);
}

// Measures in the zoomed font used for drawing and divides by the zoom to get back to document
// units: 18 pixels at zoom 1.5 give 12. This can differ from CharWidth, whose font is not zoomed.
// Without a usable font or zoom, CharWidth answers instead.
double VxText::DrawnCharWidth(char16_t c) const {
#ifndef KV_ENGINE_NO_DRAW
    const kv::draw::Font* font = drawingFont_ != nullptr ? CachedFont(drawingFont_) : nullptr;
    const double zoom = ZoomLength(1);
    if (font != nullptr && !font->IsNull() && zoom > 0 && IsFiniteValue(zoom)) {
        const std::vector<int> w = font->CharWidths(c, c);
        if (!w.empty()) return w[0] / zoom;
    }
#endif
    return CharWidth(c);
}

// The name index is -1 when the font table lacks the face, and it can change for the same name
// whenever SetFontNames replaces the table. A key is therefore built afresh when needed and not
// stored in the text.
VxTextFontKey VxText::MeasuringKey() const { return VxTextFontKey{FindFontName(fontName_.str()), fontSize_, fontStyle_}; }

// Collects once what measuring a run of characters needs, so that a loop such as the one in
// MeasureText does not repeat the font-name search for each character. At size 16 the widths by
// range are 8 and 16.
VxText::MeasuringWidths VxText::Widths() const {
    MeasuringWidths widths;
    widths.measure = TextMeasurer().charWidth;
    widths.half = fontSize_ / 2.0;
    widths.full = fontSize_;
    // Widths by range need no font.
    if (widths.measure == nullptr) return widths;
    widths.key = MeasuringKey();
#ifndef KV_ENGINE_NO_DRAW
    // The engine's measurer takes the cache's one entry of the key, which is the measuring
    // font this text holds when the key has not moved since the text took it.
    const VxFontCacheEntry* held = measuringFont_;
    // The held entry is compared with the current key because the name or its table index may have
    // changed since UpdateFonts took it. When any part differs, the font member is left as it was
    // initialised and the key has to serve.
    if (widths.measure == &CacheCharWidth && held != nullptr && fontCache_ == &EngineFontCache() &&
        held->fontNameIndex == widths.key.nameIndex && held->height == widths.key.size &&
        held->style == widths.key.style && held->angle == 0)
        widths.font = measuringFont_;
#endif
    return widths;
}

double VxText::HeldFontWidth(VxFontCacheEntry* font, char16_t c) {
#ifndef KV_ENGINE_NO_DRAW
    return MeasuredWidth(font, font->height, c);
#else
    return font->height / 2.0;
#endif
}

namespace {

// Bounds carried exactly in a record's text: each double as four 16-bit units.
std::u16string PackBounds(const VxRect& r) {
    // The bits are copied rather than printed as digits, so the bounds come back exactly. Four
    // doubles make 16 units, low unit first: 1.0 becomes 0, 0, 0, 0x3FF0.
    std::u16string text;
    for (double v : {r.left, r.top, r.right, r.bottom}) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int k = 0; k < 4; ++k) text.push_back(static_cast<char16_t>((bits >> (16 * k)) & 0xFFFF));
    }
    return text;
}

bool UnpackBounds(std::u16string_view text, VxRect& r) {
    // Sixteen units is the exact length PackBounds produces; any other text is refused. The
    // caller's rectangle is written only after all four values have proved finite, so a refusal
    // leaves it untouched.
    if (text.size() != 16) return false;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<uint64_t>(text[4 * i + k]) << (16 * k);
        std::memcpy(&values[i], &bits, sizeof bits);
        if (!IsFiniteValue(values[i])) return false;
    }
    r = VxRect{values[0], values[1], values[2], values[3]};
    return true;
}

}  // namespace

// --- construction and fonts ------------------------------------------------------------------

namespace {
const std::u16string& DefaultFontName() {
    static const std::u16string name(kVxDefaultFontName);
    return name;
}

// A text's line starts before its first layout: one empty line. The list gets the room of
// the smallest block the heap hands out anyway (six starts), so that the first layout of a
// text of up to five lines fills it instead of taking a block of its own.
std::vector<int32_t> FirstLineStarts() {
    // Line i runs from starts[i] to starts[i + 1], so the list holds one entry more than there are
    // lines, and a single empty line needs two zeros.
    std::vector<int32_t> starts;
    starts.reserve(6);
    starts.assign({0, 0});
    return starts;
}
}  // namespace

VxText::VxText(VxDocument* document) : VxFilledUnit(document), lines_(FirstLineStarts()) {
    // The name has to be in place before UpdateFonts, which builds its font key from it.
    fontName_.share(DefaultFontName());
    UpdateFonts();
}

// Changes the name alone; fonts, line height and layout stay as they were until the caller runs
// UpdateFonts, as the font change and Loaded do. The comparison is exact, so a name that differs
// from the default only in case is stored as its own string.
void VxText::StoreFontName(std::u16string_view name) {
    // Compared as bytes: the units' own compare goes one unit at a time.
    auto same = [name](std::u16string_view other) {
        return other.size() == name.size() && std::memcmp(other.data(), name.data(), name.size() * sizeof(char16_t)) == 0;
    };
    if (same(fontName_.view())) return;
    if (same(DefaultFontName())) fontName_.share(DefaultFontName());
    else fontName_.assign(name);
}

VxText::~VxText() {
    // The focus state must not go on naming a text that is gone.
    if (TextFocus().text == this) {
        TextFocus() = VxTextFocus{};
        VxCaret::Hide();
    }
    ReleaseFonts();
}

// The entries go back to the cache they came from, which fontCache_ remembers because the measurer
// may have been replaced since. Clearing the pointers makes a repeated call do nothing.
void VxText::ReleaseFonts() {
    if (fontCache_ != nullptr) {
        fontCache_->Release(drawingFont_);
        fontCache_->Release(measuringFont_);
    }
    drawingFont_ = measuringFont_ = nullptr;
    fontCache_ = nullptr;
}

// Adds up the angles of this text and its containers, leaving out elements that are sheets. With a
// non-zero coordinate setting the turn is mirrored, so 30 becomes 330. The second normalizing is
// needed because an angle of 0 gives 360 here.
double VxText::TotalAngle() const {
    double angle = 0;
    for (const VxUnit* u = this; u != nullptr; u = u->Container())
        if (!(u->ClassId() == kClassElement && (u->StateBits() & kStateSheet))) angle += u->Angle();
    angle = NormalizeAngle(angle);
    if (document_ != nullptr && document_->Coordinate() != 0) angle = NormalizeAngle(360 - angle);
    return angle;
}

// Holds two fonts: the measuring font at the nominal size and angle 0, so that line breaks do not
// depend on zoom or rotation, and the drawing font at the zoomed size and total angle. Size 16 at
// zoom 1.5 gives heights 16 and 24. It must run again after a change of name, size, style, zoom or
// angle; the line height is set here too.
void VxText::UpdateFonts() {
    const VxTextMeasurer& m = TextMeasurer();
    VxFontCache* cache = m.fontCache ? m.fontCache() : nullptr;
    if (cache == nullptr && m.cellHeight == nullptr) {
        // Nothing to take fonts from or to measure with: the key's face plays no part.
        ReleaseFonts();
        lineHeight_ = fontSize_;
        return;
    }
    const VxTextFontKey key = MeasuringKey();
    // A small zoom could round the height to 0: size 16 at zoom 0.01 is 0.16. The drawing font is
    // therefore kept at 1 or more.
    const int32_t zoomed = cache != nullptr ? std::max(1, RoundToInt(ZoomLength(key.size))) : 0;
    const double angle = cache != nullptr ? TotalAngle() : 0;
    auto holds = [&key](const VxFontCacheEntry* font, int32_t height, double turned) {
        return font != nullptr && font->fontNameIndex == key.nameIndex && font->height == height &&
               font->style == key.style && font->angle == turned;
    };
    // Fonts of the same keys from the same cache are the entries held already (the cache
    // keeps one entry per key): taking them again would change nothing.
    if (cache == nullptr || cache != fontCache_ || !holds(measuringFont_, key.size, 0) ||
        !holds(drawingFont_, zoomed, angle)) {
        // This has to come before fontCache_ is overwritten, because ReleaseFonts hands the old
        // entries back through that pointer.
        ReleaseFonts();
        fontCache_ = cache;
        if (fontCache_ != nullptr) {
            measuringFont_ = fontCache_->Acquire(key.nameIndex, key.size, key.style, 0);
            drawingFont_ = fontCache_->Acquire(key.nameIndex, zoomed, key.style, angle);
        }
    }
    // Measured after the fonts are held, so that the cache's font is reused; the engine's
    // measurer would take the measuring font held now.
#ifndef KV_ENGINE_NO_DRAW
    if (m.cellHeight == &CacheCellHeight && fontCache_ == &EngineFontCache() && measuringFont_ != nullptr) {
        const kv::draw::Font* font = CachedFont(measuringFont_);
        lineHeight_ = font != nullptr && !font->IsNull() ? font->CellHeight() : key.size;
        return;
    }
#endif
    lineHeight_ = m.cellHeight != nullptr ? m.cellHeight(key) : key.size;
}

// --- lines -------------------------------------------------------------------------------------

int VxText::GetLine(int index, std::u16string& line) const {
    // Cleared before the index is checked, so a caller that ignores the error gets an empty line
    // and not an earlier one.
    line.clear();
    if (index < 0 || index >= GetLineCount()) return kErrIndexOutOfRange;
    const size_t from = static_cast<size_t>(lines_[index]);
    // Line starts beyond the end of the text are tolerated: the end is clamped to the text, and a
    // line starting past it comes back empty with result 0.
    size_t to = std::min(static_cast<size_t>(lines_[index + 1]), text_.size());
    if (from > to) return 0;
    // The line feed is taken off before the carriage return, so "ab\r\n" loses both and a line
    // ending in just one of them loses that one. A line ended by wrapping has neither and stays
    // whole.
    if (to > from && text_[to - 1] == u'\n') --to;
    if (to > from && text_[to - 1] == u'\r') --to;
    line = text_.substr(from, to - from);
    return 0;
}

// Measures the text as if it were never wrapped: the width is that of the widest line between
// breaks, and the height counts the lines. Empty text still counts as one line, and so does the
// empty piece after a final break.
void VxText::MeasureText(std::u16string_view text, double& width, double& height) const {
    const MeasuringWidths charWidth = Widths();
    width = 0;
    int lines = 1;
    double line = 0;
    int chars = 0;
    auto close = [&] {
        // The word interval lies between characters, so n characters have n - 1 gaps: five
        // characters of width 8 with an interval of 2 give 40 + 8 = 48.
        if (chars > 0) width = std::max(width, line + (chars - 1) * static_cast<double>(wordInterval_));
        line = 0;
        chars = 0;
    };
    for (size_t p = 0; p < text.size(); ++p) {
        const char16_t ch = text[p];
        if (ch == u'\r' || ch == u'\n') {
            // A carriage return followed by a line feed is one break; without skipping the second
            // unit the text would measure one line too high.
            if (ch == u'\r' && p + 1 < text.size() && text[p + 1] == u'\n') ++p;
            close();
            ++lines;
            continue;
        }
        line += charWidth(ch);
        ++chars;
    }
    close();
    // The line interval is added for the last line as well: three lines of height 18 with an
    // interval of 2 give 60.
    height = static_cast<double>(lines) * (lineHeight_ + lineInterval_);
}

// Fits the bounds to the unwrapped text and returns whether the new bounds were kept. With auto
// size off it does nothing and returns false, so callers can run it after any change that affects
// the measurements.
bool VxText::ApplyAutoSize() {
    if (!autoSize_) return false;
    const double l = left_, t = top_, r = right_, b = bottom_;
    // Done while the old bounds are still set, since the area the text is about to leave could not
    // be worked out afterwards.
    Invalidate(true);
    double w = 0, h = 0;
    MeasureText(text_, w, h);
    const double bi = borderInterval_;
    double nl = l, nt = t, nr = r, nb = b;
    // The remainder by 3 gives the column, which decides the edge that stays put. With left 0,
    // right 200, text width 100 and border interval 2, alignment 1 gives 0 to 104, alignment 2
    // gives 48 to 152 and alignment 3 gives 96 to 200. The rows below treat top and bottom the
    // same way.
    switch (textAlign_ % 3) {
    case 1: nr = l + w + 2 * bi; break;
    case 2: nl = (l + r) / 2 - w / 2 - bi, nr = (l + r) / 2 + w / 2 + bi; break;
    default: nl = r - w - 2 * bi; break;
    }
    if (textAlign_ <= 3) nb = t + h + 2 * bi;
    else if (textAlign_ <= 6) nt = (t + b) / 2 - h / 2 - bi, nb = (t + b) / 2 + h / 2 + bi;
    else nt = b - h - 2 * bi;
    if (!SetRect(nl, nt, nr, nb)) return false;
    InvalidateBoundsCache();
    // The checks look at the unit itself, so the new bounds have to be set first and taken back if
    // they fail. The bounds cache is cleared after each SetRect, or it would go on describing the
    // other rectangle.
    if (IsNormalized() && (document_ == nullptr || document_->CellFits(this))) {
        Invalidate(true);
        return true;
    }
    SetRect(l, t, r, b);
    InvalidateBoundsCache();
    return false;
}

void VxText::Refit() {
    Relayout();
    Invalidate(false);
}

int32_t VxText::ScriptClassId() const { return kVxClassText; }

VxRect VxText::GetClientBounds() {
    if (cacheValid_) return CachedClientBounds();
    VxRect r = VxUnit::GetClientBounds();
    if (border_ != 0) {
        // With a zoomed line width the border reaches half the zoom beyond the edge on each side;
        // right and bottom get one more below. At zoom 2, a span of 0 to 100 becomes -1 to 102.
        if (document_ != nullptr && document_->ZoomLineWidth()) r.Inflate(document_->Zoom() / 2, document_->Zoom() / 2);
        r.right += 1;
        r.bottom += 1;
    }
    return CacheClientBounds(r);
}

bool VxText::IsEditable() const {
    if (document_ == nullptr || !IsShown()) return false;
    // In design mode neither the read-only state nor the disabled state prevents editing. The lock
    // of a text placed directly on the active sheet counts in both modes.
    if (!document_->IsDesign() && (!(textState_ & kTextEditable) || (state_ & kStateDisabled))) return false;
    return !(parent_ != nullptr && parent_ == document_->ActiveSheet() && IsLocked());
}

// A text without a document reads attributes by the current version's rules, not by those for old
// files.
int32_t VxText::FileVersion() const { return document_ != nullptr ? document_->Version() : kVxEngineVersion; }

// The setters do not write the fields. They send a change record, and ApplyTextChange does the
// writing and turns the record into its inverse. The result 0 says only that the record was sent:
// a value refused there, such as font size 300, still returns 0.
int VxText::Send(int32_t code, int32_t value) {
    Notify(VxChange(this, code, value));
    return 0;
}

int VxText::SetAutoSize(int v) { return (v != 0) != autoSize_ ? Send(kChangeAutoSize, v != 0) : 0; }
int VxText::SetBorder(int32_t v) { return Send(kChangeBorder, v); }
int VxText::SetBorderInterval(int32_t v) { return v != borderInterval_ ? Send(kChangeBorderInterval, v) : 0; }
int VxText::SetFontColor(int32_t v) { return v != fontColor_ ? Send(kChangeFontColor, v) : 0; }
int VxText::SetFontSize(int32_t v) { return v != fontSize_ ? Send(kChangeFontSize, v) : 0; }
int VxText::SetFontStyle(int32_t v) { return v != fontStyle_ ? Send(kChangeFontStyle, v) : 0; }
int VxText::SetLineInterval(int32_t v) { return v != lineInterval_ ? Send(kChangeLineInterval, v) : 0; }
int VxText::SetMaxLen(int32_t v) { return v != maxLength_ ? Send(kChangeMaxLength, v) : 0; }
int VxText::SetWordInterval(int32_t v) { return v != wordInterval_ ? Send(kChangeWordInterval, v) : 0; }
// The flags are sent without comparing them first, because ApplyFlag itself refuses a value
// already in force.
int VxText::SetMultiline(int v) { return Send(kChangeMultiline, v != 0); }
int VxText::SetReadOnly(int v) { return Send(kChangeReadOnly, v != 0); }
int VxText::SetWordWrap(int v) { return Send(kChangeWordWrap, v != 0); }

int VxText::SetTextAlign(int32_t v) {
    // Alone among these setters, this one reports a value out of range to its caller.
    if (v < 1 || v > 9) return kErrTextAlignValue;
    return Send(kChangeTextAlign, v);
}

int VxText::SetFontName(std::u16string_view name) {
    if (name.empty()) return 0;
    // Only faces of the font-name table are set, in the table's spelling; without a table
    // (no start-up) the name is taken as given.
    std::u16string face(name);
    if (!FontNames().empty()) {
        const int index = FindFontName(name);
        // An unknown face is ignored without an error; the text keeps the font it has.
        if (index < 0) return 0;
        face = FontNames()[static_cast<size_t>(index)];
    }
    // Compared after the table lookup, so asking for "arial" on a text already set in "Arial"
    // sends nothing.
    if (face == fontName_.str()) return 0;
    VxChange c(this, kChangeFontName);
    c.text = std::move(face);
    Notify(std::move(c));
    return 0;
}

// Equal text and text beyond the length limit are turned down when the change is applied, so this
// returns 0 for them too.
int VxText::SetText(std::u16string_view text) {
    VxChange c(this, kChangeTextReplace);
    c.text = std::u16string(text);
    Notify(std::move(c));
    return 0;
}

// The three truth-value properties are kept as set bits for their other state (word wrap
// off, editable, single line): intArg holds the property's value, so the bit is set for 0.
bool VxText::ApplyFlag(VxChange& c, uint8_t bit) {
    const bool setBit = c.intArg == 0;
    const bool wasSet = (textState_ & bit) != 0;
    if (wasSet == setBit) return false;
    textState_ = setBit ? (textState_ | bit) : (textState_ & ~bit);
    // The record now holds the former property value. Turning word wrap off arrives as 0, sets the
    // bit and leaves 1 behind; applying the record again clears the bit and leaves 0.
    c.intArg = wasSet ? 0 : 1;
    Invalidate(false);
    return true;
}

// The base class gets the record first, and the text's own switch sees only what the base did not
// take. Moving the left or right edge changes the width available to wrapped lines, so they are
// laid out again; turning the text needs a drawing font at the new angle.
bool VxText::ApplyChange(VxChange& c) {
    const bool filled = VxFilledUnit::ApplyChange(c);
    if (filled && c.code >= kChangeMoveInFrame && c.code <= kChangeOffset && (c.x != 0 || c.y != 0) &&
        (c.code == kChangeLeft || c.code == kChangeRight) && !(textState_ & kTextNoWordWrap))
        Relayout();
    if (c.code == kChangeAngle || c.code == kChangeRotateBy) UpdateFonts();
    return filled || ApplyTextChange(c);
}

// Each case that returns true has put the old value into the record, so applying the same record
// again undoes the change. A case that returns false has changed neither the text nor the record,
// which is why the checks come before the writes.
bool VxText::ApplyTextChange(VxChange& c) {
    // Compares at full width and then narrows, so callers must bring the value into 0 to 255
    // first, by a range check or a mask.
    auto swapByte = [&c](uint8_t& field, int32_t value) {
        if (value == field) return false;
        c.intArg = field;
        field = static_cast<uint8_t>(value);
        return true;
    };
    // A font change: new fonts, the size follows the text when it should, new lines.
    auto refont = [this] {
        UpdateFonts();
        ApplyAutoSize();
        Refit();
    };
    switch (c.code) {
    case kChangeBorder: {
        int32_t old = border_;
        // Only the low four bits are kept, so 18 becomes border 2. The inverse holds the former
        // border.
        border_ = static_cast<uint8_t>(c.intArg & 0xF);
        c.intArg = old;
        Invalidate(false);
        return true;
    }
    case kChangeFontName:
        if (!c.text || c.text->empty() || *c.text == fontName_.str()) return false;
        {
            std::u16string old = fontName_.str();
            StoreFontName(*c.text);
            *c.text = std::move(old);
        }
        refont();
        return true;
    case kChangeFontSize:
        // A size of 0 would make no font at all.
        if (c.intArg < 1 || c.intArg > 255 || !swapByte(fontSize_, c.intArg)) return false;
        refont();
        return true;
    case kChangeFontStyle:
        if (!swapByte(fontStyle_, c.intArg & 0xF)) return false;
        refont();
        return true;
    case kChangeLineInterval:
        if (c.intArg < 0 || c.intArg > 255 || !swapByte(lineInterval_, c.intArg)) return false;
        // The line interval changes the height of the text but not where lines break, so a repaint
        // is enough here; the word and border intervals need Refit.
        ApplyAutoSize();
        Invalidate(false);
        return true;
    case kChangeWordInterval:
    case kChangeBorderInterval: {
        uint8_t& field = c.code == kChangeWordInterval ? wordInterval_ : borderInterval_;
        if (c.intArg < 0 || c.intArg > 255 || !swapByte(field, c.intArg)) return false;
        ApplyAutoSize();
        Refit();
        return true;
    }
    case kChangeTextAlign: {
        if (c.intArg < 1 || c.intArg > 9) return false;
        int32_t old = textAlign_;
        // Alignment moves the finished lines within the bounds and leaves their breaks alone, so
        // nothing is laid out again.
        textAlign_ = static_cast<uint8_t>(c.intArg);
        c.intArg = old;
        Invalidate(false);
        return true;
    }
    case kChangeFontColor:
        if (c.intArg == fontColor_) return false;
        std::swap(fontColor_, c.intArg);
        Invalidate(false);
        return true;
    case kChangeAutoSize: {
        if ((c.intArg != 0) == autoSize_) return false;
        c.intArg = autoSize_ ? 1 : 0;
        autoSize_ = !autoSize_;
        // Turning auto size off puts back the bounds the record kept from turning it on;
        // turning it on keeps the bounds before fitting in the inverse record.
        VxRect kept{};
        // autoSize_ has already been flipped, so this is true only when turning off with packed
        // bounds in the record. They must be read before the next line overwrites them. If turning
        // on shrank 0 to 200 down to 0 to 104, undoing it reads back 0 to 200 and leaves 0 to 104
        // in the record.
        const bool restore = !autoSize_ && c.text && UnpackBounds(*c.text, kept);
        c.text = PackBounds(VxRect{left_, top_, right_, bottom_});
        if (restore) {
            Invalidate(true);
            SetRect(kept.left, kept.top, kept.right, kept.bottom);
            InvalidateBoundsCache();
        }
        // Has an effect only when auto size was just turned on; after turning it off it returns at
        // once and the restored bounds stand.
        ApplyAutoSize();
        Refit();
        return true;
    }
    case kChangeReadOnly: return ApplyFlag(c, kTextEditable);
    case kChangeWordWrap:
    case kChangeMultiline:
        if (!ApplyFlag(c, c.code == kChangeWordWrap ? kTextNoWordWrap : kTextSingleLine)) return false;
        Relayout();
        return true;
    case kChangeMaxLength:
        // A limit of 0 means none. A new limit is not applied to text already there; it is checked
        // when text is inserted or replaced.
        if (c.intArg < 0 || c.intArg == maxLength_) return false;
        std::swap(maxLength_, c.intArg);
        Invalidate(false);
        return true;
    case kChangeTextInsert:
    case kChangeTextDelete: return ApplyTextEdit(c);
    case kChangeTextReplace:
        if (!c.text || *c.text == text_) return false;
        if (maxLength_ > 0 && static_cast<int32_t>(c.text->size()) > maxLength_) return false;
        // The swap leaves the former text in the record, which makes it the inverse.
        std::swap(text_, *c.text);
        // The old caret position means nothing in the new text, so a focused text starts again
        // with a fresh focus state and no selection. Other texts only have their selection cut to
        // the new length.
        if (IsFocused()) {
            TextFocus() = VxTextFocus{this};
            selStart_ = selEnd_ = 0;
        } else {
            ClampSelection();
        }
        ApplyAutoSize();
        Refit();
        // The caret is placed after the lines are rebuilt, and the script event comes last so that
        // its handler finds text, bounds and lines in agreement.
        UpdateCaret();
        FireTextEvent(u"onchange");
        return true;
    default: return false;
    }
}

// Insertion and deletion turn into each other, with intArg staying the position. Inserting "XY" at
// 1 into "abcd" gives "aXYbcd" and a record that deletes two units at 1; applying that record
// restores "abcd" and puts "XY" back into it.
bool VxText::ApplyTextEdit(VxChange& c) {
    const int64_t length = static_cast<int64_t>(text_.size());
    const int32_t v = c.intArg;
    int32_t delta;
    if (c.code == kChangeTextInsert) {
        if (!c.text || c.text->empty() || v < 0 || v > length) return false;
        // Added in 64 bits, so that a very long insertion cannot wrap around and slip under the
        // limit.
        if (maxLength_ > 0 && maxLength_ < length + static_cast<int64_t>(c.text->size())) return false;
        delta = static_cast<int32_t>(c.text->size());
        text_.insert(static_cast<size_t>(v), *c.text);
        c.code = kChangeTextDelete;
        c.ptrArg = delta;
        c.text.reset();
    } else {
        // A range that is not wholly inside the text is refused, not shortened, since the inverse
        // has to hold exactly what was removed.
        if (c.ptrArg < 1 || v < 0 || v + c.ptrArg > length) return false;
        delta = -static_cast<int32_t>(c.ptrArg);
        c.text = text_.substr(static_cast<size_t>(v), static_cast<size_t>(-delta));
        text_.erase(static_cast<size_t>(v), static_cast<size_t>(-delta));
        c.code = kChangeTextInsert;
        c.ptrArg = 0;
    }
    VxTextFocus& focus = TextFocus();
    // The caret and the selection stay on their characters.
    auto follow = [v, delta](int32_t& index) {
        if (delta > 0 && index >= v) index += delta;
        else if (delta < 0 && v < index) index = std::max(v, index + delta);
    };
    // The caret index lives in the shared focus state and belongs to whichever text has the focus,
    // so an edit to another text must leave it alone.
    if (IsFocused()) follow(focus.caretIndex);
    follow(selStart_);
    follow(selEnd_);
    RewrapFrom(v, delta);
    const VxRect before{left_, top_, right_, bottom_};
    ApplyAutoSize();
    // If auto size left the bounds as they were, repainting the text is enough; otherwise the unit
    // as a whole is invalidated.
    if (before == VxRect{left_, top_, right_, bottom_}) InvalidateText();
    else Invalidate(false);
    UpdateCaret();
    FireTextEvent(u"onchange");
    return true;
}

// The readers write fields directly, without fonts or layout, so that work is done here once. The
// order matters: the fonts give the line height that auto size measures with, and the lines are
// then laid out in the bounds that result.
void VxText::Loaded() {
    if (type_.empty()) SetType(u"text");
    UpdateFonts();
    ApplyAutoSize();
    Relayout();
    VxFilledUnit::Loaded();
}

int VxText::ReadXmlAttribute(VxAttr attr, std::u16string_view value) {
    // The switch below reads every attribute of this range (ORDER VxAttr) and no other.
    if (attr < VxAttr::kText || attr > VxAttr::kFontUnderline) return VxFilledUnit::ReadXmlAttribute(attr, value);
    return ReadTextXmlAttribute(attr, value);
}

[[gnu::noinline]] int VxText::ReadTextXmlAttribute(VxAttr attr, std::u16string_view value) {
    using A = VxAttr;
    // The leading number of the value, for the attributes that take one.
    auto number = [value] { return VxLeadingInt(value); };
    switch (attr) {
    case A::kText: VxXmlUnescapeInto(text_, value); break;
    case A::kBorder: {
        int32_t v = 0;
        // A border that does not parse or lies outside 0 to 15 is read as 0.
        border_ = ParseIntValue(value, v) ? InByteRange(v, 0, 15, 0) : 0;
        break;
    }
    case A::kMaxLen: {
        const int32_t n = number();
        maxLength_ = n < 0 ? 0 : n;
        break;
    }
    // Any value that does not begin with T, an empty one included, turns auto size off.
    case A::kAutoSize: autoSize_ = StartsWith(value, u'T'); break;
    case A::kFontName:
        // Kept as written, also when this machine has no such face.
        if (value.empty()) StoreFontName(kVxDefaultFontName);
        else if (!VxXmlHasEntity(value)) StoreFontName(value);
        else StoreFontName(VxXmlUnescape(value));
        break;
    case A::kFontSize: fontSize_ = InByteRange(number(), 1, 255, kVxDefaultFontSize); break;
    case A::kFontStyle: fontStyle_ = static_cast<uint8_t>(number() & 0xF); break;
    case A::kFontColor: {
        int32_t v = 0;
        fontColor_ = ParseIntValue(value, v) ? v : 0;
        break;
    }
    case A::kWordWrap:
    case A::kReadOnly:
    case A::kMultiLine: {
        const uint8_t bit = attr == A::kWordWrap   ? kTextNoWordWrap
                            : attr == A::kReadOnly ? kTextEditable
                                                  : kTextSingleLine;
        // The bits stand for the false state, so only a value beginning with F sets one; anything
        // else clears it and gives the property its true state.
        textState_ = StartsWith(value, u'F') ? (textState_ | bit) : (textState_ & ~bit);
        break;
    }
    case A::kTextAlign:
        // The document's version must be known before this attribute is read, because the same
        // number means different things: 6 is middle right in newer files and top centre, stored
        // as 2, in older ones.
        textAlign_ = FileVersion() >= kVxVersionAlignGridAngles ? InByteRange(number(), 1, 9, 5) : OldTextAlign(number());
        break;
    case A::kLineInterval: lineInterval_ = InByteRange(number(), 0, 255, 0); break;
    case A::kWordInterval: wordInterval_ = InByteRange(number(), 0, 255, 0); break;
    case A::kBorderInterval: borderInterval_ = InByteRange(number(), 0, 15, 0); break;
    case A::kFontBold:
    case A::kFontItalic:
    case A::kFontUnderline: {
        // Older files carry bold, italic and underline as separate attributes, which are merged
        // into the style bits here. Underline is a number, where non-zero means on, while the
        // other two are truth words beginning with T.
        if (FileVersion() >= kVxVersionFontStyle) return VxFilledUnit::ReadXmlAttribute(attr, value);
        bool on;
        uint8_t bit;
        if (attr == A::kFontUnderline) {
            bit = kFontUnderline;
            on = number() != 0;
        } else {
            bit = attr == A::kFontBold ? kFontBold : kFontItalic;
            on = StartsWith(value, u'T');
        }
        fontStyle_ = on ? (fontStyle_ | bit) : (fontStyle_ & ~bit);
        break;
    }
    default: return VxFilledUnit::ReadXmlAttribute(attr, value);  // not reached (see above)
    }
    return 0;
}

// Most values are left out when they equal the constant tested here. Reading leaves a member alone
// when its attribute is missing, so these constants must agree with the values a new text starts
// with, or a saved document would come back changed.
void VxText::WriteXmlAttributes(VxXmlNode& node) const {
    VxFilledUnit::WriteXmlAttributes(node);
    if (autoSize_) node.AddBoolAttr(u"autosize", true);
    node.AddIntAttr(u"border", border_);
    // Face names and text can contain characters that XML reserves; ReadTextXmlAttribute undoes
    // the escaping.
    node.AddStringAttr(u"fontname", VxXmlEscape(fontName_.str()));
    node.AddIntAttr(u"fontsize", fontSize_);
    if (fontStyle_ != 0) node.AddIntAttr(u"fontstyle", fontStyle_);
    if (fontColor_ != 0) node.AddStringAttr(u"fontcolor", VxColorText(fontColor_));
    if (textState_ & kTextNoWordWrap) node.AddBoolAttr(u"wordwrap", false);
    if (textState_ & kTextSingleLine) node.AddBoolAttr(u"multiline", false);
    if (textState_ & kTextEditable) node.AddBoolAttr(u"readonly", false);
    if (textAlign_ != 5) node.AddIntAttr(u"textalign", textAlign_);
    if (lineInterval_ != 0) node.AddIntAttr(u"lineinterval", lineInterval_);
    if (wordInterval_ != 0) node.AddIntAttr(u"wordinterval", wordInterval_);
    if (borderInterval_ != 2) node.AddIntAttr(u"borderinterval", borderInterval_);
    if (!text_.empty()) node.AddStringAttr(u"text", VxXmlEscape(text_));
    if (maxLength_ != 0) node.AddIntAttr(u"maxlen", maxLength_);
}

// Each field is a tag word followed by its value: one word, a 32-bit integer, or a length and its
// text. As in the XML form, values equal to the tested constants are left out; unlike there, the
// border is also left out when it is 15.
void VxText::WriteBinaryAttributes(VxStringBuffer& buffer) const {
    VxFilledUnit::WriteBinaryAttributes(buffer);
    // A font size of 16 goes out as the two units 60 and 16.
    auto word = [&buffer](uint16_t tag, int32_t v) { buffer.AppendWord(tag), buffer.AppendWord(v); };
    if (autoSize_) word(kTagAutoSize, 1);
    if (border_ != 15) word(kTagBorder, border_);
    buffer.AppendWord(kTagFontName), AppendText(buffer, fontName_.str());
    word(kTagFontSize, fontSize_);
    if (fontStyle_ != 0) word(kTagFontStyle, fontStyle_);
    if (fontColor_ != 0) buffer.AppendWord(kTagFontColor), buffer.AppendInt(fontColor_);
    if (textState_ & kTextNoWordWrap) word(kTagWordWrap, 0);
    if (textState_ & kTextSingleLine) word(kTagMultiline, 0);
    if (textState_ & kTextEditable) word(kTagReadOnly, 0);
    if (textAlign_ != 5) word(kTagTextAlign, textAlign_);
    if (lineInterval_ != 0) word(kTagLineInterval, lineInterval_);
    if (wordInterval_ != 0) word(kTagWordInterval, wordInterval_);
    if (borderInterval_ != 2) word(kTagBorderInterval, borderInterval_);
    if (!text_.empty()) buffer.AppendWord(kTagText), AppendText(buffer, text_);
    if (maxLength_ != 0) buffer.AppendWord(kTagMaxLength), buffer.AppendInt(maxLength_);
}

// Each case must read exactly the form WriteBinaryAttributes writes for that tag; a different
// width would leave the cursor inside a value, and the next tag would be misread. When a read
// fails, the member keeps its value and kErrReadFileFail is returned.
[[gnu::always_inline]] inline int VxText::ReadTextField(uint16_t tag, VxBinaryCursor& cursor) {
    uint16_t w = 0;
    int32_t i32 = 0;
    std::u16string_view text;
    bool ok = true;
    auto flag = [this](uint8_t bit, uint16_t value) {
        textState_ = value == 0 ? (textState_ | bit) : (textState_ & ~bit);
    };
    switch (tag) {
    case kTagText:
        ok = cursor.ReadText(text);
        // Made and moved in: assign's general replace cost more than the copy itself.
        if (ok) text_ = std::u16string(text);
        break;
    case kTagFontName:
        ok = cursor.ReadText(text);
        // An empty name in the file stands for the default font.
        if (ok) StoreFontName(text.empty() ? std::u16string_view(kVxDefaultFontName) : text);
        break;
    case kTagFontColor:
        ok = cursor.ReadInt(i32);
        if (ok) fontColor_ = i32;
        break;
    case kTagMaxLength:
        ok = cursor.ReadInt(i32);
        // A negative limit is read as 0, which means no limit, the same as in the XML form.
        if (ok) maxLength_ = i32 < 0 ? 0 : i32;
        break;
    case kTagAutoSize:
        ok = cursor.ReadWord(w);
        if (ok) autoSize_ = w != 0;
        break;
    case kTagBorderInterval:
        ok = cursor.ReadWord(w);
        if (ok) borderInterval_ = static_cast<uint8_t>(w);
        break;
    case kTagBorder:
        ok = cursor.ReadWord(w);
        if (ok) border_ = static_cast<uint8_t>(w & 0xF);
        break;
    case kTagFontSize:
        ok = cursor.ReadWord(w);
        // The low byte is what gets tested, since that is all the member can hold: 256 counts as 0
        // and gives the default size.
        if (ok) fontSize_ = (w & 0xFF) != 0 ? static_cast<uint8_t>(w) : kVxDefaultFontSize;
        break;
    case kTagFontStyle:
        ok = cursor.ReadWord(w);
        if (ok) fontStyle_ = static_cast<uint8_t>(w & 0xF);
        break;
    case kTagLineInterval:
        ok = cursor.ReadWord(w);
        if (ok) lineInterval_ = static_cast<uint8_t>(w);
        break;
    case kTagWordInterval:
        ok = cursor.ReadWord(w);
        if (ok) wordInterval_ = static_cast<uint8_t>(w);
        break;
    case kTagTextAlign:
        ok = cursor.ReadWord(w);
        // Only the low byte is looked at, and anything outside 1 to 9 becomes 5, the centre.
        if (ok) textAlign_ = InByteRange(w & 0xFF, 1, 9, 5);
        break;
    case kTagMultiline:
        ok = cursor.ReadWord(w);
        if (ok) flag(kTextSingleLine, w);
        break;
    case kTagReadOnly:
        ok = cursor.ReadWord(w);
        if (ok) flag(kTextEditable, w);
        break;
    case kTagWordWrap:
        ok = cursor.ReadWord(w);
        if (ok) flag(kTextNoWordWrap, w);
        break;
    // The common fields of the bases, handed down with the tag known (one jump, not one a
    // class; see ReadFilledField).
    case unit_fields::kTagName: return ReadFilledField(unit_fields::kTagName, cursor);
    case unit_fields::kTagOrigin: return ReadFilledField(unit_fields::kTagOrigin, cursor);
    case unit_fields::kTagBounds: return ReadFilledField(unit_fields::kTagBounds, cursor);
    case unit_fields::kTagLineColor: return ReadFilledField(unit_fields::kTagLineColor, cursor);
    case unit_fields::kTagBackColor: return ReadFilledField(unit_fields::kTagBackColor, cursor);
    default: return ReadFilledField(tag, cursor);
    }
    return ok ? 0 : kErrReadFileFail;
}

int VxText::ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) { return ReadTextField(tag, cursor); }

int VxText::ReadBinaryFields(VxBinaryCursor& cursor) {
    // The field reader is forced inline, so the loop over a run of fields contains the switch
    // itself; ReadBinaryField offers the same switch for one field at a time.
    return unit_fields::ReadFieldRun(cursor, [this](uint16_t tag, VxBinaryCursor& c) { return ReadTextField(tag, c); });
}

}  // namespace vx
