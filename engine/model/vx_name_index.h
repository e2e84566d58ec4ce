// VxNameIndex: a fixed set of names, each with a number, looked up without regard to case
// (ASCII letters fold, as EqualNoCase compares) by one hash probe, so that a reader that
// takes an attribute by its name does not compare the name with every name it knows.
// VxAttributeByName: every attribute name a unit of any class reads from its XML node, in
// one table made at compile time where each name has a slot of its own, so that an
// attribute read through a class and its bases is looked up once, by one probe.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vx {

class VxNameIndex {
public:
    struct Entry {
        std::u16string_view name;  // spelled in lower case; the text must outlive the index
        int id;
    };

    explicit VxNameIndex(std::initializer_list<Entry> entries);

    // The number of the name, or none when the index lacks it.
    int Find(std::u16string_view name, int none = -1) const;

private:
    // Names of up to this many units are compared four units at a time.
    static constexpr size_t kWords = 4;
    static constexpr size_t kShortName = 4 * kWords;
    struct Slot {
        std::u16string_view name;  // empty: a free slot
        int id = -1;
        // The name's units four to a word, and per unit the bit that folds a letter's case
        // (0x20 for a letter, 0 for any other unit): (unit | fold) == name unit holds for
        // exactly the units that fold to the name's unit.
        uint64_t units[kWords] = {};
        uint64_t fold[kWords] = {};
    };
    static uint32_t Hash(std::u16string_view name);

    std::vector<Slot> slots_;  // open addressing
    uint32_t mask_ = 0;
    size_t longest_ = 0;
};

// Every attribute a unit's XML node may carry that some class reads (ORDER: the names in
// kAttributeNames, vx_name_index.cpp). Each class switches on the number and hands the ones it does not
// read to its base; the unit base answers kErrUnknownNode for those it does not read.
enum class VxAttr : uint8_t {
    kNone,
    // the unit base
    kName, kType, kCursor, kDescription, kOrigin, kBounds, kAngle, kAlpha, kSelectMode, kVisible,
    kLocked, kEnabled, kProtect, kZoomMin, kZoomMax, kTag, kId, kHint, kShowHint, kPrintable,
    kShadowVisible, kShadowOffsetX, kShadowOffsetY, kShadowAlpha, kShadowColor, kLink,
    // filled units
    kLineType, kLineWidth, kLineColor, kBackColor, kFrontColor, kPattern, kPicture, kPictureData,
    // texts
    kText, kBorder, kMaxLen, kAutoSize, kFontName, kFontSize, kFontStyle, kFontColor, kWordWrap,
    kReadOnly, kMultiLine, kTextAlign, kLineInterval, kWordInterval, kBorderInterval, kFontBold,
    kFontItalic, kFontUnderline,
    // lines
    kStartArrow, kEndArrow, kLineIcon, kJoinIcon, kEndCap, kFillMode, kLinkMode, kLineIconLocation,
    kLineOffset, kPoints,
    // the page of old files
    kPaperWidth, kPaperHeight, kOrientation, kMargin,
    // library instances
    kLib,
};

// The attribute of the name (ASCII letters without regard to case), kNone for any other.
VxAttr VxAttributeByName(std::u16string_view name);

}  // namespace vx
