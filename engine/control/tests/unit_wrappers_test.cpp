// The automation wrappers of units: identity and interface rows, members by DISPID and by
// name, errors as results, detached wrappers, foreign objects, handles for raw numbers, and
// the conversions between script values and automation values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/control/vx_automation.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_handles.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_value.h"
#include "platform/com/dispatch.h"

namespace vx {
namespace {

using kv::com::ComPtr;
using kv::com::GetProperty;
using kv::com::PutProperty;
using kv::com::S_OK;

// Each test starts with a new document whose active sheet holds a rectangle and, after it, a line,
// and it works on their automation wrappers through IDispatch. Members are mostly called by
// number, and the outcome is checked against the C++ units, so a wrapper that answers S_OK without
// changing its unit still fails. VxAutomationObject adds no reference, so the raw wrapper pointers
// in these tests are never released; only what QueryInterface hands out is.
class Wrappers : public ::testing::Test {
protected:
    // Runs once before the first test of this fixture. The Conversions tests do not use the
    // fixture, so the one that needs the script classes registers them itself.
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        // The numbers are left, top, width and height, so the right edge is 10 + 30 = 40, which
        // MembersByIdAndByName reads back.
        box = VxCreateUnit(doc, sheet, u"rect", 10, 20, 30, 40);
        box->SetName(u"box");
        // The cast is unchecked and relies on the factory making a VxLine for this class name.
        // Creating the line after the box gives it index 1 in the sheet, which a later test
        // expects.
        line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 0, 100, 50));
    }
    // A property's value, by DISPID.
    Variant Get(IDispatch* object, kv::com::DISPID id, std::vector<Variant> index = {}, HRESULT* hr = nullptr) {
        // A failed read shows only through hr. Callers that leave hr out depend on their value
        // comparison to notice it.
        Variant v;
        const HRESULT rc = GetProperty(object, id, &v, std::move(index));
        if (hr) *hr = rc;
        return v;
    }
    VxDocument doc{true};
    VxSheet* sheet = nullptr;
    VxUnit* box = nullptr;
    VxLine* line = nullptr;
};

TEST_F(Wrappers, InterfaceRowsAndIdentity) {
    IDispatch* s = VxAutomationObject(sheet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(VxAutomationObject(sheet), s) << "one wrapper per unit";
    void* p = nullptr;
    for (const kv::com::IID& iid : {ISheet::kIid, IElement::kIid, IUnit::kIid, IDispatch::kIid, kv::com::IUnknown::kIid}) {
        // Each successful QueryInterface adds a reference, which the Release in the same pass
        // gives back. A reference left over would keep the wrapper alive, detached, after the
        // document is gone.
        ASSERT_EQ(s->QueryInterface(iid, &p), S_OK);
        EXPECT_EQ(p, s) << "the same pointer for every interface of the row";
        s->Release();
    }
    EXPECT_EQ(s->QueryInterface(IText::kIid, &p), kv::com::E_NOINTERFACE);
    // The sheet does answer IUnit, so the error here comes from the null out pointer alone.
    EXPECT_EQ(s->QueryInterface(IUnit::kIid, nullptr), kv::com::E_POINTER);
    IDispatch* g = VxAutomationObject(sheet->SelectionGroup());
    EXPECT_EQ(g->QueryInterface(IGroup::kIid, &p), S_OK);
    g->Release();
    EXPECT_EQ(g->QueryInterface(IUnit::kIid, &p), kv::com::E_NOINTERFACE) << "a group is no unit";
    const struct {
        VxUnit* unit;
        const kv::com::IID& iid;
    } rows[] = {{box, IShape::kIid}, {line, ILine::kIid}, {VxCreateUnit(doc, sheet, u"text", 0, 0, 5, 5), IText::kIid},
                {VxCreateUnit(doc, sheet, u"element", 0, 0, 5, 5), IElement::kIid}};
    for (const auto& row : rows) {
        ASSERT_EQ(VxAutomationObject(row.unit)->QueryInterface(row.iid, &p), S_OK);
        // p is a void pointer, and the cast back is valid because every interface of a wrapper is
        // the same IDispatch address.
        static_cast<IDispatch*>(p)->Release();
        EXPECT_EQ(UnitOfObject(VxAutomationObject(row.unit)), row.unit);
    }
    EXPECT_EQ(VxAutomationObject(doc.Page()), nullptr) << "the page has no wrapper";
}

TEST_F(Wrappers, MembersByIdAndByName) {
    IDispatch* b = VxAutomationObject(box);
    EXPECT_EQ(Get(b, 2).AsR8(), 10);  // Left
    EXPECT_EQ(Get(b, 6).AsR8(), 40);  // Right
    EXPECT_EQ(Get(b, 1).AsString().Text(), u"box");
    ASSERT_EQ(PutProperty(b, 3, Variant::R8(7)), S_OK);  // Top
    EXPECT_EQ(box->Top(), 7);
    Variant v;
    // The lower-case name reaches the same member as DISPID 2 above.
    ASSERT_EQ(kv::com::InvokeByName(b, u"left", kv::com::dispatch::kPropertyGet, {}, &v), S_OK);
    EXPECT_EQ(v.AsR8(), 10);
    // Booleans: true is VARIANT_TRUE; an argument is true when its low 16 bits are set.
    EXPECT_EQ(Get(b, 8).Type(), kv::com::VT_BOOL);
    EXPECT_EQ(Get(b, 8).AsBool(), kv::com::VARIANT_TRUE);
    // 0x10000 is not zero, but its low 16 bits are, so it counts as false and hides the box.
    ASSERT_EQ(PutProperty(b, 8, Variant::I4(0x10000)), S_OK);
    EXPECT_FALSE(box->IsVisible());
    ASSERT_EQ(PutProperty(b, 8, Variant::Bool(true)), S_OK);
    EXPECT_TRUE(box->IsVisible());
    // Units come out as their wrappers, a reference added for the caller.
    Variant parent = Get(b, 16);
    EXPECT_EQ(parent.AsDispatch(), VxAutomationObject(sheet));
    // Errors are the results.
    EXPECT_EQ(PutProperty(b, 1, Variant::String(u"a b")), kErrUnitName);
    // A refused name must leave the old one in place.
    EXPECT_EQ(box->Name(), u"box");
    EXPECT_EQ(kv::com::CallMethod(b, 26, {Variant::String(u"nothing.here")}, &v), kErrNotDefined);
    // The two refusals differ: 999 is no member at all, while 25 exists but does not take one
    // argument.
    EXPECT_EQ(kv::com::CallMethod(b, 999, {}, &v), kv::com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(kv::com::CallMethod(b, 25, {Variant::R8(1)}, &v), kv::com::DISP_E_BADPARAMCOUNT);
    // Sheet members hand out units and groups.
    IDispatch* s = VxAutomationObject(sheet);
    Variant found;
    // The unit was named "box", so finding it as "BOX" shows that the lookup ignores case.
    ASSERT_EQ(kv::com::CallMethod(s, 260, {Variant::String(u"BOX")}, &found), S_OK);
    EXPECT_EQ(UnitOfObject(found.AsDispatch()), box);
    Variant selection = Get(s, 520);
    EXPECT_EQ(UnitOfObject(selection.AsDispatch()), sheet->SelectionGroup());
    Variant index;
    ASSERT_EQ(kv::com::CallMethod(s, 261, {Variant::Dispatch(VxAutomationObject(line))}, &index), S_OK);
    EXPECT_EQ(index.AsI4(), 1);
}

TEST_F(Wrappers, LineAndGroupRules) {
    IDispatch* l = VxAutomationObject(line);
    const int count = line->PointCount();
    ASSERT_GE(count, 2);
    HRESULT hr = S_OK;
    // Valid point indexes run from 0 to count - 1, so count itself is the first one refused; the
    // next check reads the last valid one.
    Get(l, 285, {Variant::I4(count)}, &hr);
    EXPECT_EQ(hr, kErrIndexOutOfRange);
    EXPECT_EQ(Get(l, 285, {Variant::I4(count - 1)}).AsR8(), line->Points()[count - 1].x);
    // The value and the point index travel separately: 33 is the new y, 0 the point it goes to.
    ASSERT_EQ(PutProperty(l, 286, Variant::R8(33), {Variant::I4(0)}), S_OK);
    EXPECT_EQ(line->Points()[0].y, 33);
    EXPECT_EQ(PutProperty(l, 269, Variant::I4(0)), kErrInvalidNumber);
    // The refused point count of 0 must not have touched the points.
    EXPECT_EQ(line->PointCount(), count);
    // The point array is a handle that names the line.
    const int32_t points = Get(l, 272).AsI4();
    EXPECT_EQ(VxHandleObject(points, VxHandleKind::LinePoints), line);
    // Groups: removing a unit not in the group, adding one of another sheet.
    VxSheet* other = doc.AddSheet(u"other");
    VxUnit* elsewhere = VxCreateUnit(doc, other, u"rect", 0, 0, 5, 5);
    IDispatch* g = VxAutomationObject(sheet->SelectionGroup());
    Variant v;
    // This has to come before the box is added below, since the error depends on the box not being
    // in the group yet.
    EXPECT_EQ(kv::com::CallMethod(g, 19, {Variant::Dispatch(VxAutomationObject(box))}, &v), kErrNoUnitInGroup);
    EXPECT_EQ(kv::com::CallMethod(g, 12, {Variant::Dispatch(VxAutomationObject(elsewhere))}, &v), kErrParamMismatch);
    ASSERT_EQ(kv::com::CallMethod(g, 12, {Variant::Dispatch(VxAutomationObject(box))}, &v), S_OK);
    EXPECT_TRUE(box->IsSelected());
    // Putting a unit into the sheet's selection group is what selects it. A count of 1 also shows
    // that the refused unit of the other sheet was not added.
    EXPECT_EQ(Get(g, 10).AsI4(), 1);
}

// A dispatch object of someone else: the engine must never call or follow it.
class Foreign : public kv::com::ComObject<IDispatch> {
public:
    // Only the two IDispatch members report a failure. Reference counting comes from ComObject and
    // stays allowed, because variants holding the object need it.
    HRESULT GetIDOfName(std::u16string_view, kv::com::DISPID*) override {
        ADD_FAILURE() << "a foreign object was called";
        return kv::com::E_FAIL;
    }
    HRESULT Invoke(kv::com::DISPID, uint16_t, std::span<Variant>, Variant*, unsigned*) override {
        ADD_FAILURE() << "a foreign object was called";
        return kv::com::E_FAIL;
    }
};

TEST_F(Wrappers, ForeignNullAndDetachedObjects) {
    ComPtr<Foreign> foreign = ComPtr<Foreign>::Adopt(new Foreign);
    EXPECT_EQ(UnitOfObject(foreign.get()), nullptr);
    EXPECT_EQ(UnitOfObject(nullptr), nullptr);
    IDispatch* g = VxAutomationObject(sheet->SelectionGroup());
    Variant v;
    EXPECT_EQ(kv::com::CallMethod(g, 12, {Variant::Dispatch(foreign.get())}, &v), kErrParamMismatch);
    // The result is a null pointer, not a void script value, so callers can tell a refused object
    // from an empty variant.
    EXPECT_EQ(VariantToScriptValue(Variant::Dispatch(foreign.get())), nullptr);
    // A unit deleted while the host holds its wrapper: the wrapper stays an object, its
    // members fail, and the last release frees it.
    ComPtr<IDispatch> held(VxAutomationObject(box));
    // The count covers all wrappers, not just those of this test, so it is compared with its
    // earlier value instead of with 0.
    const int before = VxDetachedWrapperCount();
    // Once removed, the unit belongs to the caller, which is why the test deletes it. From then on
    // box dangles, and only held may be used.
    ASSERT_TRUE(sheet->RemoveUnit(box));
    delete box;
    EXPECT_EQ(VxDetachedWrapperCount(), before + 1);
    EXPECT_TRUE(IsEngineWrapper(held.get()));
    EXPECT_EQ(UnitOfObject(held.get()), nullptr);
    EXPECT_EQ(GetProperty(held.get(), 2, &v), kv::com::E_FAIL);
    EXPECT_TRUE(held.As<IUnit>());
    // A detached wrapper is refused as an argument with the same error as a foreign object.
    EXPECT_EQ(kv::com::CallMethod(g, 12, {Variant::Dispatch(held.get())}, &v), kErrParamMismatch);
    held.Reset();
    EXPECT_EQ(VxDetachedWrapperCount(), before);
}

TEST_F(Wrappers, RawNumbersAreHandlesOfTheTable) {
    IDispatch* b = VxAutomationObject(box);
    Variant v;
    EXPECT_EQ(kv::com::CallMethod(b, 29, {Variant::I4(12345)}, &v), kErrParamMismatch) << "no such device";
    VxPoint point{0, 0};
    // The table keeps the address of a local variable, so the handle must be released before point
    // goes out of scope.
    const int32_t handle = VxRegisterHandle(VxHandleKind::Point, &point);
    box->SetOrigin(10, 20);
    ASSERT_EQ(kv::com::CallMethod(b, 42, {Variant::I4(handle)}, &v), S_OK);  // ViewToClient
    VxPoint expected{0, 0};
    // The expected position comes from the unit's own conversion, so the test does not depend on
    // zoom or scroll position. The member has written its result into point itself, through the
    // handle.
    box->LocalToClient(&expected, 1);
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
    ASSERT_EQ(kv::com::CallMethod(b, 43, {Variant::I4(handle)}, &v), S_OK);  // and back
    // The way there and back goes through floating-point arithmetic, so the start point 0, 0 is
    // compared with a tolerance.
    EXPECT_NEAR(point.x, 0, 1e-9);
    EXPECT_NEAR(point.y, 0, 1e-9);
    // A handle of another kind is no point.
    EXPECT_EQ(kv::com::CallMethod(b, 42, {Variant::I4(VxRegisterHandle(VxHandleKind::Device, &doc))}, &v),
              kErrParamMismatch);
    VxReleaseHandle(handle);
    EXPECT_EQ(kv::com::CallMethod(b, 42, {Variant::I4(handle)}, &v), kErrParamMismatch) << "taken back";
    EXPECT_EQ(Get(b, 267).AsI4(), 0) << "no picture, no bitmap";
}

TEST(Conversions, ScriptValuesToVariants) {
    RegisterScriptBuiltins();
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(u"s");
    int32_t i = 42;
    double d = 2.5;
    int32_t b = 1;
    VxScriptList list;
    // The checks after the loop pick rows by position, 2 for the boolean and 4 for the sheet, so
    // new rows belong at the end.
    const struct {
        const char* name;
        VxScriptValue value;
        kv::com::VarType type;
    } cases[] = {
        {"integer", VxScriptValue(nullptr, &i, kVxInt), kv::com::VT_I4},
        {"double", VxScriptValue(nullptr, &d, kVxDouble), kv::com::VT_R8},
        {"boolean", VxScriptValue(nullptr, &b, kVxBool), kv::com::VT_BOOL},
        {"string", VxScriptValue(nullptr, u"text", kVxString), kv::com::VT_BSTR},
        {"sheet", VxScriptValue(nullptr, sheet, kVxObjectBase + kVxClassSheet), kv::com::VT_DISPATCH},
        {"string list", VxScriptValue(nullptr, &list, kVxObjectBase + kVxClassList), kv::com::VT_EMPTY},
        {"void", VxScriptValue(), kv::com::VT_EMPTY},
    };
    for (const auto& c : cases) {
        // Starting from a filled variant shows that a value without an automation form clears the
        // output to VT_EMPTY and does not leave the 99 behind.
        Variant v = Variant::I4(99);
        ScriptValueToVariant(c.value, v);
        EXPECT_EQ(v.Type(), c.type) << c.name;
    }
    Variant v;
    ScriptValueToVariant(cases[2].value, v);
    // Script true is 1 but VARIANT_TRUE is -1, so the number changes on the way.
    EXPECT_EQ(v.AsBool(), -1);
    ScriptValueToVariant(cases[4].value, v);
    EXPECT_EQ(v.AsDispatch(), VxAutomationObject(sheet));
}

TEST(Conversions, VariantsToScriptValues) {
    // The by-reference row stores the address of f, so f has to outlive the table.
    float f = 1.5f;
    const struct {
        const char* name;
        Variant in;
        int32_t type;
        double number;
    } cases[] = {
        {"I2 sign-extended", Variant::I2(-5), kVxInt, -5},
        {"UI2 zero-extended", Variant::UI2(65535), kVxInt, 65535},
        {"I1", Variant::I1(-1), kVxInt, -1},
        {"UI1", Variant::UI1(255), kVxInt, 255},
        {"R4", Variant::R4(1.5f), kVxDouble, 1.5},
        {"R4 by reference", Variant::ByRef(kv::com::VT_R4, &f), kVxDouble, 1.5},
        {"CY", Variant::Cy(12345), kVxDouble, 1.2345},
        {"DATE", Variant::Date(45000.25), kVxDouble, 45000.25},
        {"BOOL", Variant::Bool(true), kVxBool, 1},
        {"I4", Variant::I4(-70000), kVxInt, -70000},
        {"ERROR", Variant::Error(-3), kVxInt, -3},
    };
    // The rows at the edge of their type tell the two extensions apart: 65535 as UI2 would come
    // out as -1 if it were sign-extended. Currency counts ten-thousandths, so 12345 becomes
    // 1.2345.
    for (const auto& c : cases) {
        std::unique_ptr<VxScriptValue> v = VariantToScriptValue(c.in);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->type, c.type) << c.name;
        // The payload field to read depends on the value's type: d for doubles, b for booleans, i
        // for integers.
        const double got = v->type == kVxDouble ? v->payload.d : v->type == kVxBool ? v->payload.b : v->payload.i;
        EXPECT_NEAR(got, c.number, 1e-12) << c.name;
    }
    // Text outside ASCII shows that the characters pass through the BSTR unchanged.
    std::unique_ptr<VxScriptValue> s = VariantToScriptValue(Variant::String(u"标题"));
    ASSERT_EQ(s->type, kVxString);
    EXPECT_EQ(s->Text(), u"标题");
}

}  // namespace
}  // namespace vx
