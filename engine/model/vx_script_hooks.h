// The calls the model makes into the script language, through functions that the script
// layer registers at start-up. Without a registration events do nothing and statements
// answer 0, so the model links and runs without an interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx {

class VxDocument;
class VxUnit;
class VxScriptValue;

// The values a pointer or key event binds after its Sender, by the handler's second and
// third parameter names; a handler runs only when it declares exactly that many parameters
// (Sender, X, Y for the mouse; Sender, Key for keys; Sender, Up for the wheel). Key,
// character and Up come back as the handler left them, when it left them of their type.
struct VxEventArgs {
    enum Kind { kMouse, kKey, kChar, kWheel };
    Kind kind = kMouse;
    double x = 0, y = 0;
    int32_t key = 0;
    // A handler that sets its Key to an empty string leaves 0: the character is dropped.
    char16_t ch = 0;
    bool up = false;
};

struct VxScriptHooks {
    // Runs the unit's script event (lower-case name such as "onshow"); 0 or an error code.
    int (*runEvent)(VxUnit* unit, std::u16string_view event) = nullptr;
    // The same with the fixed values of a pointer or key event; -1 when the handler is
    // missing or declares another number of parameters.
    int (*runEventWith)(VxUnit* unit, std::u16string_view event, VxEventArgs& args) = nullptr;
    // True when the unit has a script function of that name with a non-empty body.
    bool (*hasHandler)(const VxUnit* unit, std::u16string_view name) = nullptr;
    // True when the unit's script class knows a member of that name.
    bool (*hasMember)(const VxUnit* unit, std::u16string_view name) = nullptr;
    // Runs a statement for the document; result may be null.
    int (*execute)(VxDocument* document, std::u16string_view source, VxScriptValue* result) = nullptr;
    // Evaluates one expression with the unit as context.
    int (*evaluate)(std::u16string_view path, VxUnit* context, VxScriptValue* result) = nullptr;
    // Told when a unit is destroyed, so that the script layer lets go of what it keeps for
    // the unit (script values that still name it are refused through VxUnitExists).
    void (*unitDestroyed)(VxUnit* unit) = nullptr;
    // The same for documents, which scripts hold as form values.
    void (*documentCreated)(VxDocument* document) = nullptr;
    void (*documentDestroyed)(VxDocument* document) = nullptr;
};

// The hooks in use (engine-wide); the script layer fills them once.
VxScriptHooks& ScriptHooks();

// Runs an event through the hooks; 0 when no script layer is registered.
int RunUnitEvent(VxUnit* unit, std::u16string_view event);
bool UnitHasHandler(const VxUnit* unit, std::u16string_view name);
// Runs a pointer or key event through the hooks; -1 when nothing ran.
int RunUnitEventWith(VxUnit* unit, std::u16string_view event, VxEventArgs& args);

// Reads a unit's script text from a file ("programe" node or binary record). A text that
// does not parse is reported through the unit's document and the members read before the
// fault stay; the load goes on, so one bad script does not cost the whole document. Only a
// busy unit (-1133) fails the read.
int VxReadUnitScript(VxUnit& unit, std::u16string_view text, bool decode);
// Whether a unit lives at that address now: false for null and for a unit destroyed since
// (until a new unit is made at its address). Script values may keep a unit after it is gone.
bool VxUnitExists(const VxUnit* unit);
// How many units exist now.
std::size_t VxUnitCount();
// True when the unit belongs to a document fetched from the network, whose scripts never run
// (or to the stand-in of a trial read). Asked where a script of the unit would run.
bool VxUnitScriptsBlocked(const VxUnit* unit);

}  // namespace vx
