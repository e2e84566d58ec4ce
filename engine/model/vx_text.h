// VxText: the unit class "text", a rectangle showing multi-line text in one font, with
// alignment in a 3 x 3 grid, spacing between characters and lines, a margin to the bounds,
// a four-sided border, and the fill and stroke of filled units. It also serves as the
// label of shapes and lines and as a table cell.
//
// The font name is kept as written: a project naming a face this machine lacks keeps that
// name (it is drawn with a fallback face), so saving never rewrites a project's fonts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/vx_filled_unit.h"

namespace vx {

// Change codes of texts (the editing codes 20 to 22 are the unit base's).
enum VxTextChangeCode : int32_t {
    kChangeFontName = 14,  // text: the name
    kChangeFontSize = 15,
    kChangeFontStyle = 16,
    kChangeBorder = 17,
    kChangeTextAlign = 18,
    kChangeFontColor = 19,
    kChangeLineInterval = 23,
    kChangeWordInterval = 24,
    kChangeBorderInterval = 25,
    kChangeReadOnly = 26,
    kChangeWordWrap = 27,
    kChangeMultiline = 28,
    kChangeMaxLength = 29,
    kChangeAutoSize = 54,
};

// "error textalign value(1-9)."
inline constexpr int kErrTextAlignValue = -1183;

inline constexpr char16_t kVxDefaultFontName[] = u"Times New Roman";
inline constexpr int kVxDefaultFontSize = 16;

// Text state bits (set means the non-default state).
enum VxTextStateBits : uint8_t {
    kTextNoWordWrap = 0x10,
    kTextEditable = 0x20,
    kTextSingleLine = 0x40,
};

// Font style bits.
enum VxFontStyleBits : uint8_t {
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8,
};

class VxText : public VxFilledUnit {
public:
    explicit VxText(VxDocument* document);

    // Properties: getters write the value and return 0; setters send their change code.
    int GetAutoSize(bool& v) const { v = autoSize_; return 0; }
    int SetAutoSize(int v);
    int GetBorder(int32_t& v) const { v = border_; return 0; }
    int SetBorder(int32_t v);
    int GetBorderInterval(int32_t& v) const { v = borderInterval_; return 0; }
    int SetBorderInterval(int32_t v);
    int GetFontColor(int32_t& v) const { v = fontColor_; return 0; }
    int SetFontColor(int32_t v);
    int GetFontName(std::u16string& v) const { v = fontName_; return 0; }
    // An empty name is ignored.
    int SetFontName(std::u16string_view name);
    int GetFontSize(int32_t& v) const { v = fontSize_; return 0; }
    // 1 to 255; other sizes are ignored.
    int SetFontSize(int32_t v);
    int GetFontStyle(int32_t& v) const { v = fontStyle_; return 0; }
    int SetFontStyle(int32_t v);
    int GetLineInterval(int32_t& v) const { v = lineInterval_; return 0; }
    int SetLineInterval(int32_t v);
    int GetMaxLen(int32_t& v) const { v = maxLength_; return 0; }
    int SetMaxLen(int32_t v);
    int GetMultiline(bool& v) const { v = !(textState_ & kTextSingleLine); return 0; }
    int SetMultiline(int v);
    int GetReadOnly(bool& v) const { v = !(textState_ & kTextEditable); return 0; }
    int SetReadOnly(int v);
    int GetWordWrap(bool& v) const { v = !(textState_ & kTextNoWordWrap); return 0; }
    int SetWordWrap(int v);
    int GetText(std::u16string& v) const { v = text_; return 0; }
    int SetText(std::u16string_view text);
    int GetTextAlign(int32_t& v) const { v = textAlign_; return 0; }
    // 1 to 9, else -1183 and no change.
    int SetTextAlign(int32_t v);
    int GetWordInterval(int32_t& v) const { v = wordInterval_; return 0; }
    int SetWordInterval(int32_t v);

    // Whether the text may take the keyboard focus: shown, and in run mode editable and
    // enabled; a locked text directly on the active sheet never.
    bool IsEditable() const;

    const std::u16string& Text() const { return text_; }
    const std::u16string& FontName() const { return fontName_; }

    int32_t ClassId() const override { return kClassText; }
    const char16_t* ClassName() const override { return u"text"; }
    int32_t ScriptClassId() const override;
    void Loaded() override;
    int ReadBinaryAttribute(VxBinaryCursor& cursor) override;
    int ReadXmlAttribute(std::u16string_view name, std::u16string_view value) override;
    void WriteBinaryAttributes(VxStringBuffer& buffer) const override;
    void WriteXmlAttributes(VxXmlNode& node) const override;
    bool ApplyChange(VxChange& change) override;
    // Fill, border sides and the text lines aligned in the frame less the border interval.
    void PaintContent(VxGraphics& dc) override;

private:
    int Send(int32_t code, int32_t value);
    bool ApplyFlag(VxChange& c, uint8_t bit);
    int32_t FileVersion() const;

    std::u16string text_;
    uint8_t border_ = 15;
    std::u16string fontName_ = kVxDefaultFontName;
    uint8_t fontSize_ = kVxDefaultFontSize;
    uint8_t textAlign_ = 5;
    uint8_t fontStyle_ = 0;
    uint8_t lineInterval_ = 0;
    uint8_t borderInterval_ = 2;
    uint8_t wordInterval_ = 0;
    int32_t fontColor_ = 0;
    bool autoSize_ = false;
    int32_t maxLength_ = 0;
    uint8_t textState_ = 0;
};

}  // namespace vx
