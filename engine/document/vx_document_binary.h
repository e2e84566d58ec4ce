// The binary form of a whole document: the prefix "vx", tagged document fields ended by a
// zero unit, then one tagged record per sheet, then a zero unit. Every item is a whole
// number of 16-bit units; a file holds the units little-endian.
#pragma once

#include <string>
#include <string_view>

namespace vx {

class VxDocument;

// True when the bytes begin with the prefix: "v", 0, "x", 0.
bool VxIsBinaryDocument(std::string_view bytes);
// The whole binary form, prefix included.
std::u16string VxDocumentBinaryText(const VxDocument& document);
// Whether the document's binary form is the text, written and compared a sheet at a time
// (the whole form is never held).
bool VxDocumentWritesBinary(const VxDocument& document, std::u16string_view text);
// Reads the units after the prefix. 0 or the first error (-1135 for a tag the reader does
// not know at its place, -1185 for a text that ends inside a record); on an error the
// document holds the sheets read before it.
int VxReadDocumentBinary(VxDocument& document, std::u16string_view units);

}  // namespace vx
