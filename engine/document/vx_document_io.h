// Loading and saving whole documents: recognising the XML or binary form of bytes, reading
// files, "file://" and "http://" names and buffers, and writing files and buffers.
//
// A load never leaves a half-read document: the bytes are read into a scratch document
// first, and only when that succeeds is the target emptied and read. A failed load leaves
// the target as it was. A save writes a new file beside the target and renames it over the
// target, so a failed save leaves the old file intact.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;

// Largest document the engine reads, as a file, a fetched text or a host's buffer; a larger
// file cannot be opened (-1145), larger bytes do not read (-1185). Far above any project's.
inline constexpr std::size_t kVxMaxDocumentBytes = std::size_t(64) << 20;

// Recognises the form of the bytes and reads them into the document (which should be
// empty): the binary form when they begin with the binary prefix, else XML text (a
// byte-order mark and white space before the first "<" skipped; UTF-16 little-endian, UTF-8
// or GBK by its declaration). Anything else before the first "<" is no document (-1185):
// random bytes or plain text are refused rather than read as an empty document.
int VxReadDocumentBytes(VxDocument& document, std::string_view bytes);

// Reads a copy of the source into the document (which should be empty, and named as the
// source so that file names written relative to it find the same files): the document
// that reading the source's saved text would give, made without writing or parsing that
// text. 0 or the error the read of the text would give.
int VxCopyDocumentInto(VxDocument& document, const VxDocument& source);

// Loads a file or an "http://" name. An empty name makes a new, empty document. On failure
// the document is unchanged and, when report is set, the error text, CR LF and the name
// are reported. 0 or the error (-1145 for a file that cannot be read).
int VxLoadDocumentFile(VxDocument& document, std::u16string_view name, bool report);
// Loads bytes handed over by the host (either form). -1133 while a sheet is busy. Errors
// are always reported; on failure the document is unchanged.
int VxLoadDocumentBuffer(VxDocument& document, std::string_view bytes);
// The same for text (what VxSaveDocumentBuffer gives, or either form as UTF-16), read as
// UTF-16 little-endian bytes.
int VxLoadDocumentText(VxDocument& document, std::u16string_view text);

// Saves to the named file (an empty name asks the user for one with the save dialog, and a
// cancelled dialog saves nothing): the binary form
// for a name ending ".bin" (any case), else XML as UTF-8. True on success, which also
// clears the modified flag; false leaves the old file and the flag as they were.
bool VxSaveDocumentFile(VxDocument& document, std::u16string_view name);
// The document as XML text with the encoding name "unicode"; the modified flag is untouched.
std::u16string VxSaveDocumentBuffer(const VxDocument& document);

}  // namespace vx
VX_PUBLIC_END
