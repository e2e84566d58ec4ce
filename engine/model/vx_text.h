// VxText: the unit class "text", a rectangle showing multi-line text in one font, with
// alignment in a 3 x 3 grid, spacing between characters and lines, a margin to the bounds,
// a four-sided border, and the fill and stroke of filled units. It also serves as the
// label of shapes and lines and as a table cell.
//
// The font name is kept as written: a project naming a face this machine lacks keeps that
// name (it is drawn with a fallback face), so saving never rewrites a project's fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/export.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_filled_unit.h"

VX_PUBLIC_BEGIN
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

struct VxFontCacheEntry;
class VxFontCache;

// A font as the model asks for it: the position of its face in the font-name table (-1
// for a face this machine lacks, which is drawn with a fallback face), the character
// height in pixels and the style bits.
struct VxTextFontKey {
    int32_t nameIndex = -1;
    int32_t size = kVxDefaultFontSize;
    uint8_t style = 0;
};

// How the model measures text. The drawing layer installs real measuring once fonts can
// be made (VxUseFontCacheForTexts); until then a character counts half the font size wide
// (a full size from U+2E80 on) and a line the font size high, so that the model runs and
// lays texts out without any drawing layer.
struct VxTextMeasurer {
    int32_t (*cellHeight)(const VxTextFontKey& font) = nullptr;
    double (*charWidth)(const VxTextFontKey& font, char16_t c) = nullptr;
    // The cache texts take their drawing and measuring fonts from; null: texts hold none.
    VxFontCache* (*fontCache)() = nullptr;
};
VxTextMeasurer& TextMeasurer();
// Measures with the fonts of the engine's font cache (a build with the drawing layer;
// elsewhere nothing changes). Call once a GUI application exists.
void VxUseFontCacheForTexts();
// Rebuilds the fonts of every text unit in the unit: itself, inside elements, and labels.
// The document runs it on its sheets after a change of zoom or coordinate mode.
void VxUpdateTextFonts(VxUnit* unit);

class VxText;

// The keyboard focus of texts, one for the whole engine: the text that holds it, the
// caret's character index in it and the caret's line (which also serve as a one-entry
// cache of VxText::LineOfIndex; code that changes the focused text sets caretIndex to -1
// while it works the line out again), and how far the text's content is scrolled inside
// its box, in sheet units.
struct VxTextFocus {
    VxText* text = nullptr;
    int32_t caretIndex = 0;
    int32_t caretLine = 0;
    double scrollX = 0;
    double scrollY = 0;
};
VxTextFocus& TextFocus();

class VX_PUBLIC VxText : public VxFilledUnit {
public:
    explicit VxText(VxDocument* document);
    // Releases the fonts.
    ~VxText() override;

    // Properties: getters write the value and return 0; setters send their change code.
    int GetAutoSize(bool& v) const {
        v = autoSize_;
        return 0;
    }
    int SetAutoSize(int v);
    int GetBorder(int32_t& v) const {
        v = border_;
        return 0;
    }
    int SetBorder(int32_t v);
    int GetBorderInterval(int32_t& v) const {
        v = borderInterval_;
        return 0;
    }
    int SetBorderInterval(int32_t v);
    int GetFontColor(int32_t& v) const {
        v = fontColor_;
        return 0;
    }
    int SetFontColor(int32_t v);
    int GetFontName(std::u16string& v) const {
        v = fontName_.str();
        return 0;
    }
    // An empty name is ignored.
    int SetFontName(std::u16string_view name);
    int GetFontSize(int32_t& v) const {
        v = fontSize_;
        return 0;
    }
    // 1 to 255; other sizes are ignored.
    int SetFontSize(int32_t v);
    int GetFontStyle(int32_t& v) const {
        v = fontStyle_;
        return 0;
    }
    int SetFontStyle(int32_t v);
    int GetLineInterval(int32_t& v) const {
        v = lineInterval_;
        return 0;
    }
    int SetLineInterval(int32_t v);
    int GetMaxLen(int32_t& v) const {
        v = maxLength_;
        return 0;
    }
    int SetMaxLen(int32_t v);
    int GetMultiline(bool& v) const {
        v = !(textState_ & kTextSingleLine);
        return 0;
    }
    int SetMultiline(int v);
    int GetReadOnly(bool& v) const {
        v = !(textState_ & kTextEditable);
        return 0;
    }
    int SetReadOnly(int v);
    int GetWordWrap(bool& v) const {
        v = !(textState_ & kTextNoWordWrap);
        return 0;
    }
    int SetWordWrap(int v);
    int GetText(std::u16string& v) const {
        v = text_;
        return 0;
    }
    int SetText(std::u16string_view text);
    int GetTextAlign(int32_t& v) const {
        v = textAlign_;
        return 0;
    }
    // 1 to 9, else -1183 and no change.
    int SetTextAlign(int32_t v);
    int GetWordInterval(int32_t& v) const {
        v = wordInterval_;
        return 0;
    }
    int SetWordInterval(int32_t v);

    // Whether the text may take the keyboard focus: shown, and in run mode editable and
    // enabled; a locked text directly on the active sheet never.
    bool IsEditable() const;

    const std::u16string& Text() const { return text_; }
    const std::u16string& FontName() const { return fontName_.str(); }

    // Fonts: the drawing font at the document's zoom and the total rotation, the measuring
    // font at zoom 1 and angle 0 (null while no font cache is installed), and the measuring
    // font's cell height in sheet units.
    void UpdateFonts();
    const VxFontCacheEntry* DrawingFont() const { return drawingFont_; }
    const VxFontCacheEntry* MeasuringFont() const { return measuringFont_; }
    int32_t LineHeight() const { return lineHeight_; }
    // The angle the drawing font is turned by: this unit's and its containers' angles
    // (sheets add none), mirrored when the document counts y upwards.
    double TotalAngle() const;

    // Lines: the line starts and the end of the text (line i runs from entry i to entry
    // i + 1, its break included).
    const std::vector<int32_t>& LineStarts() const { return lines_; }
    // Rebuilds the line list: breaks CR LF, CR, LF; with word wrap on (and auto size off)
    // lines wider than the bounds less the border intervals break after the last
    // delimiter, else before the character that does not fit.
    void Relayout();
    int GetLineCount() const { return static_cast<int>(lines_.size()) - 1; }
    // Rebuilds the line list after an insertion (delta > 0) or deletion (delta < 0) at a
    // position: the lines before the changed one keep their starts, the text is broken
    // again from its start until a new line start meets an old one moved by delta.
    void RewrapFrom(int32_t position, int32_t delta);
    // The start of line i (i = GetLineCount() gives the text's end); i is clamped.
    int32_t LineStart(int i) const;
    // The characters of line i without a final LF or CR LF; 0 outside the lines.
    int32_t LineLength(int i) const;
    // The last line starting at or before the position (0 when none); for the focused text
    // at the caret's index, the caret's line.
    int LineOfIndex(int32_t position) const;
    // The y of the top of line i in sheet coordinates, by the alignment's row, the
    // document's y direction and, for the focused text, its vertical scroll.
    double LineTop(int i) const;
    // Where the caret before the character at the position stands (local coordinates);
    // the position is clamped to the text.
    VxPoint CaretPosition(int32_t position) const;
    // The character index nearest to a local point: after a character when the point is
    // at least as near its right edge as its left one.
    int32_t CaretFromPoint(VxPoint local) const;
    // Repaints the box inside the border interval.
    void InvalidateText();
    // Places the focused text's caret in the document window: the content scrolls so that
    // the caret's line and place stay inside the box, and the caret runs down the line's
    // height at the caret's place, cut to the box; hidden while the window lacks the
    // keyboard focus or the line lies outside. Nothing for another text.
    void UpdateCaret();
    // Focusing: the text takes the keyboard focus from the text that holds it, the document
    // window takes it too, and the caret stands before the first character with the content
    // unscrolled (a text that holds the focus already only places its caret again). Giving
    // it up, for the text that holds it: the caret goes and the focus is nobody's. Both
    // repaint the text and fit an auto-sized one again.
    void SetFocused(bool focus);
    // Editing (vx_text_edit.cpp). The selection is [SelStart, SelEnd), kept inside the
    // text; the caret of the focused text normally stands at one of its ends. Indexes
    // given from outside are clamped to the text.
    int32_t SelStart() const { return selStart_; }
    int32_t SelEnd() const { return selEnd_; }
    // The selection becomes [min, max]; the focused text's caret goes to the larger end.
    void SetSelection(int32_t a, int32_t b);
    void SelectAll();
    // The focused text: the word around the caret within its line.
    void SelectWordAtCaret();
    // The focused text: the caret to the character nearest to the client point (the
    // selection stays).
    void SetCaretAtPoint(VxIntPoint client);
    // The character index nearest to a client point.
    int32_t IndexAtPoint(VxIntPoint client) const;
    // Deletes the selection (change 21); nothing for an empty one.
    void DeleteSelection();
    // Typed character: Enter types CR LF (nothing in a single-line text), other control
    // characters nothing; over a selection one undo step replaces it. False when nothing
    // was typed.
    bool InsertChar(char16_t c);
    // Inserts a text at the selection, replacing it, as one undo step; the caret follows
    // it. A text the max length refuses changes nothing (the selection stays). False then.
    bool ReplaceSelection(std::u16string_view with);
    // Editing keys of the focused text (virtual key; flags 4 Shift, 8 Ctrl, 0x20 Alt):
    // caret moves, selection, deletion, clipboard. False for keys it leaves to the
    // document.
    bool HandleKey(int32_t key, uint32_t flags);
    void CopyToClipboard() const;
    bool CanPaste() const;
    void PasteFromClipboard();
    // Runs the text's event ("onenter", "onexit", "onchange") in run mode.
    void FireTextEvent(std::u16string_view event);

    // Line index without its line break; -1111 and an empty text outside the lines.
    int GetLine(int index, std::u16string& line) const;
    // Width and height in sheet units of a text in the measuring font, without wrapping.
    void MeasureText(std::u16string_view text, double& width, double& height) const;
    // With auto size on, fits the bounds to the text by the alignment; false when off or
    // when the new bounds are refused (inverted, or overlapping another table cell).
    bool ApplyAutoSize();

    int32_t ClassId() const override { return kClassText; }
    const char16_t* ClassName() const override { return u"text"; }
    int32_t ScriptClassId() const override;
    void Loaded() override;
    int ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) final;
    int ReadBinaryFields(VxBinaryCursor& cursor) override;
    using VxFilledUnit::ReadXmlAttribute;
    int ReadXmlAttribute(VxAttr attr, std::u16string_view value) override;
    void WriteBinaryAttributes(VxStringBuffer& buffer) const override;
    void WriteXmlAttributes(VxXmlNode& node) const override;
    bool ApplyChange(VxChange& change) override;
    // Fill, border sides and the text lines aligned in the frame less the border interval.
    void PaintContent(VxGraphics& dc) override;
    // The text's shadow: the box alone in the shadow colour when the text is filled,
    // else the text and border in it.
    void PaintShadow(VxUnit* owner, VxGraphics& dc) override;
    // A table cell (select mode 1) answers by the 3-pixel band along its sides: 11 right,
    // 10 left, 15 bottom, 12 top, 1 inside; other texts as every unit.
    int HitTest(VxIntPoint point) override;
    // A table cell: the text caret (tool 120) inside, the border tool 142 on its sides when
    // not turned; the focused text the caret over its body; else the unit's answer.
    int GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) override;
    // A table cell shows the dotted selection frame through its corners.
    void PaintHandles(VxGraphics& dc) override;
    // The unit's client rectangle, grown for a border: by half the zoom on every side when
    // line widths follow the zoom, and by one pixel on the right and bottom.
    VxRect GetClientBounds() override;

private:
    // ReadXmlAttribute's own attributes (kText .. kFontUnderline), out of line, so that
    // handing the bases' attributes down is a jump.
    int ReadTextXmlAttribute(VxAttr attr, std::u16string_view value);
    // The text's fields and those of its bases, as ReadBinaryField reads them.
    inline int ReadTextField(uint16_t tag, VxBinaryCursor& cursor);
    // Breaks the text from the line start `from` on, appending each following line start
    // to lines; meets(u) is asked after each new start u and true ends the walk there.
    // False when the walk reached the text's end (the end is not appended).
    template <class Meets>
    bool BreakFrom(int32_t from, std::vector<int32_t>& lines, Meets meets) const;
    // The line of a position, without the caret's cache.
    int FindLine(int32_t position) const;
    // A character's width in the drawing font brought back to sheet units (the measuring
    // width while no font cache is installed).
    double DrawnCharWidth(char16_t c) const;
    // The x of line i's first character by the alignment's column and the scroll, and the
    // line's width w.
    double LineLeft(int i, double& w) const;
    bool IsFocused() const { return TextFocus().text == this; }
    void ClampSelection();
    // The caret of the focused text to an index, the selection extended from the caret
    // (extend) or collapsed there; repaints what changed.
    void MoveCaret(int32_t to, bool extend);

    int Send(int32_t code, int32_t value);
    bool ApplyFlag(VxChange& c, uint8_t bit);
    int32_t FileVersion() const;
    VxTextFontKey MeasuringKey() const;
    // The measuring widths of one pass over the text, CharWidth's answers: the font's key
    // is found once, the engine's fonts answer from their width tables, and without a
    // measurer the widths are worked out in place.
    struct MeasuringWidths {
        double (*measure)(const VxTextFontKey&, char16_t) = nullptr;
        // The measuring font the measurer would take for the key, when it is the one the
        // text holds: its table answers without a lookup in the cache.
        VxFontCacheEntry* font = nullptr;
        VxTextFontKey key;
        double half = 0, full = 0;
        double operator()(char16_t c) const {
            if (font != nullptr) return HeldFontWidth(font, c);
            if (measure != nullptr) return measure(key, c);
            return c >= 0x2E80 ? full : half;
        }
    };
    MeasuringWidths Widths() const;
    static double HeldFontWidth(VxFontCacheEntry* font, char16_t c);
    double CharWidth(char16_t c) const { return Widths()(c); }
    void ReleaseFonts();
    // Relayout and a repaint: what every change of the text's extent ends with.
    void Refit();
    // The text's own change codes (those the filled unit does not handle).
    bool ApplyTextChange(VxChange& c);
    // Change codes 20 and 21: characters inserted or deleted at a position, the lines
    // rebuilt from there and the focused text's caret kept on its character.
    bool ApplyTextEdit(VxChange& c);

    // Stores the face name; texts of the default face share one copy of its name.
    void StoreFontName(std::u16string_view name);

    // Members in order of size, the small ones sharing words.
    std::u16string text_;
    // Texts of the default face share its one constant name.
    VxSparseText fontName_;
    std::vector<int32_t> lines_{0, 0};
    VxFontCacheEntry* drawingFont_ = nullptr;
    VxFontCacheEntry* measuringFont_ = nullptr;
    // The cache the two fonts came from.
    VxFontCache* fontCache_ = nullptr;
    int32_t fontColor_ = 0;
    int32_t maxLength_ = 0;
    int32_t selStart_ = 0;
    int32_t selEnd_ = 0;
    int32_t lineHeight_ = kVxDefaultFontSize;
    uint8_t border_ = 15;
    uint8_t fontSize_ = kVxDefaultFontSize;
    uint8_t textAlign_ = 5;
    uint8_t fontStyle_ = 0;
    uint8_t lineInterval_ = 0;
    uint8_t borderInterval_ = 2;
    uint8_t wordInterval_ = 0;
    uint8_t textState_ = 0;
    bool autoSize_ = false;
};

}  // namespace vx
VX_PUBLIC_END
