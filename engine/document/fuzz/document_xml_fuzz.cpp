// Reads arbitrary bytes as a document (the form recognised as a load does it), then writes
// the document back, which must not fail whatever was read; then loads them into a
// document that holds a sheet, as a host does, which must give the read's answer, and
// writes what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Through the engine's public face, as a host reads documents: it compiles without Qt.
#include "engine/api/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::VxDocument doc(true);
    const int read = vx::VxReadDocumentBytes(doc, std::string_view(reinterpret_cast<const char*>(data), size));
    (void)vx::VxSaveDocumentBuffer(doc);
    vx::VxDocument loaded(true);
    loaded.AddSheet(nullptr);
    loaded.SetErrorHandler([](vx::VxDocument*, std::u16string_view) {});
    // A load reads sheets as the parse closes them; its answer is the plain read's.
    if (vx::VxLoadDocumentBuffer(loaded, std::string_view(reinterpret_cast<const char*>(data), size)) != read)
        std::abort();
    (void)vx::VxSaveDocumentBuffer(loaded);
    return 0;
}
