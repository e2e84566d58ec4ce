// Fuzzes the files start-up reads from the library folder, and the resource source form:
//  - as resource source (input bytes taken as UTF-8): any text either expands into a
//    document text or is refused, and whatever document it reads as gives pattern and
//    cursor tables without a crash;
//  - as a library file ("patterns.tbl", "cursors.tbl", "arrows.tbl", "lineicons.tbl",
//    "joinicons.tbl"): the bytes read as start-up reads them, then the tables;
//  - as "shapes.ini": the shape library names it gives.
// The shape libraries themselves are documents (engine_document_*_fuzz), and "consts.bas"
// is a script (engine_script_fuzz).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_resources.h"
#include "engine/model/vx_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string source = kv::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u16string xml, why;
    const std::u16string& text = vx::VxExpandResourceSource(source, xml, &why) == 0 ? xml : source;
    const std::vector<vx::VxPixels> pictures = vx::VxSheetPictures(text);
    vx::VxDocument library(false);
    vx::VxReadDocumentXml(library, text);
    vx::VxMakePatternTable(library, pictures);
    vx::VxMakeCursorTable(library, pictures);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vx::VxDocument file(false);
    if (vx::VxReadDocumentBytes(file, bytes) == 0) {
        const std::vector<vx::VxPixels> filePictures = vx::VxSheetPictures(vx::VxTextOfFileBytes(bytes, true));
        vx::VxMakePatternTable(file, filePictures);
        vx::VxMakeCursorTable(file, filePictures);
    }

    for (const std::u16string& name : vx::VxShapeLibraryNames(vx::VxTextOfFileBytes(bytes, false)))
        if (name.empty() || name.size() > 256) std::abort();
    return 0;
}
