// The engine's automation face: the interfaces its objects answer (the control's Ivxctrl,
// its event interface, and the unit wrappers IUnit, IText, IShape, ILine, IElement,
// ISheet, IGroup), their ids, the control's class id and names, and the conversions
// between script values and automation values.
//
// Every unit a host reaches from outside carries one wrapper, made on first use and
// released with the unit; a wrapper a host still holds after its unit is gone is detached:
// it answers QueryInterface, AddRef and Release, and every member gives E_FAIL. Members are
// reached by DISPID or by name through IDispatch (platform/com); C++ hosts use the units
// themselves (UnitOfObject) rather than the wrapper interfaces.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"
#include "platform/com/dispatch.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxScriptValue;
class VxUnit;

using kv::com::Guid;
using kv::com::HRESULT;
using kv::com::IDispatch;
using kv::com::IID;
using kv::com::Variant;

// The wrapper interfaces. IText, IShape, ILine and IElement derive from IUnit, ISheet from
// IElement; IGroup from IDispatch alone.
class IUnit : public IDispatch {
public:
    static constexpr IID kIid = Guid::Parse("{8AE2291B-08AA-44E0-80CC-B896467F0A78}");
};
class IText : public IUnit {
public:
    static constexpr IID kIid = Guid::Parse("{3E6B3EBF-877B-4FAC-B1DE-A9FE6117AB27}");
};
class IShape : public IUnit {
public:
    static constexpr IID kIid = Guid::Parse("{F0ECE3EC-0EDD-4CAB-A342-4BD6F95766C2}");
};
class ILine : public IUnit {
public:
    static constexpr IID kIid = Guid::Parse("{7CFCC4BF-204A-4F6D-AF45-2E1017DB9E81}");
};
class IElement : public IUnit {
public:
    static constexpr IID kIid = Guid::Parse("{7E9E2CF0-CC64-495A-988B-13124336471F}");
};
class ISheet : public IElement {
public:
    static constexpr IID kIid = Guid::Parse("{B5903225-729C-4C4E-A437-1A89593BDBCE}");
};
class IGroup : public IDispatch {
public:
    static constexpr IID kIid = Guid::Parse("{767A6A9B-C79D-4863-A3FE-F94D8862D507}");
};
// The control's dual interface and its event interface (the sinks' IDispatch members are
// the events by DISPID, VxControlEvent).
class Ivxctrl : public IDispatch {
public:
    static constexpr IID kIid = Guid::Parse("{0B6B501D-0763-4B33-BE5E-6A3847FB8F98}");
};
inline constexpr IID kIvxctrlEventsIid = Guid::Parse("{19667212-A152-4289-8D19-BA219CE31C3F}");

// The control's class and names. There is no registry: controls are created directly;
// these stay the constants hosts know the class by.
inline constexpr Guid kVxCtrlClassId = Guid::Parse("{7A41C2E0-3B9D-4F62-9E15-2C8D60B4A7F3}");
inline constexpr Guid kVxTypeLibraryId = Guid::Parse("{5D2E8B14-91C6-4A3F-B7E2-0F6A9C31D854}");
inline constexpr Guid kVxAppId = Guid::Parse("{C39F0A72-6E18-4B5D-8A47-E2D15B7C0396}");
inline constexpr const char* kVxCtrlProgId = "vx.vxctrl.1";
inline constexpr const char* kVxCtrlIndependentProgId = "vx.vxctrl";
inline constexpr const char* kVxCtrlDescription = "Vectrel Window";

// The unit's wrapper (its interface of the table above as IDispatch), without a reference
// added; null for null and for the page, which has none.
IDispatch* VxAutomationObject(VxUnit* unit);
// The unit an engine wrapper stands for; null for null, for an object that is not one of
// the engine's wrappers (never dereferenced) and for a detached wrapper.
VxUnit* UnitOfObject(IDispatch* object);
// Whether the object is one of the engine's wrappers, detached or not.
bool IsEngineWrapper(IDispatch* object);
// Wrappers alive whose unit is gone (a host still holds them).
int VxDetachedWrapperCount();

// Script values to automation values: integers VT_I4, doubles VT_R8, booleans VT_BOOL
// (VARIANT_TRUE -1), strings VT_BSTR, units of the text, line, shape, element, group and
// sheet classes VT_DISPATCH with their wrapper (a reference added for the variant); void,
// functions and every other object VT_EMPTY.
void ScriptValueToVariant(const VxScriptValue& value, Variant& out);
// Automation values to a new script value (by-reference variants read through their
// pointer): the small integers sign- or zero-extended, VT_R4 and VT_R8 doubles, VT_CY the
// currency divided by 10000, VT_DATE its number, VT_BSTR the text, VT_BOOL a boolean,
// VT_DISPATCH the unit of an engine wrapper typed by its script class, any other type the
// 32-bit integer. Null for a VT_DISPATCH that is no live engine wrapper.
std::unique_ptr<VxScriptValue> VariantToScriptValue(const Variant& value);
// One point between the unit's own coordinates and the window's client coordinates, in
// place. 0.
int UnitPointToClient(VxUnit* unit, VxPoint& point);
int ClientPointToUnit(VxUnit* unit, VxPoint& point);

}  // namespace vx
VX_PUBLIC_END
