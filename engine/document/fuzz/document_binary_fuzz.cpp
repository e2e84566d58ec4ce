// Reads arbitrary units as the binary form of a document (after the prefix), then writes
// the document back in both forms.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    vx::VxDocument doc(true);
    vx::VxReadDocumentBinary(doc, units);
    (void)vx::VxDocumentBinaryText(doc);
    (void)vx::VxSaveDocumentBuffer(doc);
    return 0;
}
