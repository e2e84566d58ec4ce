// Members of elements and sheets (children by index and name, groups, links, timers) and
// the group class: named sets of units of one sheet, and each sheet's selection.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// Gives scripts their access to an element's children, a sheet's groups, selection, links and
// timer, and to group objects themselves. Group functions receive a bare pointer and pass it
// through GroupObject, which checks that the unit is alive before it asks whether it is a group; a
// group that is gone then reads as empty or zero. Unit arguments go through VxScriptUnitArg, which
// sets the call error itself, so callers just return on false. Object results also set
// g_vxResultType, and sheet timers are kept in one static map from which a sheet's entry must be
// removed when the sheet goes.
VxGroup* GroupObject(void* object) {
    auto* unit = static_cast<VxUnit*>(object);
    if (!VxScriptUnitAlive(unit) || !unit->IsGroup()) return nullptr;
    return static_cast<VxGroup*>(unit);
}

// The result is typed as a group even when the pointer is null, unlike SheetResult, which falls
// back to the integer 0.
void* GroupResult(VxGroup* group) {
    g_vxResultType = kVxObjectBase + kVxClassGroup;
    return group;
}
void* SheetResult(VxUnit* sheet) {
    g_vxResultType = sheet ? kVxObjectBase + kVxClassSheet : kVxInt;
    return sheet;
}

// --- elements --------------------------------------------------------------------------
int32_t GetUnitCount(VxScriptClass*, VxElement* element) { return element->UnitCount(); }
void* GetUnitAt(VxScriptClass*, VxElement* element, int32_t index) {
    // Checked before UnitAt is called. A bad index sets the call error and still returns a
    // well-formed result, the integer 0 for no unit.
    if (index < 0 || index >= element->UnitCount()) {
        g_vxCallError = kErrIndexOutOfRange;
        return VxScriptUnitResult(nullptr);
    }
    return VxScriptUnitResult(element->UnitAt(index));
}
void* CallUnitByName(VxScriptClass*, VxElement* element, const char16_t* name) {
    return VxScriptUnitResult(element->UnitByName(VxStringView(name)));
}
int32_t CallFindUnit(VxScriptClass*, VxElement* element, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    // A bad argument gives -1 with the call error set, while the integer 0 gives -1 without an
    // error.
    if (!VxScriptUnitArg(arg, &unit)) return -1;
    return unit ? element->IndexOfUnit(unit) : -1;
}
char16_t* GetLib(VxScriptClass*, VxElement*) {
    // Elements of this engine keep their library content in the document; none names a
    // library file.
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view());
}
bool CallIsCombined(VxScriptClass*, VxElement* element) { return element->IsCombined(); }

// --- sheets ----------------------------------------------------------------------------
VxSheet* AsSheet(VxElement* element) { return element->IsSheet() ? static_cast<VxSheet*>(element) : nullptr; }

void* GetThis(VxScriptClass*, VxElement* sheet) { return SheetResult(sheet); }

void* CallUnitAtPoint(VxScriptClass*, VxElement* element, double x, double y, VxScriptValue* exceptArg) {
    VxUnit* except = nullptr;
    // The exception argument is required and may be 0 for none. A bad one ends the call before the
    // point is converted.
    if (!VxScriptUnitArg(exceptArg, &except)) return VxScriptUnitResult(nullptr);
    VxPoint p{x, y};
    // The point is converted in place, in this order: element coordinates to sheet, sheet to
    // window client, then rounding to pixels, which is what UnitAtPoint takes. Without a document
    // the client step is left out.
    element->LocalToSheet(p);
    if (element->Document()) element->Document()->SheetToClient(p);
    VxIntPoint pixel;
    // A point that is not finite has no pixel, so the answer is no unit and UnitAtPoint is not
    // asked.
    return VxScriptUnitResult(VxScriptPixelPoint(p, &pixel) ? element->UnitAtPoint(pixel, except) : nullptr);
}
// The cursor position comes from the host in window client pixels.
void* CallUnitAtCursor(VxScriptClass*, VxElement* element, VxScriptValue* exceptArg) {
    VxUnit* except = nullptr;
    if (!VxScriptUnitArg(exceptArg, &except)) return VxScriptUnitResult(nullptr);
    // Already in client pixels, so none of CallUnitAtPoint's conversions apply. Without a cursor
    // the result is no unit.
    VxIntPoint pixel;
    return VxScriptUnitResult(VxScriptCursorPixel(&pixel) ? element->UnitAtPoint(pixel, except) : nullptr);
}
void* CallAddUnit(VxScriptClass*, VxElement* element, const char16_t* className, double l, double t, double w,
                  double h) {
    VxSheet* sheet = AsSheet(element);
    VxDocument* doc = element->Document();
    // Needs both a sheet and its document. A plain element, a missing document and a class name or
    // size that VxCreateUnit turns down all end in the same call error.
    VxUnit* unit = sheet && doc ? VxCreateUnit(*doc, sheet, VxStringView(className), l, t, w, h) : nullptr;
    if (!unit) g_vxCallError = kErrParamMismatch;
    return VxScriptUnitResult(unit);
}
// A copy onto this sheet: named after the source's type (a sheet's copy after the sheet,
// with "1" added), visible, inserted through the change hub.
void* CallCopyUnit(VxScriptClass*, VxElement* element, VxScriptValue* arg) {
    VxUnit* source = nullptr;
    if (!VxScriptUnitArg(arg, &source)) return VxScriptUnitResult(nullptr);
    VxDocument* doc = element->Document();
    // A 0 argument, a unit of the class kClassUnit or an element without a document gives no unit,
    // and no call error is set here.
    if (!source || source->ClassId() == kClassUnit || !doc) return VxScriptUnitResult(nullptr);
    VxUnit* copy = VxCopyUnit(doc, *source);
    if (!copy) return VxScriptUnitResult(nullptr);
    // A source without a parent is a sheet and lends its own name, so a copy of "Main" is called
    // "Main1"; other units lend their type.
    std::u16string name = source->Parent() ? source->Type() : source->Name();
    if (!source->Parent()) {
        copy->SetVisibleState(true);
        // A name already at the maximum length stays as it is, since one more character would
        // break the limit.
        if (name.size() < kVxMaxNameLength) name += u"1";
    }
    copy->StoreName(name);
    // The name has to be stored before this call, which puts the copy into the sheet. A refused
    // copy is deleted inside, so the local pointer must not be used afterwards.
    return VxScriptUnitResult(VxScriptInsertNew(element, copy));
}
// Copies the units of a group onto this sheet as a new group of the copies.
void* CallCopyGroup(VxScriptClass*, VxElement* element, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    if (!VxScriptUnitArg(arg, &unit)) return GroupResult(nullptr);
    VxDocument* doc = element->Document();
    VxGroup* source = unit && unit->IsGroup() ? GroupObject(unit) : nullptr;
    // A source that is not a living group, a missing document or a target that is not a sheet ends
    // in a null group, before anything is copied.
    if (!source || !doc || !element->IsSheet()) return GroupResult(nullptr);
    std::vector<VxUnit*> copies;
    // Walks a copy of the member list, so the loop does not depend on the group's own list staying
    // unchanged during the inserts.
    const std::vector<VxUnit*> members = source->Members();
    for (VxUnit* member : members) {
        VxUnit* copy = VxCopyUnit(doc, *member);
        // A member that cannot be copied is skipped, as is a copy the sheet refuses, so the new
        // group can be smaller than the source.
        if (!copy) continue;
        copy->StoreName(member->Type());
        if (VxScriptInsertNew(element, copy)) copies.push_back(copy);
    }
    // AddGroup gives the index of the new group, and GroupAt turns it into the object.
    return GroupResult(element->GroupAt(element->AddGroup(copies)));
}
int32_t GetGroupCount(VxScriptClass*, VxElement* element) { return element->GetGroupCount(); }
int32_t CallFindGroup(VxScriptClass*, VxElement* element, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    if (!VxScriptUnitArg(arg, &unit)) return -1;
    // Compares addresses, so the argument needs no cast to a group. For a null unit the loop does
    // not run and the result is -1.
    for (int i = 0; unit && i < element->GetGroupCount(); ++i)
        if (element->GroupAt(i) == unit) return i;
    return -1;
}
void* GetGroupAt(VxScriptClass*, VxElement* element, int32_t index) {
    // The range check is left to GroupAt: a null group is taken to mean that the index does not
    // exist.
    VxGroup* group = element->GroupAt(index);
    if (!group) {
        g_vxCallError = kErrIndexOutOfRange;
        return VxScriptUnitResult(nullptr);
    }
    return GroupResult(group);
}
void* CallGroupByName(VxScriptClass*, VxElement* element, const char16_t* name) {
    return GroupResult(VxScriptSheetGroupByName(element, name));
}
void* GetSelection(VxScriptClass*, VxElement* element) { return GroupResult(element->SelectionGroup()); }
// The new group is made from the sheet's current selection.
void* CallAddGroup(VxScriptClass*, VxElement* element) {
    return GroupResult(element->GroupAt(element->AddGroup(element->Selection())));
}
bool CallDeleteUnit(VxScriptClass*, VxElement* element, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    // VxScriptUnitArg has already set the error, so the method just reports false.
    if (!VxScriptUnitArg(arg, &unit)) return 0;
    VxSheet* sheet = AsSheet(element);
    // An element that is no sheet fails with the code for an unknown unit. A nonzero code becomes
    // the call error, and the script also sees false.
    int rc = sheet ? sheet->DeleteUnit(unit) : kErrNoSuchUnit;
    if (rc) g_vxCallError = rc;
    return rc == 0;
}
bool CallDeleteGroup(VxScriptClass*, VxElement* element, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    if (!VxScriptUnitArg(arg, &unit)) return 0;
    // The integer 0 and units that are not groups are refused before the cast to VxGroup.
    int rc = unit && unit->IsGroup() ? element->DeleteGroup(static_cast<VxGroup*>(unit)) : kErrNoUnitInGroup;
    if (rc) g_vxCallError = rc;
    return rc == 0;
}
void CallSetLink(VxScriptClass*, VxElement* element, VxScriptValue* a, VxScriptValue* b, const char16_t* footA,
                 const char16_t* footB) {
    VxUnit* unitA = nullptr;
    VxUnit* unitB = nullptr;
    // Evaluated from left to right: when the first argument is bad, the second is not looked at
    // and no link is attempted.
    if (!VxScriptUnitArg(a, &unitA) || !VxScriptUnitArg(b, &unitB)) return;
    VxSheet* sheet = AsSheet(element);
    int rc = sheet ? sheet->SetLink(unitA, unitB, footA, footB) : kErrNoSuchUnit;
    if (rc) g_vxCallError = rc;
}

// The script timer of each sheet: its interval and whether it runs. The host's timer
// service reads it through VxScriptSheetTimer.
std::map<const void*, VxScriptTimerState>& Timers() {
    // Keyed by the bare address of the sheet. VxScriptForgetSheetTimer has to remove the entry
    // when the sheet goes, or a later sheet at the same address would seem to have a timer.
    static std::map<const void*, VxScriptTimerState> timers;
    return timers;
}
void SetSheetTimer(VxElement* sheet, int32_t interval) { VxScriptSetSheetTimer(sheet, interval); }
void CallSetTimer(VxScriptClass*, VxElement* sheet, int32_t interval) { SetSheetTimer(sheet, interval); }
// Both text arguments are ignored and the result is 1 each time. A sheet has a single timer, so
// creating another just replaces the interval.
int32_t CallCreateTimer(VxScriptClass*, VxElement* sheet, const char16_t*, const char16_t*, int32_t interval) {
    SetSheetTimer(sheet, interval);
    return 1;
}
// The number passed in is ignored, since there is one timer per sheet; an interval of 0 stops it.
void CallDestroyTimer(VxScriptClass*, VxElement* sheet, int32_t) { SetSheetTimer(sheet, 0); }
bool CallIsLoaded(VxScriptClass*, VxElement* element) { return element->IsLoadedFlag(); }

// --- groups ----------------------------------------------------------------------------
char16_t* GetGroupName(VxScriptClass*, void* object) {
    VxGroup* group = GroupObject(object);
    g_vxResultOwned = true;
    // A group that is gone has an empty name; either way the script gets its own allocated copy.
    return VxAllocString(group ? std::u16string_view(group->Name()) : std::u16string_view());
}
void SetGroupName(VxScriptClass*, void* object, const char16_t* name) {
    VxGroup* group = GroupObject(object);
    if (!group) return;
    // The name is checked first, so an invalid one sets the call error and the group keeps its old
    // name.
    if (!IsValidName(VxStringView(name))) {
        g_vxCallError = kErrUnitName;
        return;
    }
    group->SetName(VxStringView(name));  // ignored when another group of the sheet has it
}
// A null group gives an empty rectangle at 0, which is why the position and size properties of a
// group that is gone read 0.
VxRect GroupBounds(VxGroup* group) {
    VxRect r{0, 0, 0, 0};
    if (group) group->GetBounds(r);
    return r;
}
double GetGroupLeft(VxScriptClass*, void* o) { return GroupBounds(GroupObject(o)).left; }
double GetGroupTop(VxScriptClass*, void* o) { return GroupBounds(GroupObject(o)).top; }
double GetGroupRight(VxScriptClass*, void* o) { return GroupBounds(GroupObject(o)).right; }
double GetGroupBottom(VxScriptClass*, void* o) { return GroupBounds(GroupObject(o)).bottom; }
double GetGroupWidth(VxScriptClass*, void* o) {
    VxRect r = GroupBounds(GroupObject(o));
    return r.right - r.left;
}
double GetGroupHeight(VxScriptClass*, void* o) {
    VxRect r = GroupBounds(GroupObject(o));
    return r.bottom - r.top;
}
void SetGroupLeft(VxScriptClass*, void* o, double v) {
    // A group is moved by its top left corner, so the other coordinate is read back from its
    // bounds: with bounds at 10, 20, setting Left to 50 moves it to 50, 20. Values that are not
    // finite are ignored.
    if (VxGroup* g = GroupObject(o); g && IsFiniteValue(v)) g->MoveTo(v, GroupBounds(g).top);
}
void SetGroupTop(VxScriptClass*, void* o, double v) {
    if (VxGroup* g = GroupObject(o); g && IsFiniteValue(v)) g->MoveTo(GroupBounds(g).left, v);
}
void* GetGroupOwner(VxScriptClass*, void* o) {
    VxGroup* g = GroupObject(o);
    VxDocument* doc = g ? g->Document() : nullptr;
    // The document is handed out as a form object. Without one the type must be int, so that the
    // null pointer reads as the integer 0.
    g_vxResultType = doc ? kVxObjectBase + kVxClassForm : kVxInt;
    return doc;
}
void* GetGroupParent(VxScriptClass*, void* o) {
    VxGroup* g = GroupObject(o);
    return SheetResult(g ? g->Parent() : nullptr);
}
// Moves every member one step or all the way in its sheet's drawing order, in one
// compound change.
void ReorderMembers(VxGroup* group, bool front, bool all) {
    VxDocument* doc = group ? group->Document() : nullptr;
    if (!doc) return;
    // A copy of the member list, so that reordering cannot disturb the loop; members that have
    // gone in the meantime are skipped by the alive check.
    const std::vector<VxUnit*> members = group->Members();
    // Opened before the first move and pushed after the last, so the reordering of all members
    // forms one change.
    VxCommit commit(doc);
    for (VxUnit* unit : members) {
        if (!VxScriptUnitAlive(unit)) continue;
        if (front) doc->BringToFront(unit, all);
        else doc->SendToBack(unit, all);
    }
    commit.Push();
}
void CallGroupBringToFront(VxScriptClass*, void* o, bool all) { ReorderMembers(GroupObject(o), true, all); }
void CallGroupSendToBack(VxScriptClass*, void* o, bool all) { ReorderMembers(GroupObject(o), false, all); }
// Moves under an update lock, so the window repaints once.
void MoveGroupTo(VxGroup* g, double x, double y) {
    // Refused before the lock is taken, so this early return leaves no BeginUpdate without its
    // EndUpdate.
    if (!g || !IsFiniteValue(x) || !IsFiniteValue(y)) return;
    VxDocument* doc = g->Document();
    if (doc) doc->BeginUpdate();
    g->MoveTo(x, y);
    if (doc) doc->EndUpdate();
}
void CallGroupMoveTo(VxScriptClass*, void* o, double x, double y) { MoveGroupTo(GroupObject(o), x, y); }
void CallGroupMoveBy(VxScriptClass*, void* o, double dx, double dy) {
    VxGroup* g = GroupObject(o);
    // Works out an absolute target from the current bounds: left 10 moved by 5 goes to 15. For a
    // null group the bounds are 0 and MoveGroupTo returns at once.
    VxRect r = GroupBounds(g);
    MoveGroupTo(g, r.left + dx, r.top + dy);
}
int32_t GetGroupUnitCount(VxScriptClass*, void* o) {
    VxGroup* g = GroupObject(o);
    return g ? g->GetUnitCount() : 0;
}
void* GetGroupUnit(VxScriptClass*, void* o, int32_t index) {
    VxGroup* g = GroupObject(o);
    // A group that is gone is treated like an index out of range, which also keeps Members() from
    // being read through null.
    if (!g || index < 0 || index >= g->GetUnitCount()) {
        g_vxCallError = kErrIndexOutOfRange;
        return VxScriptUnitResult(nullptr);
    }
    return VxScriptUnitResult(g->Members()[static_cast<std::size_t>(index)]);
}
int32_t CallGroupFindUnit(VxScriptClass*, void* o, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    VxGroup* g = GroupObject(o);
    // The argument is checked first, so a bad one sets the call error even when the group is gone.
    if (!VxScriptUnitArg(arg, &unit) || !g || !unit) return -1;
    return g->IndexOfUnit(unit);
}
void CallGroupAdd(VxScriptClass*, void* o, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    VxGroup* g = GroupObject(o);
    if (!VxScriptUnitArg(arg, &unit) || !g) return;
    // Members must have the group's own parent, so units of other sheets or inside a child element
    // are refused. Groups cannot be put into groups, and 0 is an error here.
    if (!unit || unit->Parent() != g->Parent() || unit->ClassId() == kClassUnit || unit->IsGroup()) {
        g_vxCallError = kErrParamMismatch;
        return;
    }
    // Adding a unit that is already a member does nothing and is no error, so a unit is not listed
    // twice.
    if (g->IndexOfUnit(unit) < 0) g->Add(unit);
}
void CallGroupRemove(VxScriptClass*, void* o, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    VxGroup* g = GroupObject(o);
    if (!VxScriptUnitArg(arg, &unit) || !g) return;
    // A 0 argument and a unit that is not in the group both end as a negative index and set the
    // same call error.
    int index = unit ? g->IndexOfUnit(unit) : -1;
    if (index < 0) {
        g_vxCallError = kErrNoUnitInGroup;
        return;
    }
    g->RemoveAt(index);
}
void CallGroupClear(VxScriptClass*, void* o) {
    if (VxGroup* g = GroupObject(o)) g->Clear();
}
void CallGroupSort(VxScriptClass*, void* o, int32_t mode) {
    if (VxGroup* g = GroupObject(o)) g->Sort(mode);
}

// The script class behind group values. One instance serves all groups: the constructor fills the
// member table once, and the functions in it get the group as their object argument. Members added
// without a setter, such as Width and Height, are read-only.
class GroupClass : public VxScriptClass {
public:
    GroupClass() : VxScriptClass(kVxClassGroup) {
        VxScriptTable& t = members_;
        VxAddScriptProperty<&GetGroupName, &SetGroupName>(t, u"Name");
        VxAddScriptProperty<&GetGroupLeft, &SetGroupLeft>(t, u"Left");
        VxAddScriptProperty<&GetGroupTop, &SetGroupTop>(t, u"Top");
        VxAddScriptProperty<&GetGroupWidth>(t, u"Width");
        VxAddScriptProperty<&GetGroupHeight>(t, u"Height");
        VxAddScriptProperty<&GetGroupRight>(t, u"Right");
        VxAddScriptProperty<&GetGroupBottom>(t, u"Bottom");
        VxAddScriptProperty<&GetGroupOwner>(t, u"Owner");
        VxAddScriptProperty<&GetGroupParent>(t, u"Parent");
        VxAddScriptProperty<&GetGroupUnitCount>(t, u"UnitCount");
        VxAddScriptProperty<&GetGroupUnit>(t, u"Units");
        VxAddScriptMethod<&CallGroupBringToFront>(t, u"BringToFront");
        VxAddScriptMethod<&CallGroupSendToBack>(t, u"SendToBack");
        VxAddScriptMethod<&CallGroupMoveTo>(t, u"MoveTo");
        VxAddScriptMethod<&CallGroupMoveBy>(t, u"MoveBy");
        VxAddScriptMethod<&CallGroupFindUnit>(t, u"FindUnit");
        VxAddScriptMethod<&CallGroupAdd>(t, u"Add");
        VxAddScriptMethod<&CallGroupRemove>(t, u"Remove");
        VxAddScriptMethod<&CallGroupClear>(t, u"Clear");
        VxAddScriptMethod<&CallGroupSort>(t, u"Sort");
    }
    VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        // Checks the object before the name, so a group that is gone has no members at all and a
        // lookup on it finds nothing.
        if (!GroupObject(object)) return nullptr;
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    // Groups belong to their sheets.
    void FreeObject(void*) override {}
    const char16_t* ToText(void* object, char16_t*) override {
        VxGroup* group = GroupObject(object);
        // The buffer argument is not used: the text comes from the group's name, or is an empty
        // literal when the group is gone.
        return group ? group->Name().c_str() : u"";
    }
    const VxScriptTable* MemberTable() const override { return &members_; }

private:
    VxScriptTable members_{40};
};

}  // namespace

void VxScriptSetSheetTimer(VxElement* sheet, int32_t interval) {
    // A negative interval stops the timer as 0 does.
    VxScriptTimerState& timer = Timers()[sheet];
    // An interval of 250 gives an active timer of 250, while 0 and -5 both give an inactive one of
    // 0. The state is stored before the hook runs, so a hook that asks VxScriptSheetTimer sees the
    // new values.
    timer.active = interval > 0;
    timer.interval = std::max(interval, 0);
    interval = timer.interval;
    // Called on every change, stops included, which arrive as interval 0. Without a hook the state
    // is just kept in the map.
    if (VxScriptTimerHook hook = VxScriptTimerHookInUse()) hook(sheet, interval);
}

// Returns a reference, so the same function serves to read the hook and to install one by
// assignment. It is null until something is assigned.
VxScriptTimerHook& VxScriptTimerHookInUse() {
    static VxScriptTimerHook hook = nullptr;
    return hook;
}

VxScriptTimerState VxScriptSheetTimer(const VxElement* sheet) {
    // Uses find and not the index operator, so asking about a sheet that has had no timer does not
    // create an entry; it gets a default state.
    auto it = Timers().find(sheet);
    return it == Timers().end() ? VxScriptTimerState{} : it->second;
}

// Accepts a null sheet or name and answers null for both.
VxGroup* VxScriptSheetGroupByName(VxElement* sheet, const char16_t* name) {
    return sheet && name ? sheet->GroupByName(VxStringView(name)) : nullptr;
}

void VxScriptForgetSheetTimer(const VxUnit* unit) {
    auto it = Timers().find(unit);
    if (it == Timers().end()) return;
    // Read before the erase, which makes the iterator invalid. The entry is gone by the time the
    // hook runs, and the hook is called just for timers that were running.
    const bool active = it->second.active;
    Timers().erase(it);
    // The timer service lets go of a sheet that goes.
    if (VxScriptTimerHook hook = VxScriptTimerHookInUse(); active && hook != nullptr)
        hook(reinterpret_cast<VxElement*>(const_cast<VxUnit*>(unit)), 0);  // only a key now
}

void VxAddElementMembers(VxScriptTable& t) {
    VxAddScriptProperty<&GetUnitCount>(t, u"UnitCount");
    VxAddScriptProperty<&GetUnitAt>(t, u"Units");
    VxAddScriptProperty<&GetLib>(t, u"Lib");
    VxAddScriptMethod<&CallUnitByName>(t, u"UnitByName");
    VxAddScriptMethod<&CallFindUnit>(t, u"FindUnit");
    VxAddScriptMethod<&CallIsCombined>(t, u"IsCombined");
}

// These functions take a VxElement*, so the ones that need a real sheet check for it themselves.
// Their signatures follow from the C++ types: AddUnit, with a class name and four doubles, gets
// "42222".
void VxAddSheetMembers(VxScriptTable& t) {
    VxAddScriptProperty<&GetThis>(t, u"This");
    VxAddScriptProperty<&GetGroupCount>(t, u"GroupCount");
    VxAddScriptProperty<&GetGroupAt>(t, u"Groups");
    VxAddScriptProperty<&GetSelection>(t, u"Selection");
    VxAddScriptMethod<&CallUnitAtCursor>(t, u"UnitAtCursor");
    VxAddScriptMethod<&CallUnitAtPoint>(t, u"UnitAtPoint");
    VxAddScriptMethod<&CallAddUnit>(t, u"AddUnit");
    VxAddScriptMethod<&CallCopyUnit>(t, u"CopyUnit");
    VxAddScriptMethod<&CallCopyGroup>(t, u"CopyGroup");
    VxAddScriptMethod<&CallFindGroup>(t, u"FindGroup");
    VxAddScriptMethod<&CallGroupByName>(t, u"GroupByName");
    VxAddScriptMethod<&CallAddGroup>(t, u"AddGroup");
    VxAddScriptMethod<&CallDeleteUnit>(t, u"DeleteUnit");
    VxAddScriptMethod<&CallDeleteGroup>(t, u"DeleteGroup");
    VxAddScriptMethod<&CallSetLink>(t, u"SetLink");
    VxAddScriptMethod<&CallSetTimer>(t, u"SetTimer");
    VxAddScriptMethod<&CallCreateTimer>(t, u"CreateTimer");
    VxAddScriptMethod<&CallDestroyTimer>(t, u"DestroyTimer");
    VxAddScriptMethod<&CallIsLoaded>(t, u"IsLoaded");
}

void VxRegisterGroupClass() {
    // Built with its whole member table on the first call and kept until the program ends, so the
    // registered pointer stays valid.
    static GroupClass group;
    VxRegisterScriptClass(&group);
}

}  // namespace vx
