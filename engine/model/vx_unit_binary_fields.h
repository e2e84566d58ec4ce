// The binary fields of the unit base and of filled units, for the readers of the classes
// below them. A text, a line or a shape reads its whole attribute run in one loop with
// every field's case inline (ReadFieldRun), instead of a virtual call per field and a
// switch per class on the way down to the base. Only the binary readers include this file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_unit.h"

namespace vx {

namespace unit_fields {

// Binary tags of the common attributes (ORDER: the unit base's names in VxAttributeByName).
enum UnitTag : uint16_t {
    kTagBounds = 9,
    kTagAlpha = 15,
    kTagScriptText = 23,
    kTagLinks = 24,
    kTagAngle = 28,
    kTagCursor = 29,
    kTagDescription = 30,
    kTagEnabled = 31,
    kTagHint = 32,
    kTagId = 33,
    kTagLibrary = 34,
    kTagLocked = 35,
    kTagName = 36,
    kTagOrigin = 37,
    kTagPrintable = 38,
    kTagProtect = 39,
    kTagSelectMode = 40,
    kTagShowHint = 41,
    kTagTag = 42,
    kTagVisible = 43,
    kTagZoomMax = 44,
    kTagZoomMin = 45,
    kTagShadowVisible = 81,
    kTagShadowOffsetX = 82,
    kTagShadowOffsetY = 83,
    kTagShadowAlpha = 84,
    kTagShadowColor = 85,
    kTagProperty = 255,
};

// Binary tags of filled units (ORDER: the XML attributes of VxFilledUnit).
enum FilledTag : uint16_t {
    kTagLineType = 46,
    kTagLineWidth = 47,
    kTagLineColor = 48,
    kTagBackColor = 16,
    kTagFrontColor = 17,
    kTagPattern = 18,
    kTagPictureFile = 19,
    kTagPictureData = 20,
};

// Coordinates and offsets beyond this size are not sheet positions but damage (1e300):
// they would overflow every later conversion to pixels, so a file cannot set them.
inline constexpr double kMaxCoordinate = 1.0e9;

inline int32_t InRange(int32_t v, int32_t low, int32_t high, int32_t fallback) {
    return v >= low && v <= high ? v : fallback;
}

inline double Coordinate(double v) { return std::fabs(v) <= kMaxCoordinate ? v : 0; }

// The rarer fields whose storing calls out: their payload is read inline and handed to
// these, out of line in vx_unit_attributes.cpp, so that the inline readers keep no
// registers for them and the cursor never leaves the run's registers (no reader outside
// the switch takes it). A name and the bounds, which nearly every record has, are stored
// inline.
void TakeSparseText(VxSparseText& field, std::u16string_view text);
// A stored value: the saved links under their own name (links; name unused), or a name
// and its value.
void TakeStoredValue(VxOwnedList*& store, bool links, std::u16string_view name, std::u16string_view value);

// The fields of an attribute run up to the zero unit that ends it, each read by
// read(tag, cursor) (0, or the code that stops the run). The cursor is worked on as a copy,
// which the compiler keeps in registers between the fields that call out, and stored back
// at the end, where it stands as a field-by-field read would leave it.
template <class ReadField>
[[gnu::always_inline]] inline int ReadFieldRun(VxBinaryCursor& cursor, ReadField read) {
    VxBinaryCursor c = cursor;
    int rc = 0;
    for (uint16_t tag = 0; c.NextTag(tag);)
        if ((rc = read(tag, c)) != 0) break;
    cursor = c;
    return rc;
}

}  // namespace unit_fields

[[gnu::always_inline]] inline int VxUnit::ReadUnitField(uint16_t tag, VxBinaryCursor& cursor) {
    using namespace unit_fields;
    uint16_t word = 0;
    int32_t i32 = 0;
    double d[4] = {0, 0, 0, 0};
    std::u16string_view text;
    bool ok = true;
    switch (tag) {
    case kTagName:
        ok = cursor.ReadText(text);
        if (ok) StoreName(text);
        break;
    case kTagDescription:
        ok = cursor.ReadText(text);
        if (ok) TakeSparseText(description_, text);
        break;
    case kTagHint:
        ok = cursor.ReadText(text);
        if (ok) TakeSparseText(hint_, text);
        break;
    case kTagLinks:
        ok = cursor.ReadText(text);
        if (ok) TakeStoredValue(propertyStore_, true, {}, text);
        break;
    case kTagProperty: {
        std::u16string_view name;
        ok = cursor.ReadText(name) && cursor.ReadText(text);
        if (ok) TakeStoredValue(propertyStore_, false, name, text);
        break;
    }
    case kTagBounds:
        // SetRect's own check for finite values is implied by the range check.
        ok = cursor.ReadDoubles(d, 4);
        if (ok && std::fabs(d[0]) <= kMaxCoordinate && std::fabs(d[1]) <= kMaxCoordinate &&
            std::fabs(d[2]) <= kMaxCoordinate && std::fabs(d[3]) <= kMaxCoordinate) {
            left_ = d[0];
            top_ = d[1];
            right_ = d[2];
            bottom_ = d[3];
            InvalidateBoundsCache();
        }
        break;
    case kTagAngle:
        ok = cursor.ReadDouble(d[0]);
        if (ok) {
            angle_ = NormalizeAngle(d[0]);
            UpdateAngleCache();
        }
        break;
    case kTagCursor:
        ok = cursor.ReadInt(i32);
        if (ok) cursor_ = static_cast<int16_t>(i32) < 0 ? 0 : static_cast<int16_t>(i32);
        break;
    case kTagOrigin:
        ok = cursor.ReadDoubles(d, 2);
        if (ok && std::fabs(d[0]) <= kMaxCoordinate && std::fabs(d[1]) <= kMaxCoordinate) {
            xOrigin_ = d[0];
            yOrigin_ = d[1];
        }
        break;
    case kTagZoomMin: ok = cursor.ReadDouble(d[0]); if (ok) zoomMin_ = std::max(0.0, Coordinate(d[0])); break;
    case kTagZoomMax: ok = cursor.ReadDouble(d[0]); if (ok) zoomMax_ = std::max(0.0, Coordinate(d[0])); break;
    case kTagShadowOffsetX: ok = cursor.ReadDouble(d[0]); if (ok) shadowOffsetX_ = Coordinate(d[0]); break;
    case kTagShadowOffsetY: ok = cursor.ReadDouble(d[0]); if (ok) shadowOffsetY_ = Coordinate(d[0]); break;
    case kTagTag: ok = cursor.ReadInt(i32); if (ok) tag_ = i32; break;
    case kTagId: ok = cursor.ReadInt(i32); if (ok) id_ = i32; break;
    case kTagShadowColor: ok = cursor.ReadInt(i32); if (ok) shadowColor_ = i32; break;
    case kTagAlpha:
        ok = cursor.ReadWord(word);
        if (ok) alpha_ = static_cast<uint8_t>(InRange(word & 0xFF, 0, 100, 100));
        break;
    case kTagShadowAlpha:
        ok = cursor.ReadWord(word);
        if (ok) shadowAlpha_ = static_cast<uint8_t>(InRange(word & 0xFF, 0, 100, 100));
        break;
    case kTagSelectMode:
        ok = cursor.ReadWord(word);
        if (ok) selectMode_ = static_cast<uint8_t>(InRange(word & 0xFF, 0, 1, 0));
        break;
    case kTagProtect:
        ok = cursor.ReadWord(word);
        if (ok) protect_ = static_cast<uint16_t>(InRange(word, 0, 1023, 0));
        break;
    case kTagVisible:
        ok = cursor.ReadWord(word);
        if (ok) state_ = word ? (state_ & ~kStateHidden) : (state_ | kStateHidden);
        break;
    case kTagEnabled:
        ok = cursor.ReadWord(word);
        if (ok) state_ = word ? (state_ & ~kStateDisabled) : (state_ | kStateDisabled);
        break;
    case kTagLocked:
        ok = cursor.ReadWord(word);
        if (ok) state_ = word ? (state_ | kStateLocked) : (state_ & ~kStateLocked);
        break;
    case kTagShowHint: ok = cursor.ReadWord(word); if (ok) showHint_ = word != 0; break;
    case kTagPrintable: ok = cursor.ReadWord(word); if (ok) printable_ = word != 0; break;
    case kTagShadowVisible: ok = cursor.ReadWord(word); if (ok) shadowVisible_ = word != 0; break;
    default: return kErrUnknownNode;
    }
    return ok ? 0 : kErrReadFileFail;
}

[[gnu::always_inline]] inline int VxFilledUnit::ReadFilledField(uint16_t tag, VxBinaryCursor& cursor) {
    using namespace unit_fields;
    uint16_t word = 0;
    int32_t i32 = 0;
    double d = 0;
    std::u16string_view text;
    bool ok = true;
    switch (tag) {
    case kTagLineType: ok = cursor.ReadWord(word); if (ok) lineType_ = static_cast<uint8_t>(word); break;
    case kTagPattern: ok = cursor.ReadWord(word); if (ok) pattern_ = static_cast<uint8_t>(word); break;
    case kTagLineWidth:
        ok = cursor.ReadDouble(d);
        if (ok) lineWidth_ = std::isfinite(d) && d >= 0 ? d : 1.0;
        break;
    case kTagLineColor: ok = cursor.ReadInt(i32); if (ok) lineColor_ = i32; break;
    case kTagBackColor: ok = cursor.ReadInt(i32); if (ok) backColor_ = i32; break;
    case kTagFrontColor: ok = cursor.ReadInt(i32); if (ok) frontColor_ = i32; break;
    case kTagPictureFile:
        ok = cursor.ReadText(text);
        if (ok) ReadPictureFile(text);
        break;
    case kTagPictureData:
        ok = cursor.ReadText(text);
        if (ok) ReadPictureData(text);
        break;
    // The unit's fields that nearly every record has, handed down with the tag known: the
    // base's switch then folds away and they take this switch's jump only.
    case kTagName: return ReadUnitField(kTagName, cursor);
    case kTagOrigin: return ReadUnitField(kTagOrigin, cursor);
    case kTagBounds: return ReadUnitField(kTagBounds, cursor);
    default: return ReadUnitField(tag, cursor);
    }
    return ok ? 0 : kErrReadFileFail;
}

}  // namespace vx
