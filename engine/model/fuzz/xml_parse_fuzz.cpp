// Fuzzes the XML node tree: any text parses without a crash, and what it parsed into is
// written out and parsed once more (the writer and the parser meet arbitrary names and
// values there). Input bytes are taken as UTF-16 little-endian units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    vx::VxXmlNode top;
    top.Parse(text);
    vx::VxStringBuffer buffer;
    for (int i = 0; i < top.ChildCount(); ++i) top.Child(i)->Write(buffer);
    vx::VxXmlNode again;
    again.Parse(buffer.Text());
    return 0;
}
