// Entity escaping and encoding detection for the engine's XML text.
#include "engine/model/vx_xml_text.h"

#include "common/gbk.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_xml.h"

namespace vx {

// The ampersand is escaped along with the others, so text that already looks like an entity
// survives a round trip: "&lt;" becomes "&amp;lt;", which VxXmlUnescape turns back into "&lt;".
// The reserve is a lower bound, since an escaped character takes four to six units.
std::u16string VxXmlEscape(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'"': out += u"&quot;"; break;
        case u'&': out += u"&amp;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::u16string VxXmlUnescape(std::u16string_view text) {
    static constexpr struct {
        std::u16string_view name;
        char16_t c;
    } kEntities[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // The run up to the next entity is copied as it stands.
        const size_t amp = text.find(u'&', i);
        if (amp == std::u16string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        i = amp;
        size_t semi = text.find(u';', i + 1);
        // With no semicolon left, no later ampersand can start an entity either, so the rest is
        // copied in one go and the loop ends.
        if (semi == std::u16string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::u16string_view name = text.substr(i + 1, semi - i - 1);
        char16_t decoded = 0;
        for (const auto& e : kEntities)
            if (EqualNoCase(name, e.name)) decoded = e.c;
        // Zero can stand for "no match" because no entry in the table decodes to it. The scan
        // resumes after the semicolon, so decoded output is not read again: "&amp;lt;" gives
        // "&lt;" and not "<".
        if (decoded != 0) out += decoded;
        else out.append(text.substr(i, semi - i + 1));
        i = semi + 1;
    }
    return out;
}

void VxXmlUnescapeInto(std::u16string& out, std::u16string_view text) {
    if (!VxXmlHasEntity(text)) out.assign(text);
    else out = VxXmlUnescape(text);
}

VxXmlEncoding VxXmlEncodingOf(std::string_view bytes) {
    // The size test comes first so that bytes[1] exists. An ASCII character such as "<" is stored
    // as 3C 00 in little-endian UTF-16.
    if (bytes.size() >= 2 && bytes[1] == '\0') return VxXmlEncoding::kUtf16;
    size_t line = 0;
    while (line < bytes.size() && line < 100 && bytes[line] != '\r' && bytes[line] != '\n') {
        // The index moves on before the test, so a ">" falls inside the prefix, while a line break
        // stops the loop condition and stays outside.
        if (bytes[line++] == '>') break;
    }
    VxXmlNode top;
    // GBK keeps ASCII as single bytes, so an ASCII declaration reads the same here even when the
    // file turns out to be UTF-8.
    top.Parse(kv::gbk::ToUtf16(bytes.substr(0, line)));
    const VxXmlNode* declaration = top.Child(0);
    if (declaration != nullptr && declaration->Name() == u"?xml") {
        for (int i = 0; i < declaration->AttributeCount(); ++i) {
            const VxXmlNode* a = declaration->Attribute(i);
            // The attribute name must match exactly; the case of the value is ignored.
            if (a->Name() == u"encoding" && a->HasText() && EqualNoCase(a->TextView(), u"utf-8"))
                return VxXmlEncoding::kUtf8;
        }
    }
    return VxXmlEncoding::kGbk;
}

std::u16string DecodeXmlBytes(std::string_view bytes) {
    switch (VxXmlEncodingOf(bytes)) {
    case VxXmlEncoding::kUtf16: {
        std::u16string out(bytes.size() / 2, u'\0');
        // The low byte comes first: 2D 4E gives 0x4E2D. Without the casts to uint8_t, a byte from
        // 0x80 up would be sign-extended where char is signed and would spoil the upper half of
        // the unit.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        return out;
    }
    case VxXmlEncoding::kUtf8: return kv::Utf8ToUtf16(bytes);
    case VxXmlEncoding::kGbk: break;
    }
    return kv::gbk::ToUtf16(bytes);
}

}  // namespace vx
