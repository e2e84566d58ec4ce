// The script classes of the engine's objects: class registration at start-up, and the
// script view of units (which class number a unit answers to).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class VxUnit;

// Registers the classes built so far (point, list, SystemParams); safe to call again.
void VxRegisterScriptObjectModel();
void VxRegisterListAndSettingsClasses();
// The classes of texts, lines, shapes and elements with the members every unit has.
void VxRegisterUnitClasses();

// The engine-wide settings that SystemParams shows besides those of the model's own record
// (grid, invisible units, rotation handle, undo size, lowest zoom), with their defaults.
struct VxScriptSettings {
    int32_t defaultBackColor = 0xFFFFFF;
    int32_t defaultFrontColor = 0;
    int32_t defaultLineColor = 0;
    int32_t defaultFontColor = 0;
    int16_t gridMode = 0;
    int32_t scrollBarMode = 1;
    uint8_t selectionLineType = 3;
    int32_t selectionLineColor = 0xFF0000;
    uint8_t selectionPattern = 3;
    bool printColor = false;
    bool elementEmbed = true;
    bool centerLink = true;
    bool snap = true;
    int16_t graphDriver = 0;
    bool ctrlDup = true;
    int32_t selectionTool = 0;
    int32_t showHintDelay = 1500;
    int32_t hideHintDelay = 2500;
    std::u16string defaultPath;
    std::u16string defaultFontName = u"Times New Roman";
    int16_t defaultFontIndex = 0;
    uint8_t defaultFontSize = 16;
    double zoomMax = 1000000;
    bool mouseHover = false;
    // The installed font names DefaultFontName must be one of.
    std::vector<std::u16string> fontNames = {u"Times New Roman"};
    // Whether the second drawing driver is bound, and how often it was bound.
    bool graphDriverBound = false;
    int32_t graphDriverBinds = 0;
};
VxScriptSettings& VxScriptSettingsInUse();

// The object pointer a script value holds for the unit, and in *type (when not null) its
// type code: 2000 plus the unit's class number, or 1 (the integer 0) without a class.
void* VxScriptUnitObject(VxUnit* unit, int32_t* type);
void VxRegisterFormClass();
// Member tables of filled units, texts and lines, added to a class's table.
class VxScriptTable;
void VxAddFilledMembers(VxScriptTable& table);
void VxAddTextMembers(VxScriptTable& table);
void VxAddLineMembers(VxScriptTable& table);
// The one nameless read-only value that stands for a unit found by name (a child unit or
// a sheet); null for a unit without a script class.
class VxScriptValue;
VxScriptValue* VxScriptWrapperOf(VxUnit* unit);
// False for null and for a unit that has been destroyed since a value took it.
bool VxScriptUnitAlive(const VxUnit* unit);
// The unit behind a unit object pointer; null when it is gone.
VxUnit* VxScriptObjectUnit(void* object);

}  // namespace vx
