// Automation values: readers by value and by reference, copies, out arguments, coercions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace kv::com {
namespace {

// Checks the Variant type: readers by value and by reference, ownership of objects, storing
// through out arguments, and coercion to numbers, text, flags and objects. Most tests run a table
// of cases through the same calls, with a name that tells which row failed. By-reference variants
// point at the test's local variables, so those must outlive them. Counted adds no members and
// serves only as an object whose reference count can be watched.
class Counted : public DispatchObject<Counted, IDispatch> {
 public:
  static const DispatchTable<Counted>& Table() {
    static const DispatchTable<Counted> table;
    return table;
  }
};

TEST(Variant, ReadsEachBaseTypeWithItsWidthAndSignByValueAndByReference) {
  std::int8_t i1 = -5;
  // The unsigned samples lie above the signed range of their width, so a reader with the wrong
  // sign is caught: 250 would read as -6, 60000 as -5536 and 4000000000 as -294967296.
  std::uint8_t ui1 = 250;
  std::int16_t i2 = -30000;
  std::uint16_t ui2 = 60000;
  std::int32_t i4 = -7;
  std::uint32_t ui4 = 4000000000u;
  float r4 = 1.25f;
  double r8 = -2.5;
  std::int64_t cy = 12345;
  double date = 45000.5;
  VARIANT_BOOL b = VARIANT_TRUE;
  Bstr s(u"泵");
  struct Case {
    const char* name;
    Variant byValue;
    Variant byRef;
    VarType base;
    double asDouble;  // through ToDouble
  } cases[] = {
      {"I1", Variant::I1(i1), Variant::ByRef(VT_I1, &i1), VT_I1, -5},
      {"UI1", Variant::UI1(ui1), Variant::ByRef(VT_UI1, &ui1), VT_UI1, 250},
      {"I2", Variant::I2(i2), Variant::ByRef(VT_I2, &i2), VT_I2, -30000},
      {"UI2", Variant::UI2(ui2), Variant::ByRef(VT_UI2, &ui2), VT_UI2, 60000},
      {"I4", Variant::I4(i4), Variant::ByRef(VT_I4, &i4), VT_I4, -7},
      {"UI4", Variant::UI4(ui4), Variant::ByRef(VT_UI4, &ui4), VT_UI4, 4000000000.0},
      {"R4", Variant::R4(r4), Variant::ByRef(VT_R4, &r4), VT_R4, 1.25},
      {"R8", Variant::R8(r8), Variant::ByRef(VT_R8, &r8), VT_R8, -2.5},
      {"CY is the raw value over 10000", Variant::Cy(cy), Variant::ByRef(VT_CY, &cy), VT_CY, 1.2345},
      {"DATE is the value itself", Variant::Date(date), Variant::ByRef(VT_DATE, &date), VT_DATE, 45000.5},
      {"BOOL true is -1", Variant::Bool(true), Variant::ByRef(VT_BOOL, &b), VT_BOOL, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.byValue.Type(), c.base) << c.name;
    EXPECT_EQ(c.byRef.Type(), c.base | VT_BYREF) << c.name;
    EXPECT_EQ(c.byRef.BaseType(), c.base) << c.name;
    // Both forms must give the same number, so a reader that forgets to follow the reference fails
    // here.
    for (const Variant* v : {&c.byValue, &c.byRef}) {
      double d = 0;
      ASSERT_EQ(v->ToDouble(&d), S_OK) << c.name;
      EXPECT_DOUBLE_EQ(d, c.asDouble) << c.name << (v->IsByRef() ? " by reference" : "");
    }
    // Dereferencing drops the VT_BYREF flag and leaves the plain base type.
    const Variant deref = c.byRef.Dereferenced();
    EXPECT_EQ(deref.Type(), c.base) << c.name;
  }
  EXPECT_EQ(Variant::ByRef(VT_I1, &i1).AsI1(), -5);
  EXPECT_EQ(Variant::ByRef(VT_UI1, &ui1).AsUI1(), 250);
  EXPECT_EQ(Variant::ByRef(VT_BOOL, &b).AsBool(), VARIANT_TRUE);
  EXPECT_EQ(Variant::ByRef(VT_BSTR, &s).AsString(), s);
  EXPECT_EQ(Variant::ByRef(VT_CY, &cy).AsCy(), 12345);
  EXPECT_EQ(Variant::I4(3).AsR8(), 0);  // another base type reads as 0
  EXPECT_TRUE(Variant::ByRef(VT_I4, nullptr).IsEmpty());
}

TEST(Variant, CopiesKeepObjectsAliveAndClearingReleasesThem) {
  auto* object = new Counted;
  {
    Variant a = Variant::Dispatch(object);
    // The variant takes a reference of its own, beside the one the test holds from new.
    EXPECT_EQ(object->RefCount(), 2u);
    Variant b = a;
    EXPECT_EQ(object->RefCount(), 3u);
    // A move hands the reference over, so the count stays at 3 and the source is left empty.
    Variant c = std::move(b);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(object->RefCount(), 3u);
    // Overwriting the variant releases the object it held, which takes the count from 3 to 2.
    c = Variant::I4(1);
    EXPECT_EQ(object->RefCount(), 2u);
    EXPECT_EQ(a.AsDispatch(), object);
    EXPECT_EQ(a.AsUnknown(), object);
  }
  EXPECT_EQ(object->RefCount(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

TEST(Variant, OutArgumentsStoreThroughTheirReference) {
  std::int32_t number = 0;
  Bstr text;
  Variant inner;
  IDispatch* slot = nullptr;
  auto* object = new Counted;
  EXPECT_TRUE(Variant::ByRef(VT_I4, &number).Store(Variant::I4(42)));
  EXPECT_EQ(number, 42);
  EXPECT_FALSE(Variant::ByRef(VT_I4, &number).Store(Variant::R8(1.5)));  // types must agree
  EXPECT_FALSE(Variant::I4(0).Store(Variant::I4(1)));                   // not a reference
  EXPECT_TRUE(Variant::ByRef(VT_BSTR, &text).Store(Variant::String(Bstr(u"abc"))));
  EXPECT_EQ(text, Bstr(u"abc"));
  // A reference to a whole variant takes a value of another type: inner starts empty and becomes
  // an R8.
  EXPECT_TRUE(Variant::ByRef(VT_VARIANT, &inner).Store(Variant::R8(2.5)));
  EXPECT_EQ(inner.AsR8(), 2.5);
  EXPECT_EQ(Variant::ByRef(VT_VARIANT, &inner).Dereferenced().AsR8(), 2.5);
  EXPECT_TRUE(Variant::ByRef(VT_DISPATCH, &slot).Store(Variant::Dispatch(object)));
  EXPECT_EQ(slot, object);
  // The temporary variants are gone by now, so the two references are the test's and the slot's.
  // Both have to be released by hand below, because slot is a raw pointer.
  EXPECT_EQ(object->RefCount(), 2u);  // the slot owns one
  slot->Release();
  object->Release();
}

TEST(Variant, CoercionsOfDispatchArguments) {
  struct Case {
    const char* name;
    Variant value;
    HRESULT intResult;
    // Rounding goes to the nearest integer and halves go to the even one, for currency and text
    // too: Cy(15000) is 1.5 and gives 2, as does the text "1.5".
    std::int32_t asInt;
  } ints[] = {
      {"a half rounds to even (down)", Variant::R8(2.5), S_OK, 2},
      {"a half rounds to even (up)", Variant::R8(3.5), S_OK, 4},
      {"negative half", Variant::R8(-2.5), S_OK, -2},
      {"currency", Variant::Cy(15000), S_OK, 2},
      {"text", Variant::String(Bstr(u" 42 ")), S_OK, 42},
      {"text with a fraction", Variant::String(Bstr(u"1.5")), S_OK, 2},
      {"text that is no number", Variant::String(Bstr(u"4x")), DISP_E_TYPEMISMATCH, 0},
      {"Chinese text", Variant::String(Bstr(u"四")), DISP_E_TYPEMISMATCH, 0},
      {"too large", Variant::R8(3e10), DISP_E_OVERFLOW, 0},
      {"unsigned too large", Variant::UI4(3000000000u), DISP_E_OVERFLOW, 0},
      {"not a number", Variant::R8(std::nan("")), DISP_E_OVERFLOW, 0},
      {"true", Variant::Bool(true), S_OK, -1},
      {"empty", Variant(), S_OK, 0},
      {"an object", Variant::Dispatch(nullptr), DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : ints) {
    std::int32_t v = 0;
    EXPECT_EQ(c.value.ToInt32(&v), c.intResult) << c.name;
    // The output is compared only after a success; rows that fail check the error code alone.
    if (c.intResult == S_OK) {
      EXPECT_EQ(v, c.asInt) << c.name;
    }
  }
  struct Text {
    Variant value;
    // Numbers appear in their short form at their own precision: the float 0.3 must give "0.3",
    // not the longer digits it shows once widened to double.
    std::u16string text;
  } texts[] = {{Variant::R8(1.5), u"1.5"},     {Variant::R8(0.1), u"0.1"},   {Variant::I4(-3), u"-3"},
               {Variant::Bool(true), u"True"}, {Variant::Cy(12345), u"1.2345"}, {Variant(), u""},
               {Variant::String(Bstr()), u""}, {Variant::R4(0.3f), u"0.3"}};
  for (const Text& t : texts) {
    Bstr s;
    ASSERT_EQ(t.value.ToString(&s), S_OK);
    EXPECT_EQ(s.Text(), t.text);
    // Even an empty variant and a null string convert to a string that is not null.
    EXPECT_FALSE(s.IsNull());
  }
  bool flag = false;
  EXPECT_EQ(Variant::String(Bstr(u"TRUE")).ToBool(&flag), S_OK);
  EXPECT_TRUE(flag);
  // The flag is still true from the text before, so this shows that false is really written.
  EXPECT_EQ(Variant::I2(0).ToBool(&flag), S_OK);
  EXPECT_FALSE(flag);
  EXPECT_EQ(Variant::String(Bstr(u"yes")).ToBool(&flag), DISP_E_TYPEMISMATCH);
  // A marker that is never followed; it proves that converting an empty variant succeeds and
  // writes null.
  IDispatch* object = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(Variant().ToDispatch(&object), S_OK);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Variant::I4(1).ToDispatch(&object), DISP_E_TYPEMISMATCH);
}

}  // namespace
}  // namespace kv::com
