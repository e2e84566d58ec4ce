// Text units: properties through the change hub with their inverses, and the text's
// attributes in XML and binary form, old file versions included.
#include "engine/model/vx_text.h"

#include <cstdio>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_script_class.h"

namespace vx {

namespace {

// Binary tags (ORDER: the XML attributes in WriteXmlAttributes).
enum TextTag : uint16_t {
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

// Files before this version wrote the alignment in old codes; before 720 the font style
// came as three attributes.
constexpr int32_t kVersionTextAlignGrid = 701;
constexpr int32_t kVersionFontStyle = 720;

uint8_t OldTextAlign(int32_t code) {
    static const struct { int32_t old; uint8_t align; } table[] = {
        {0, 1}, {6, 2}, {2, 3}, {24, 4}, {30, 5}, {26, 6}, {8, 7}, {14, 8}, {10, 9}};
    for (const auto& entry : table)
        if (entry.old == code) return entry.align;
    return 5;
}

bool StartsWith(std::u16string_view value, char16_t upper) {
    return !value.empty() && (value[0] == upper || value[0] == upper + 32);
}

uint8_t InByteRange(int32_t v, int32_t low, int32_t high, int32_t fallback) {
    return static_cast<uint8_t>(v >= low && v <= high ? v : fallback);
}

void AppendText(VxStringBuffer& buffer, std::u16string_view text) {
    buffer.AppendInt(static_cast<int32_t>(text.size()));
    buffer.Append(text);
}

}  // namespace

VxText::VxText(VxDocument* document) : VxFilledUnit(document) {}

int32_t VxText::ScriptClassId() const { return kVxClassText; }

bool VxText::IsEditable() const {
    if (document_ == nullptr || !IsShown()) return false;
    if (!document_->IsDesign() && (!(textState_ & kTextEditable) || (state_ & kStateDisabled))) return false;
    return !(parent_ != nullptr && parent_ == document_->ActiveSheet() && IsLocked());
}

int32_t VxText::FileVersion() const { return document_ != nullptr ? document_->Version() : kVxEngineVersion; }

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
int VxText::SetMultiline(int v) { return Send(kChangeMultiline, v != 0); }
int VxText::SetReadOnly(int v) { return Send(kChangeReadOnly, v != 0); }
int VxText::SetWordWrap(int v) { return Send(kChangeWordWrap, v != 0); }

int VxText::SetTextAlign(int32_t v) {
    if (v < 1 || v > 9) return kErrTextAlignValue;
    return Send(kChangeTextAlign, v);
}

int VxText::SetFontName(std::u16string_view name) {
    if (name.empty() || name == fontName_) return 0;
    VxChange c(this, kChangeFontName);
    c.text = std::u16string(name);
    Notify(std::move(c));
    return 0;
}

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
    c.intArg = wasSet ? 0 : 1;
    Invalidate(false);
    return true;
}

bool VxText::ApplyChange(VxChange& c) {
    if (VxFilledUnit::ApplyChange(c)) return true;
    auto swapByte = [&c](uint8_t& field, int32_t value) {
        if (value == field) return false;
        c.intArg = field;
        field = static_cast<uint8_t>(value);
        return true;
    };
    bool handled = false;
    switch (c.code) {
    case kChangeBorder: {
        int32_t old = border_;
        border_ = static_cast<uint8_t>(c.intArg & 0xF);
        c.intArg = old;
        handled = true;
        break;
    }
    case kChangeFontName:
        if (!c.text || c.text->empty() || *c.text == fontName_) break;
        std::swap(fontName_, *c.text);
        handled = true;
        break;
    case kChangeFontSize:
        // A size of 0 would make no font at all.
        handled = c.intArg >= 1 && c.intArg <= 255 && swapByte(fontSize_, c.intArg);
        break;
    case kChangeFontStyle: handled = swapByte(fontStyle_, c.intArg & 0xF); break;
    case kChangeLineInterval:
    case kChangeWordInterval:
    case kChangeBorderInterval: {
        uint8_t& field = c.code == kChangeLineInterval ? lineInterval_
                         : c.code == kChangeWordInterval ? wordInterval_ : borderInterval_;
        handled = c.intArg >= 0 && c.intArg <= 255 && swapByte(field, c.intArg);
        break;
    }
    case kChangeTextAlign: {
        if (c.intArg < 1 || c.intArg > 9) break;
        int32_t old = textAlign_;
        textAlign_ = static_cast<uint8_t>(c.intArg);
        c.intArg = old;
        handled = true;
        break;
    }
    case kChangeFontColor:
        if (c.intArg == fontColor_) break;
        std::swap(fontColor_, c.intArg);
        handled = true;
        break;
    case kChangeAutoSize:
        if ((c.intArg != 0) == autoSize_) break;
        c.intArg = autoSize_ ? 1 : 0;
        autoSize_ = !autoSize_;
        handled = true;
        break;
    case kChangeReadOnly: return ApplyFlag(c, kTextEditable);
    case kChangeWordWrap: return ApplyFlag(c, kTextNoWordWrap);
    case kChangeMultiline: return ApplyFlag(c, kTextSingleLine);
    case kChangeMaxLength:
        if (c.intArg < 0 || c.intArg == maxLength_) break;
        std::swap(maxLength_, c.intArg);
        handled = true;
        break;
    case kChangeTextReplace:
        if (!c.text || *c.text == text_) break;
        if (maxLength_ > 0 && static_cast<int32_t>(c.text->size()) > maxLength_) break;
        std::swap(text_, *c.text);
        handled = true;
        break;
    default: break;
    }
    if (handled) Invalidate(false);
    return handled;
}

void VxText::Loaded() {
    if (type_.empty()) SetType(u"text");
    VxFilledUnit::Loaded();
}

int VxText::ReadXmlAttribute(std::u16string_view name, std::u16string_view value) {
    const int32_t number = VxLeadingInt(value);
    const int32_t version = FileVersion();
    if (VxAttributeNameIs(name, u"text")) {
        text_ = VxXmlUnescape(value);
    } else if (VxAttributeNameIs(name, u"border")) {
        int32_t v = 0;
        border_ = ParseIntValue(value, v) ? InByteRange(v, 0, 15, 0) : 0;
    } else if (VxAttributeNameIs(name, u"maxlen")) {
        maxLength_ = number < 0 ? 0 : number;
    } else if (VxAttributeNameIs(name, u"autosize")) {
        autoSize_ = StartsWith(value, u'T');
    } else if (VxAttributeNameIs(name, u"fontname")) {
        // Kept as written, also when this machine has no such face.
        fontName_ = value.empty() ? std::u16string(kVxDefaultFontName) : VxXmlUnescape(value);
    } else if (VxAttributeNameIs(name, u"fontsize")) {
        fontSize_ = InByteRange(number, 1, 255, kVxDefaultFontSize);
    } else if (VxAttributeNameIs(name, u"fontstyle")) {
        fontStyle_ = static_cast<uint8_t>(number & 0xF);
    } else if (VxAttributeNameIs(name, u"fontcolor")) {
        int32_t v = 0;
        fontColor_ = ParseIntValue(value, v) ? v : 0;
    } else if (VxAttributeNameIs(name, u"wordwrap") || VxAttributeNameIs(name, u"readonly") ||
               VxAttributeNameIs(name, u"multiline")) {
        const uint8_t bit = VxAttributeNameIs(name, u"wordwrap") ? kTextNoWordWrap
                            : VxAttributeNameIs(name, u"readonly") ? kTextEditable : kTextSingleLine;
        textState_ = StartsWith(value, u'F') ? (textState_ | bit) : (textState_ & ~bit);
    } else if (VxAttributeNameIs(name, u"textalign")) {
        textAlign_ = version >= kVersionTextAlignGrid ? InByteRange(number, 1, 9, 5) : OldTextAlign(number);
    } else if (VxAttributeNameIs(name, u"lineinterval")) {
        lineInterval_ = InByteRange(number, 0, 255, 0);
    } else if (VxAttributeNameIs(name, u"wordinterval")) {
        wordInterval_ = InByteRange(number, 0, 255, 0);
    } else if (VxAttributeNameIs(name, u"borderinterval")) {
        borderInterval_ = InByteRange(number, 0, 15, 0);
    } else if (version < kVersionFontStyle && (VxAttributeNameIs(name, u"fontbold") ||
                                               VxAttributeNameIs(name, u"fontitalic") ||
                                               VxAttributeNameIs(name, u"fontunderline"))) {
        bool on;
        uint8_t bit;
        if (VxAttributeNameIs(name, u"fontunderline")) {
            bit = kFontUnderline;
            on = number != 0;
        } else {
            bit = VxAttributeNameIs(name, u"fontbold") ? kFontBold : kFontItalic;
            on = StartsWith(value, u'T');
        }
        fontStyle_ = on ? (fontStyle_ | bit) : (fontStyle_ & ~bit);
    } else {
        return VxFilledUnit::ReadXmlAttribute(name, value);
    }
    return 0;
}

void VxText::WriteXmlAttributes(VxXmlNode& node) const {
    VxFilledUnit::WriteXmlAttributes(node);
    if (autoSize_) node.AddBoolAttr(u"autosize", true);
    node.AddIntAttr(u"border", border_);
    node.AddStringAttr(u"fontname", VxXmlEscape(fontName_));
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

void VxText::WriteBinaryAttributes(VxStringBuffer& buffer) const {
    VxFilledUnit::WriteBinaryAttributes(buffer);
    auto word = [&buffer](uint16_t tag, int32_t v) { buffer.AppendWord(tag), buffer.AppendWord(v); };
    if (autoSize_) word(kTagAutoSize, 1);
    if (border_ != 15) word(kTagBorder, border_);
    buffer.AppendWord(kTagFontName), AppendText(buffer, fontName_);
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

int VxText::ReadBinaryAttribute(VxBinaryCursor& cursor) {
    const VxBinaryCursor start = cursor;
    uint16_t tag = 0, w = 0;
    int32_t i32 = 0;
    std::u16string text;
    if (!cursor.ReadWord(tag)) return kErrReadFileFail;
    bool ok = true;
    auto flag = [this](uint8_t bit, uint16_t value) {
        textState_ = value == 0 ? (textState_ | bit) : (textState_ & ~bit);
    };
    switch (tag) {
    case kTagText: ok = cursor.ReadText(text); if (ok) text_ = std::move(text); break;
    case kTagFontName:
        ok = cursor.ReadText(text);
        if (ok) fontName_ = text.empty() ? std::u16string(kVxDefaultFontName) : std::move(text);
        break;
    case kTagFontColor: ok = cursor.ReadInt(i32); if (ok) fontColor_ = i32; break;
    case kTagMaxLength: ok = cursor.ReadInt(i32); if (ok) maxLength_ = i32 < 0 ? 0 : i32; break;
    case kTagAutoSize: ok = cursor.ReadWord(w); if (ok) autoSize_ = w != 0; break;
    case kTagBorderInterval: ok = cursor.ReadWord(w); if (ok) borderInterval_ = static_cast<uint8_t>(w); break;
    case kTagBorder: ok = cursor.ReadWord(w); if (ok) border_ = static_cast<uint8_t>(w & 0xF); break;
    case kTagFontSize:
        ok = cursor.ReadWord(w);
        if (ok) fontSize_ = (w & 0xFF) != 0 ? static_cast<uint8_t>(w) : kVxDefaultFontSize;
        break;
    case kTagFontStyle: ok = cursor.ReadWord(w); if (ok) fontStyle_ = static_cast<uint8_t>(w & 0xF); break;
    case kTagLineInterval: ok = cursor.ReadWord(w); if (ok) lineInterval_ = static_cast<uint8_t>(w); break;
    case kTagWordInterval: ok = cursor.ReadWord(w); if (ok) wordInterval_ = static_cast<uint8_t>(w); break;
    case kTagTextAlign: ok = cursor.ReadWord(w); if (ok) textAlign_ = InByteRange(w & 0xFF, 1, 9, 5); break;
    case kTagMultiline: ok = cursor.ReadWord(w); if (ok) flag(kTextSingleLine, w); break;
    case kTagReadOnly: ok = cursor.ReadWord(w); if (ok) flag(kTextEditable, w); break;
    case kTagWordWrap: ok = cursor.ReadWord(w); if (ok) flag(kTextNoWordWrap, w); break;
    default:
        cursor = start;
        return VxFilledUnit::ReadBinaryAttribute(cursor);
    }
    if (!ok) {
        cursor = start;
        return kErrReadFileFail;
    }
    return 0;
}

}  // namespace vx
