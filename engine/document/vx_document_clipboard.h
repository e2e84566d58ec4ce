// The selection as unit text and on the clipboard (vx_document_clipboard.cpp), and the
// picture of a unit the copy offers beside it (vx_document_paint.cpp).
#pragma once

#include <string>

namespace vx {

class VxDocument;
class VxUnit;

// The unit's XML element, or for a group its members' in the z-order of their sheet, one
// after the other without root or declaration, pictures and libraries named in full.
std::u16string VxSaveUnitToString(const VxUnit& unit);
// Empties the clipboard and puts the active sheet's selection there as its unit text in
// the unit format and as a PNG of the selection (none for an empty one).
void VxCopyToClipboard(VxDocument& document);
// The clipboard holds units, a picture or a text in any of its forms.
bool VxCanPaste();

// A PNG file of the unit (or the members of a selection group) as the window shows it:
// its bounds in client pixels made whole (left and top down, right and bottom up), filled
// with the document's back colour, the unit painted over it. False, and png left empty,
// for empty bounds or bounds past the bitmap limits.
bool VxPaintUnitPng(VxDocument& document, VxUnit* unit, std::string& png);

}  // namespace vx
