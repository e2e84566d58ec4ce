// Making units without the mouse tools: a unit of a class named in a file or by a host,
// one unit of a named class placed on a sheet, merging the selection of a sheet into one
// new element and splitting selected combined elements into their units. Each command on
// a sheet is one compound change, so that undo reverses it as one step.
#pragma once

#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_unit.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxElement;
class VxGroup;
class VxSheet;

// An empty unit of the class named "text", "shape", "line" or "element" (case ignored);
// null for any other name.
VxUnit* VxNewUnitOfClass(VxDocument* document, std::u16string_view className);

// A copy of a unit with its attributes and, for an element, copies of its children; null
// when the class cannot be copied.
VxUnit* VxCopyUnit(VxDocument* document, const VxUnit& source);

// Copies of the units (see VxCopyUnit); a link between two of the units joins their copies
// at the same feet. Empty when one of them cannot be copied.
std::vector<VxUnit*> VxCopyUnits(VxDocument* document, const std::vector<VxUnit*>& sources);

// One unit of the class name ("text", "shape", "rect", "circle", "line", "linkline",
// "element"; case ignored, the name of a sheet of a shape library, or the name of a sheet
// of the unit library given: the control's library document) with the given bounds,
// added to the sheet. Null, with nothing changed, for any other name.
VxUnit* VxCreateUnit(VxDocument& document, VxSheet* sheet, std::u16string_view className, double left,
                     double top, double width, double height, const VxDocument* unitLibrary = nullptr);

// Replaces the selected units of the sheet by one new element holding copies of them, and
// selects it. Null, with nothing changed, for fewer than two selected units or when one of
// them is busy or protected against deletion (hidden project records live in such units).
VxElement* VxMergeElement(VxDocument& document, VxSheet* sheet);

// Replaces every selected combined element of the sheet by copies of its children, which
// become the selection. Programmed elements and protected ones stay as they are.
void VxSplitElement(VxDocument& document, VxSheet* sheet);

// Copies of the group's units (in their z-order) pasted into the sheet where they stand,
// as one compound change; they become the sheet's selection, whose group is returned.
VxGroup* VxCopyGroup(VxDocument& document, VxSheet* sheet, VxGroup* group);

}  // namespace vx
VX_PUBLIC_END
