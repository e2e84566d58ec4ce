// The script classes of the engine's objects: class registration at start-up, and the
// script view of units (which class number a unit answers to).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxText;
class VxUnit;
class VxScriptValue;

// Registers the classes built so far (point, list, SystemParams); safe to call again.
void VxRegisterScriptObjectModel();
void VxRegisterListAndSettingsClasses();
// The classes of texts, lines, shapes and elements with the members every unit has.
void VxRegisterUnitClasses();


// The object pointer a script value holds for the unit, and in *type (when not null) its
// type code: 2000 plus the unit's class number, or 1 (the integer 0) without a class.
void* VxScriptUnitObject(VxUnit* unit, int32_t* type);
void VxRegisterFormClass();
// Member tables of filled units (classId: Label only for lines and shapes), texts, lines,
// elements and sheets, added to a class's table.
class VxScriptTable;
void VxAddFilledMembers(VxScriptTable& table, int classId);
void VxAddTextMembers(VxScriptTable& table);
void VxAddLineMembers(VxScriptTable& table);
void VxAddElementMembers(VxScriptTable& table);
void VxAddSheetMembers(VxScriptTable& table);
// The group class (8) and the groups of sheets.
void VxRegisterGroupClass();
class VxElement;
class VxGroup;
// The first group of the sheet with that name (without regard to case), or null.
VxGroup* VxScriptSheetGroupByName(VxElement* sheet, const char16_t* name);
// A destroyed sheet's script timer is dropped.
void VxScriptForgetSheetTimer(const VxUnit* unit);
// The script timer of a sheet (SetTimer, CreateTimer, DestroyTimer): whether it runs and
// its interval in milliseconds; the host's timer service, when set, is told every change.
struct VxScriptTimerState {
    bool active = false;
    int32_t interval = 0;
};
VxScriptTimerState VxScriptSheetTimer(const VxElement* sheet);
// Sets the sheet's script timer (interval in milliseconds, 0 stops it), as its SetTimer
// member does.
void VxScriptSetSheetTimer(VxElement* sheet, int32_t interval);
using VxScriptTimerHook = void (*)(VxElement* sheet, int32_t interval);
VxScriptTimerHook& VxScriptTimerHookInUse();
// Whether a property or variable of that name is seen on the unit from outside (functions,
// child units and groups do not count).
bool VxScriptHasMember(const VxUnit* unit, std::u16string_view name);
// Sets a member by name: a property through its setter (read-only ones stay), a stored
// variable as text, an unknown name as a new stored variable of the unit (as
// VxUnit::SetPropertyValue does); methods are left alone. 0 or the setter's error code.
int VxScriptSetMember(VxUnit* unit, std::u16string_view name, VxScriptValue* value);
// A point object that a line's Points handed out: isLinePoint, and the line and index it
// stands for (line null when the line or that point is gone).
class VxLine;
struct VxLinePointAccess {
    bool isLinePoint;
    VxLine* line;
    int32_t index;
};
VxLinePointAccess VxScriptLinePointOf(void* object);
// Moves a line's point objects out of use when the line is destroyed, and drops a text's
// selection and focus.
void VxRetireLinePoints(const VxUnit* unit);
// No text unit holds the keyboard focus afterwards.
void VxScriptClearTextFocus();
// The library document (the form's Library), or null: a unit class named like one of its
// sheets makes a copy of that sheet. Forgotten when that document goes.
const VxDocument*& VxScriptLibraryDocument();
// The text that holds the keyboard focus, or null.
VxText* VxScriptFocusedText();
// Gives the focus to the text when it may take it now (see VxText::IsEditable).
void VxScriptFocusText(VxText* text);
// Stores a coordinate or the kind of a line point directly (no change record); a kind keeps
// its low byte.
void VxStoreLinePoint(VxLine* line, int32_t index, const double* x, const double* y,
                      const int32_t* kind = nullptr);

// The one nameless read-only value that stands for a unit found by name (a child unit or
// a sheet); null for a unit without a script class.
VxScriptValue* VxScriptWrapperOf(VxUnit* unit);
// False for null and for a unit that has been destroyed since a value took it.
bool VxScriptUnitAlive(const VxUnit* unit);
// The unit behind a unit object pointer; null when it is gone.
VxUnit* VxScriptObjectUnit(void* object);

}  // namespace vx
VX_PUBLIC_END
