// Helpers that the member tables of the script classes are built and searched with.
#pragma once

#include <string>

#include "engine/model/vx_geometry.h"
#include "engine/script/vx_script_engine.h"

namespace vx {

class VxDocument;
class VxElement;

// Adds a property with its private accessors "Get"/"Set" + name; a null setter makes it
// read-only. digit is the value's signature character; an indexed property's accessors
// take an int index after the object.
void VxAddScriptProperty(VxScriptTable& table, const char16_t* name, char16_t digit, void* get, void* set,
                         bool indexed = false);
// Adds a public method; its signature starts with '6' for the object.
void VxAddScriptMethod(VxScriptTable& table, const char16_t* name, const char16_t* signature, char16_t result,
                       void* callback);
// The plain lookup: accessors (private) only with ownAccess, properties and methods always.
VxScriptValue* VxPlainLookup(VxScriptTable& table, const char16_t* name, bool ownAccess, bool* standsAlone);

// An argument that must be a unit or group value or the integer 0 (no unit). Any other
// value (number, text, list, point, form) sets CallError -1107 and gives false before
// anything is read through it. *unit is null for 0 and for a unit that is gone.
bool VxScriptUnitArg(const VxScriptValue* value, VxUnit** unit);
// An object result: the unit typed by its class, or the integer 0 (ResultType 1) for none.
void* VxScriptUnitResult(VxUnit* unit);
// A window client point rounded to pixels; false when it is not finite.
bool VxScriptPixelPoint(VxPoint p, VxIntPoint* out);
// The host's mouse cursor in window client pixels; false without a cursor from the host.
bool VxScriptCursorPixel(VxIntPoint* out);

// The unit as document text: one node named after its type (children and labels inside),
// the form LoadFromBuffer and the clipboard's unit format take.
std::u16string VxScriptUnitText(const VxUnit& unit);
// Inserts a unit made for the element through the hub; a unit the element does not take is
// deleted. The unit when it was inserted, else null.
VxUnit* VxScriptInsertNew(VxElement* element, VxUnit* unit);

// Installs the model's calls into the interpreter: unit script events, handler lookup,
// statements of a document and expressions in a unit's context.
void VxInstallScriptEventHooks();

// Runs the load that the form's LoadFromFile asked for, once the script that asked has
// returned (the document window does this when it handles the request). 1 when nothing
// was asked, else VxLoadDocumentFile's result (0 or the error, reported).
int VxRunPendingLoad(VxDocument& document);

// The property list of a unit, or of a selection group's members together (its sheet when
// it has none): one line per stored variable and, for elements, per visible script
// property with a getter that all of them share, as '<name>','<type or editor>','<display
// name>',<read-only>, joined with CR LF. Empty for null.
std::u16string VxBuildPropertyList(VxUnit* unit);

template <typename F>
void* VxCallback(F f) {
    return reinterpret_cast<void*>(f);
}

}  // namespace vx
