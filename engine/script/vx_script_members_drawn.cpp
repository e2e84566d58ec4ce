// Members of filled units (colours, outline, pattern), texts (text, font, layout flags) and
// lines (arrows, icons, link mode). Each setter is the unit's own operation, which sends
// its change through the document's change hub.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_text.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// Connects the stored state of filled units, texts and lines to script member tables. Templates
// turn a pointer to a unit's own getter or setter into a free function that takes the class and
// the object first, the shape VxAddScriptProperty accepts, and the three VxAdd...Members functions
// register these next to handwritten ones. Failed range checks report through g_vxCallError, and
// functions that return allocated text set g_vxResultOwned. Point objects live in one static store
// keyed by line address, so VxRetireLinePoints must run for a line before that address can be used
// again.
template <typename C, typename T, int (C::*Get)(T&) const>
T GetOf(VxScriptClass*, VxUnit* unit) {
    // The getter's return code is dropped. Starting from T{} means that a getter which fails
    // without writing gives the script 0, not an undefined value.
    T value{};
    (static_cast<C*>(unit)->*Get)(value);
    return value;
}
// Bools travel as 32-bit ints.
template <typename C, int (C::*Get)(bool&) const>
bool GetBoolOf(VxScriptClass*, VxUnit* unit) {
    // Starts as false for the same reason as in GetOf: the return code is not looked at.
    bool value = false;
    (static_cast<C*>(unit)->*Get)(value);
    return value;
}
// The model's flag setters take an int, so the script's bool becomes exactly 1 or 0 here. Their
// int code is the result of the script setter.
template <typename C, int (C::*Put)(int)>
int32_t PutBoolOf(VxScriptClass*, VxUnit* unit, bool value) {
    return (static_cast<C*>(unit)->*Put)(value ? 1 : 0);
}
template <typename C, typename T, int (C::*Put)(T)>
int32_t PutOf(VxScriptClass*, VxUnit* unit, T value) {
    return (static_cast<C*>(unit)->*Put)(value);
}
template <typename C, int (C::*Get)(std::u16string&) const>
char16_t* GetTextOf(VxScriptClass*, VxUnit* unit) {
    // The model fills a local string that ends with this call, so the script gets a separately
    // allocated copy. The owned flag goes with that allocation; paths here that return no
    // allocated text leave it alone.
    std::u16string value;
    (static_cast<C*>(unit)->*Get)(value);
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(value));
}
template <typename C, int (C::*Put)(std::u16string_view)>
int32_t PutTextOf(VxScriptClass*, VxUnit* unit, const char16_t* value) {
    return (static_cast<C*>(unit)->*Put)(VxStringView(value));
}

// Getter and setter are template arguments, so each pair yields its own plain functions with
// addresses of their own and no stored state. The types give the signatures: the getter takes
// nothing after its object and returns '1', the setter takes "1" and returns its code, also '1'.
template <typename C, int (C::*Get)(int32_t&) const, int (C::*Put)(int32_t)>
void Int(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetOf<C, int32_t, Get>, &PutOf<C, int32_t, Put>>(t, name);
}
// As Int, but the value has the character '2'; the setter's result stays an int code.
template <typename C, int (C::*Get)(double&) const, int (C::*Put)(double)>
void Double(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetOf<C, double, Get>, &PutOf<C, double, Put>>(t, name);
}
// Needs its own pair of templates because the model reads a bool& but writes an int. With bool in
// the signature ('3'), both callbacks are registered through VxNativeOf's Thunk and not directly.
template <typename C, int (C::*Get)(bool&) const, int (C::*Put)(int)>
void Bool(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetBoolOf<C, Get>, &PutBoolOf<C, Put>>(t, name);
}
// The value has the character '4' both ways: VxSignatureChar strips the const from the setter's
// parameter, so it matches the getter's char16_t* and the type check in VxAddScriptProperty holds.
template <typename C, int (C::*Get)(std::u16string&) const, int (C::*Put)(std::u16string_view)>
void Text(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetTextOf<C, Get>, &PutTextOf<C, Put>>(t, name);
}

// Shared guard of the indexed point members. With 3 points, 0 to 2 pass, while -1 and 3 set the
// call error and give false; the caller must then leave the line's arrays unread.
bool InRange(VxLine* line, int32_t index) {
    if (index >= 0 && index < line->PointCount()) return true;
    g_vxCallError = kErrIndexOutOfRange;
    return false;
}
// An index out of range reads as 0, with the error already set by InRange; the two getters below
// work the same way.
double GetPointX(VxScriptClass*, VxLine* line, int32_t i) { return InRange(line, i) ? line->Points()[i].x : 0; }
double GetPointY(VxScriptClass*, VxLine* line, int32_t i) { return InRange(line, i) ? line->Points()[i].y : 0; }
int32_t GetPointByte(VxScriptClass*, VxLine* line, int32_t i) { return InRange(line, i) ? line->Kinds()[i] : 0; }
// Coordinates and kinds are stored directly: no change record, as a script walking a
// path point by point expects.
void StorePoint(VxLine* line, int32_t i, const double* x, const double* y, const int32_t* kind) {
    if (!InRange(line, i)) return;
    // Works on copies of both arrays and hands them back together, so coordinates and kinds stay
    // the same length. A null x, y or kind leaves that part of the point as it was.
    std::vector<VxPoint> points = line->Points();
    std::vector<uint8_t> kinds = line->Kinds();
    if (x) points[i].x = *x;
    if (y) points[i].y = *y;
    // Kinds are bytes, so just the low eight bits are kept: 257 is stored as 1 and -1 as 255.
    if (kind) kinds[i] = static_cast<uint8_t>(*kind & 0xFF);
    line->AssignPoints(std::move(points), std::move(kinds));
}
// The three setters share StorePoint and pass the address of the one value they change; the index
// comes before the value, as VxAddScriptProperty requires of an indexed setter.
void SetPointX(VxScriptClass*, VxLine* line, int32_t i, double v) { StorePoint(line, i, &v, nullptr, nullptr); }
void SetPointY(VxScriptClass*, VxLine* line, int32_t i, double v) { StorePoint(line, i, nullptr, &v, nullptr); }
void SetPointByte(VxScriptClass*, VxLine* line, int32_t i, int32_t v) { StorePoint(line, i, nullptr, nullptr, &v); }
int32_t GetPointCount(VxScriptClass*, VxLine* line) { return line->PointCount(); }
int32_t SetPointCount(VxScriptClass*, VxLine* line, int32_t n) {
    // Zero and negative counts are refused before the line is touched. The code goes out twice, as
    // the call error and as the setter's result.
    if (n <= 0) {
        g_vxCallError = kErrInvalidNumber;
        return kErrInvalidNumber;
    }
    return line->SetPointCount(n);
}

// Picture: the source file name, or the picture as stored text; an empty text without a
// picture, and setting an empty text removes it.
char16_t* OptionalText(const std::optional<std::u16string>& text) {
    // A missing text and an empty one both reach the script as an empty string, which is allocated
    // and owned like other text results.
    g_vxResultOwned = true;
    return VxAllocString(text ? std::u16string_view(*text) : std::u16string_view());
}
// Turns a script's empty text into "no value", the form in which the model's picture setters are
// told to drop the picture.
std::optional<std::u16string> TextOrNone(const char16_t* text) {
    if (VxStringLength(text) == 0) return std::nullopt;
    return std::u16string(VxStringView(text));
}
char16_t* GetPicture(VxScriptClass*, VxUnit* unit) {
    // Stays without a value if the unit writes none, and OptionalText then makes it an empty text.
    std::optional<std::u16string> name;
    static_cast<VxFilledUnit*>(unit)->GetPicture(name);
    return OptionalText(name);
}
int32_t SetPicture(VxScriptClass*, VxUnit* unit, const char16_t* name) {
    return static_cast<VxFilledUnit*>(unit)->SetPicture(TextOrNone(name));
}
char16_t* GetPictureData(VxScriptClass*, VxUnit* unit) {
    std::optional<std::u16string> data;
    static_cast<VxFilledUnit*>(unit)->GetPictureData(data);
    return OptionalText(data);
}
int32_t SetPictureData(VxScriptClass*, VxUnit* unit, const char16_t* text) {
    return static_cast<VxFilledUnit*>(unit)->SetPictureData(TextOrNone(text));
}

// Label: whether the unit's own table holds a drawn unit (the label text).
bool GetLabel(VxScriptClass*, VxUnit* unit) {
    // A unit may have no member table; the loop condition tests for that, so such a unit simply
    // has no label.
    VxOwnedList* own = unit->MemberTable();
    for (int i = 0; own && i < own->Count(); ++i) {
        int32_t type = own->At(i)->type;
        // Type codes are kVxObjectBase plus a class number. This is a range test, so it counts
        // every class numbered from kVxClassText to kVxClassElement; renumbering the classes would
        // change what passes for a label.
        if (type >= kVxObjectBase + kVxClassText && type <= kVxObjectBase + kVxClassElement) return true;
    }
    return false;
}
int32_t SetLabel(VxScriptClass*, VxUnit* unit, bool on) {
    auto* filled = static_cast<VxFilledUnit*>(unit);
    // Switching off returns RemoveLabel's code, while switching on reports 0 whatever SetLabel
    // gives back.
    if (!on) return filled->RemoveLabel();
    filled->SetLabel();
    return 0;
}

// The lines of a text as the text unit breaks them: at CR LF, CR or LF.
std::vector<std::u16string_view> TextLines(std::u16string_view text) {
    // The pieces are views into the caller's text, so that string must outlive the returned list.
    std::vector<std::u16string_view> lines;
    std::size_t pos = 0;
    // The loop ends once the text is used up, so an empty text has no lines and a break at the
    // very end adds none: "a\r\n" is one line. A break in between does count: "a\r\n\r\nb" gives
    // "a", an empty line and "b".
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        // Testing CR first and LF second consumes CR LF as one break. LF followed by CR is two
        // breaks, since the CR is left for the next round.
        if (pos < text.size() && text[pos] == u'\r') ++pos;
        if (pos < text.size() && text[pos] == u'\n') ++pos;
    }
    return lines;
}
// The size of a text in the unit's font.
double CallGetTextWidth(VxScriptClass*, VxText* text, const char16_t* sample) {
    // MeasureText fills both sizes at once; this function and the next each return one of them.
    double width = 0, height = 0;
    text->MeasureText(VxStringView(sample), width, height);
    return width;
}
double CallGetTextHeight(VxScriptClass*, VxText* text, const char16_t* sample) {
    double width = 0, height = 0;
    text->MeasureText(VxStringView(sample), width, height);
    return height;
}
int32_t CallGetLineCount(VxScriptClass*, VxText* text) {
    std::u16string value;
    text->GetText(value);
    // Counts with the same splitter that CallGetLine uses, so the valid line indexes run from 0 to
    // this count less one.
    return static_cast<int32_t>(TextLines(value).size());
}
// A line outside the text is refused like the other indexed members.
char16_t* CallGetLine(VxScriptClass*, VxText* text, int32_t index) {
    std::u16string value;
    text->GetText(value);
    std::vector<std::u16string_view> lines = TextLines(value);
    // The size is cast to a signed type so that the comparison with the index is signed on both
    // sides.
    if (index < 0 || index >= static_cast<int32_t>(lines.size())) {
        g_vxCallError = kErrIndexOutOfRange;
        return nullptr;
    }
    g_vxResultOwned = true;
    // The view points into the local value, so the copy has to be made before this function
    // returns.
    return VxAllocString(lines[static_cast<std::size_t>(index)]);
}

// The editing state of text units for scripts: the selection each text keeps (in its
// bounds as the text changes) and the one text of the process that holds the keyboard
// focus (the engine's text focus). Edits go through the text's own operations.
VxText*& FocusedText() { return TextFocus().text; }
int32_t GetSelStart(VxScriptClass*, VxText* text) { return text->SelStart(); }
// Setting the start collapses the selection to that position. A script that wants a range
// therefore sets SelStart first and SelLength second: 3 and then 4 select from 3 to 7.
void SetSelStart(VxScriptClass*, VxText* text, int32_t start) { text->SetSelection(start, start); }
int32_t GetSelLength(VxScriptClass*, VxText* text) { return text->SelEnd() - text->SelStart(); }
void SetSelLength(VxScriptClass*, VxText* text, int32_t length) {
    // Added in 64 bits, because start plus length can exceed an int32_t: 10 + 2147483647 is cut to
    // 2147483647 and does not wrap to a negative end. A negative length puts the end before the
    // start, but not below 0.
    const int64_t end = std::clamp<int64_t>(static_cast<int64_t>(text->SelStart()) + length, 0, INT32_MAX);
    text->SetSelection(text->SelStart(), static_cast<int32_t>(end));
}
void CallSelectAll(VxScriptClass*, VxText* text) { text->SelectAll(); }
void CallDeleteSelection(VxScriptClass*, VxText* text) { text->DeleteSelection(); }
void CallCopyToClipboard(VxScriptClass*, VxText* text) { text->CopyToClipboard(); }
void CallPasteFromClipboard(VxScriptClass*, VxText* text) { text->PasteFromClipboard(); }
bool CallCanPaste(VxScriptClass*, VxText* text) { return text->CanPaste(); }
// Compares addresses with the one focused text of the process, so at most one text reads true.
bool GetFocused(VxScriptClass*, VxText* text) { return FocusedText() == text; }
// Only a text that may take the focus now takes it; false gives it up.
void SetFocused(VxScriptClass*, VxText* text, bool on) {
    if (text->IsEditable()) text->SetFocused(on);
}

// Point objects handed out by Points: each stands for point i of its line and reads and
// writes the line's storage through the line. Script values may outlive the line, so a
// point object is never freed while the engine runs: when its line goes it is retired and
// reads 0 and writes nothing from then on; a point the line no longer has likewise.
struct LinePoint {
    VxScriptPoint cache;  // first, so code that takes it for a plain point stays in bounds
    // Null once the point is retired; VxRetireLinePoints clears it so that nothing follows the
    // pointer to a line that is gone.
    VxLine* line;
    int32_t index;
};
struct LinePointStore {
    // One object per line and index, so reading the same point twice gives the same address. The
    // pair orders keys by unit first, which keeps a line's points next to each other for
    // VxRetireLinePoints.
    std::map<std::pair<const VxUnit*, int32_t>, std::unique_ptr<LinePoint>> live;
    // Keeps ownership of the points of lines that are gone, so their memory is not handed out
    // again while a script value may still refer to it.
    std::vector<std::unique_ptr<LinePoint>> retired;
    // Addresses of live and retired points alike. With it, VxScriptLinePointOf can recognise a
    // pointer without reading through it.
    std::unordered_set<const void*> addresses;
};
LinePointStore& LinePoints() {
    static LinePointStore store;
    return store;
}
void* GetLinePoint(VxScriptClass*, VxLine* line, int32_t index) {
    // Starts as int so that an index out of range goes out as the integer 0; the point type is set
    // further down, once there is a point to return.
    g_vxResultType = kVxInt;
    if (!InRange(line, index)) return nullptr;
    LinePointStore& store = LinePoints();
    // The lookup creates an empty slot for a new key, and the object is made on first use. Its
    // address is recorded just once, because retiring moves the owner and not the object.
    auto& slot = store.live[{line, index}];
    if (!slot) {
        slot = std::make_unique<LinePoint>(LinePoint{{}, line, index});
        store.addresses.insert(slot.get());
    }
    g_vxResultType = kVxObjectBase + kVxClassPoint;
    return slot.get();
}

}  // namespace

// Goes through the text's own SetFocused rather than clearing the pointer, so the text takes part
// in losing the focus.
void VxScriptClearTextFocus() {
    if (VxText* text = FocusedText()) text->SetFocused(false);
}

VxText* VxScriptFocusedText() {
    // The class is checked before the cast back to a text, so a focused unit of another class
    // counts as no focused text.
    const VxUnit* unit = FocusedText();
    return unit != nullptr && unit->ClassId() == kClassText ? const_cast<VxText*>(static_cast<const VxText*>(unit))
                                                            : nullptr;
}

// Sets the shared focus pointer directly, without calling the text's SetFocused. Null or a text
// that is not editable leaves the present focus as it is.
void VxScriptFocusText(VxText* text) {
    if (text != nullptr && text->IsEditable()) FocusedText() = text;
}

// Gives three answers: false for a pointer that is no line point, true with a null line for a
// point that is retired or that its line no longer has, and true with line and index for a usable
// one. The address test must come first, since the cast is valid just for objects from the store.
VxLinePointAccess VxScriptLinePointOf(void* object) {
    if (!LinePoints().addresses.count(object)) return {false, nullptr, 0};
    auto* point = static_cast<LinePoint*>(object);
    // The count is checked on every access because a line can shrink: point 4 of a line cut to 3
    // points has no line here, and works again if the line grows back to 5.
    if (!point->line || point->index >= point->line->PointCount()) return {true, nullptr, 0};
    return {true, point->line, point->index};
}

void VxRetireLinePoints(const VxUnit* unit) {
    // The focus is dropped by address alone, without calling into the unit, so no stale pointer
    // remains.
    if (FocusedText() == unit) FocusedText() = nullptr;
    LinePointStore& store = LinePoints();
    // Indexes are never below INT32_MIN, so this finds the unit's first entry, and the loop runs
    // until the key names another unit.
    auto it = store.live.lower_bound({unit, INT32_MIN});
    while (it != store.live.end() && it->first.first == unit) {
        // The line is cleared before the move, since the slot is empty afterwards. Removing the
        // entry also keeps a later line at the same address from picking up these points.
        it->second->line = nullptr;
        store.retired.push_back(std::move(it->second));
        it = store.live.erase(it);
    }
}

// Makes StorePoint reachable from outside this file's unnamed namespace, with the same rules: null
// parts stay unchanged and a bad index sets the call error.
void VxStoreLinePoint(VxLine* line, int32_t index, const double* x, const double* y, const int32_t* kind) {
    StorePoint(line, index, x, y, kind);
}

void VxAddFilledMembers(VxScriptTable& t, int classId) {
    using F = VxFilledUnit;
    Int<F, &F::GetBackColor, &F::SetBackColor>(t, u"BackColor");
    Int<F, &F::GetFrontColor, &F::SetFrontColor>(t, u"FrontColor");
    Int<F, &F::GetLineColor, &F::SetLineColor>(t, u"LineColor");
    Int<F, &F::GetPattern, &F::SetPattern>(t, u"Pattern");
    // The picture members do not fit the Text template, because the model passes them as optional
    // strings.
    VxAddScriptProperty<&GetPicture, &SetPicture>(t, u"Picture");
    VxAddScriptProperty<&GetPictureData, &SetPictureData>(t, u"PictureData");
    // Texts share the members above, LineColor included, but get no LineType, LineWidth or Label.
    if (classId == kVxClassText) return;
    Int<F, &F::GetLineType, &F::SetLineType>(t, u"LineType");
    Double<F, &F::GetLineWidth, &F::SetLineWidth>(t, u"LineWidth");
    VxAddScriptProperty<&GetLabel, &SetLabel>(t, u"Label");
}

void VxAddTextMembers(VxScriptTable& t) {
    using X = VxText;
    Text<X, &X::GetText, &X::SetText>(t, u"Text");
    Text<X, &X::GetFontName, &X::SetFontName>(t, u"FontName");
    Int<X, &X::GetFontColor, &X::SetFontColor>(t, u"FontColor");
    Int<X, &X::GetFontSize, &X::SetFontSize>(t, u"FontSize");
    Int<X, &X::GetFontStyle, &X::SetFontStyle>(t, u"FontStyle");
    Int<X, &X::GetTextAlign, &X::SetTextAlign>(t, u"TextAlign");
    Int<X, &X::GetLineInterval, &X::SetLineInterval>(t, u"LineInterval");
    Int<X, &X::GetWordInterval, &X::SetWordInterval>(t, u"WordInterval");
    Int<X, &X::GetBorderInterval, &X::SetBorderInterval>(t, u"BorderInterval");
    Int<X, &X::GetBorder, &X::SetBorder>(t, u"Border");
    Int<X, &X::GetMaxLen, &X::SetMaxLen>(t, u"MaxLen");
    Bool<X, &X::GetWordWrap, &X::SetWordWrap>(t, u"WordWrap");
    Bool<X, &X::GetReadOnly, &X::SetReadOnly>(t, u"ReadOnly");
    Bool<X, &X::GetMultiline, &X::SetMultiline>(t, u"Multiline");
    Bool<X, &X::GetAutoSize, &X::SetAutoSize>(t, u"AutoSize");
    // The selection and focus setters return nothing, so they are registered directly and not
    // through the templates, whose setters return a code.
    VxAddScriptProperty<&GetSelStart, &SetSelStart>(t, u"SelStart");
    VxAddScriptProperty<&GetSelLength, &SetSelLength>(t, u"SelLength");
    VxAddScriptProperty<&GetFocused, &SetFocused>(t, u"Focused");
    VxAddScriptMethod<&CallSelectAll>(t, u"SelectAll");
    VxAddScriptMethod<&CallDeleteSelection>(t, u"DeleteSelection");
    VxAddScriptMethod<&CallCopyToClipboard>(t, u"CopyToClipboard");
    VxAddScriptMethod<&CallPasteFromClipboard>(t, u"PasteFromClipboard");
    VxAddScriptMethod<&CallCanPaste>(t, u"CanPaste");
    VxAddScriptMethod<&CallGetLineCount>(t, u"GetLineCount");
    VxAddScriptMethod<&CallGetTextWidth>(t, u"GetTextWidth");
    VxAddScriptMethod<&CallGetTextHeight>(t, u"GetTextHeight");
    // A method with an index argument, not an indexed property, so scripts call it and cannot
    // assign to it.
    VxAddScriptMethod<&CallGetLine>(t, u"GetLine");
}

void VxAddLineMembers(VxScriptTable& t) {
    using L = VxLine;
    Int<L, &L::GetStartArrow, &L::SetStartArrow>(t, u"StartArrow");
    Int<L, &L::GetEndArrow, &L::SetEndArrow>(t, u"EndArrow");
    Int<L, &L::GetEndCap, &L::SetEndCap>(t, u"EndCap");
    Int<L, &L::GetLineIcon, &L::SetLineIcon>(t, u"LineIcon");
    Int<L, &L::GetLineIconLocation, &L::SetLineIconLocation>(t, u"LineIconLocation");
    Int<L, &L::GetJoinIcon, &L::SetJoinIcon>(t, u"JoinIcon");
    Int<L, &L::GetFillMode, &L::SetFillMode>(t, u"FillMode");
    Int<L, &L::GetLinkMode, &L::SetLinkMode>(t, u"LinkMode");
    Double<L, &L::GetLineOffset, &L::SetLineOffset>(t, u"LineOffset");
    VxAddScriptProperty<&GetPointCount, &SetPointCount>(t, u"PointCount");
    // X, Y and Bytes are indexed: the getter takes an int32_t after its object, and the setter the
    // index and then the value. That makes the setter signatures "12" for X and Y and "11" for
    // Bytes.
    VxAddScriptProperty<&GetPointX, &SetPointX>(t, u"X");
    VxAddScriptProperty<&GetPointY, &SetPointY>(t, u"Y");
    VxAddScriptProperty<&GetPointByte, &SetPointByte>(t, u"Bytes");
    // Has no setter, so a point cannot be replaced as a whole; its coordinates are changed through
    // the object that is returned.
    VxAddScriptProperty<&GetLinePoint>(t, u"Points");
}

}  // namespace vx
