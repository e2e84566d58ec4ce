// Entity escaping and encoding detection for the engine's XML text.
#include "engine/model/vx_xml_text.h"

#include "engine/model/vx_list.h"

namespace vx {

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
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        size_t semi = text.find(u';', i + 1);
        if (semi == std::u16string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::u16string_view name = text.substr(i + 1, semi - i - 1);
        char16_t decoded = 0;
        for (const auto& e : kEntities)
            if (EqualNoCase(name, e.name)) decoded = e.c;
        if (decoded != 0) out += decoded;
        else out.append(text.substr(i, semi - i + 1));
        i = semi + 1;
    }
    return out;
}

}  // namespace vx
