// Fuzzes the resource source form and the library tables: any text either expands into a
// document text or is refused, and whatever document it reads as gives pattern and cursor
// tables without a crash. Input bytes are taken as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string source = kv::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u16string xml, why;
    const std::u16string& text = vx::VxExpandResourceSource(source, xml, &why) == 0 ? xml : source;
    const std::vector<vx::VxPixels> pictures = vx::VxSheetPictures(text);
    vx::VxDocument library(false);
    vx::VxReadDocumentXml(library, text);
    vx::VxMakePatternTable(library, pictures);
    vx::VxMakeCursorTable(library, pictures);
    return 0;
}
