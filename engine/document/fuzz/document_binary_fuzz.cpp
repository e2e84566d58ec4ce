// Reads arbitrary bytes as a document in the binary form, then writes the document back in
// both forms. Bytes that do not start with the binary form's prefix are read as the units
// after it; a saved document (binary_corpus/fields.bin holds every field of every class)
// starts with it, so that mutations of real records reach each field reader with damage.
// The same bytes are then loaded, one byte off the alignment of the first read, into a
// document that holds a sheet, as a host does: the first read takes the units where they
// lie, the load copies them and goes through the trial read and the hand-over, and its
// answer must be the read's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The spare byte in front puts the second copy's units off their boundary.
    std::string bytes(1, '\0');
    if (!vx::VxIsBinaryDocument(input)) bytes.append("v\0x\0", 4);
    bytes.append(input);
    const std::string aligned = bytes.substr(1);
    const std::string_view shifted = std::string_view(bytes).substr(1);

    vx::VxDocument doc(true);
    const int read = vx::VxReadDocumentBytes(doc, aligned);
    (void)vx::VxDocumentBinaryText(doc);
    (void)vx::VxSaveDocumentBuffer(doc);

    vx::VxDocument loaded(true);
    loaded.AddSheet(nullptr);
    loaded.SetErrorHandler([](vx::VxDocument*, std::u16string_view) {});
    if (vx::VxLoadDocumentBuffer(loaded, shifted) != read) std::abort();
    (void)vx::VxDocumentBinaryText(loaded);
    return 0;
}
