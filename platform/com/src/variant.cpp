// Automation values: storage, copies, readers through references, and coercions.
#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/com/dispatch.h"

namespace kv::com {

namespace {

bool IsInteger(std::uint16_t vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: return true;
    default: return false;
  }
}

// A number written in C-locale notation, blanks around it allowed; nothing else.
bool ParseNumber(const std::u16string& text, double* out) {
  // from_chars reads narrow characters and ignores the locale, so the text is first narrowed; a
  // character above 0x7F cannot be part of a number and ends the attempt.
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  size_t begin = ascii.find_first_not_of(" \t");
  size_t end = ascii.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  const char* first = ascii.data() + begin;
  const char* last = ascii.data() + end + 1;
  // from_chars accepts a leading minus but not a plus.
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, *out);
  // The whole trimmed text must be consumed: "12x" stops at the x and fails, although *out has
  // already been set to 12. Callers must go by the return value.
  return r.ec == std::errc() && r.ptr == last;
}

HRESULT RoundToInt32(double v, std::int32_t* out) {
  // Infinities and NaN must be stopped before the cast; text such as "inf" parses and can bring
  // one here.
  if (!std::isfinite(v)) return DISP_E_OVERFLOW;
  const double r = std::nearbyint(v);  // halves to even, as automation rounds
  // The range is tested after rounding, because converting an out-of-range double is undefined:
  // 2147483647.4 rounds to 2147483647 and passes, 2147483647.5 rounds to 2147483648 and overflows.
  if (r < -2147483648.0 || r > 2147483647.0) return DISP_E_OVERFLOW;
  *out = static_cast<std::int32_t>(r);
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Making, copying, clearing

Variant::Variant(const Variant& o) { CopyFrom(o); }
// Takes over the source's object reference without AddRef. The source must then become VT_EMPTY,
// or its destructor would release the same reference again.
Variant::Variant(Variant&& o) noexcept : vt_(o.vt_), v_(o.v_), text_(std::move(o.text_)) {
  o.vt_ = VT_EMPTY;
  o.v_.i8 = 0;
}
Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    // The copy is complete, with its own reference, before the old value is cleared. This keeps
    // the assignment valid even when releasing the old object destroys the variant being copied.
    Variant copy(o);
    *this = std::move(copy);
  }
  return *this;
}
Variant& Variant::operator=(Variant&& o) noexcept {
  if (this != &o) {
    // Releases the old object before its pointer is overwritten; on self-assignment this would
    // wipe the source too, hence the test above.
    Clear();
    vt_ = o.vt_;
    v_ = o.v_;
    text_ = std::move(o.text_);
    o.vt_ = VT_EMPTY;
    o.v_.i8 = 0;
  }
  return *this;
}

// Overwrites the fields without releasing what they held, so it is meant for a variant that holds
// nothing yet, as in the copy constructor.
void Variant::CopyFrom(const Variant& o) {
  vt_ = o.vt_;
  v_ = o.v_;
  text_ = o.text_;
  // The type is compared with the by-reference bit included, so a by-reference VT_DISPATCH is not
  // counted: its copy points at the same caller storage. Clear uses the same test, which keeps
  // AddRef and Release paired.
  if ((vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN) && v_.object != nullptr) v_.object->AddRef();
}

void Variant::Clear() {
  if ((vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN) && v_.object != nullptr) v_.object->Release();
  vt_ = VT_EMPTY;
  v_.i8 = 0;
  text_ = Bstr();
}

#define KV_VARIANT_INTEGER_MAKER(Name, Vt, CType) \
  Variant Variant::Name(CType v) {                \
    Variant r;                                    \
    r.vt_ = Vt;                                   \
    r.v_.i8 = static_cast<std::int64_t>(v);       \
    return r;                                     \
  }
KV_VARIANT_INTEGER_MAKER(I1, VT_I1, std::int8_t)
KV_VARIANT_INTEGER_MAKER(UI1, VT_UI1, std::uint8_t)
KV_VARIANT_INTEGER_MAKER(I2, VT_I2, std::int16_t)
KV_VARIANT_INTEGER_MAKER(UI2, VT_UI2, std::uint16_t)
KV_VARIANT_INTEGER_MAKER(I4, VT_I4, std::int32_t)
KV_VARIANT_INTEGER_MAKER(UI4, VT_UI4, std::uint32_t)
KV_VARIANT_INTEGER_MAKER(Int, VT_INT, std::int32_t)
KV_VARIANT_INTEGER_MAKER(UInt, VT_UINT, std::uint32_t)
KV_VARIANT_INTEGER_MAKER(I8, VT_I8, std::int64_t)
KV_VARIANT_INTEGER_MAKER(UI8, VT_UI8, std::uint64_t)
KV_VARIANT_INTEGER_MAKER(Cy, VT_CY, std::int64_t)
KV_VARIANT_INTEGER_MAKER(Error, VT_ERROR, HRESULT)
#undef KV_VARIANT_INTEGER_MAKER

Variant Variant::Bool(bool v) {
  Variant r;
  r.vt_ = VT_BOOL;
  r.v_.i8 = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
Variant Variant::R4(float v) {
  Variant r;
  r.vt_ = VT_R4;
  r.v_.r4 = v;
  return r;
}
Variant Variant::R8(double v) {
  Variant r;
  r.vt_ = VT_R8;
  r.v_.r8 = v;
  return r;
}
Variant Variant::Date(double v) {
  // A date shares the r8 field with VT_R8; only the type code differs.
  Variant r = R8(v);
  r.vt_ = VT_DATE;
  return r;
}
Variant Variant::Null() {
  Variant r;
  r.vt_ = VT_NULL;
  return r;
}
Variant Variant::String(Bstr text) {
  Variant r;
  r.vt_ = VT_BSTR;
  r.text_ = std::move(text);
  return r;
}
Variant Variant::Dispatch(IDispatch* object) {
  Variant r;
  r.vt_ = VT_DISPATCH;
  r.v_.object = object;
  // Pairs with the Release in Clear; the caller keeps its own reference.
  if (object != nullptr) object->AddRef();
  return r;
}
Variant Variant::Unknown(IUnknown* object) {
  Variant r;
  r.vt_ = VT_UNKNOWN;
  r.v_.object = object;
  if (object != nullptr) object->AddRef();
  return r;
}
Variant Variant::ByRef(VarType base, void* pointer) {
  Variant r;
  // Since a null pointer never becomes a by-reference variant, the readers and Store follow the
  // pointer without testing it.
  if (pointer == nullptr) return r;
  // The mask drops flag bits from the caller's code, so passing VT_I4 with or without VT_BYREF
  // gives the same variant.
  r.vt_ = static_cast<std::uint16_t>((base & VT_TYPEMASK) | VT_BYREF);
  r.v_.pointer = pointer;
  return r;
}

// ---------------------------------------------------------------------------------------
// Readers

#define KV_VARIANT_READER(Name, CType, Test)                                                 \
  CType Variant::Name() const {                                                              \
    const std::uint16_t b = BaseType();                                                      \
    if (!(Test)) return CType{};                                                             \
    return IsByRef() ? *static_cast<const CType*>(v_.pointer) : static_cast<CType>(v_.i8); \
  }
// Each reader tests the base type and converts nothing: AsI4 on a VT_I2 gives 0. By reference it
// reads exactly the width of its C type from the caller's storage; by value it narrows the widened
// i8 back.
KV_VARIANT_READER(AsI1, std::int8_t, b == VT_I1)
KV_VARIANT_READER(AsUI1, std::uint8_t, b == VT_UI1)
KV_VARIANT_READER(AsI2, std::int16_t, b == VT_I2)
KV_VARIANT_READER(AsUI2, std::uint16_t, b == VT_UI2)
KV_VARIANT_READER(AsI4, std::int32_t, b == VT_I4 || b == VT_INT || b == VT_ERROR)
KV_VARIANT_READER(AsUI4, std::uint32_t, b == VT_UI4 || b == VT_UINT)
KV_VARIANT_READER(AsI8, std::int64_t, b == VT_I8)
KV_VARIANT_READER(AsUI8, std::uint64_t, b == VT_UI8)
KV_VARIANT_READER(AsBool, VARIANT_BOOL, b == VT_BOOL)
KV_VARIANT_READER(AsCy, std::int64_t, b == VT_CY)
#undef KV_VARIANT_READER

float Variant::AsR4() const {
  // Floating types stay out of the reader macro because its by-value branch would convert the
  // integer in i8 instead of reading r4 or r8.
  if (BaseType() != VT_R4) return 0;
  return IsByRef() ? *static_cast<const float*>(v_.pointer) : v_.r4;
}
double Variant::AsR8() const {
  if (BaseType() != VT_R8) return 0;
  return IsByRef() ? *static_cast<const double*>(v_.pointer) : v_.r8;
}
double Variant::AsDate() const {
  if (BaseType() != VT_DATE) return 0;
  return IsByRef() ? *static_cast<const double*>(v_.pointer) : v_.r8;
}
Bstr Variant::AsString() const {
  if (BaseType() != VT_BSTR) return {};
  return IsByRef() ? *static_cast<const Bstr*>(v_.pointer) : text_;
}
IDispatch* Variant::AsDispatch() const {
  if (BaseType() != VT_DISPATCH) return nullptr;
  if (IsByRef()) return *static_cast<IDispatch* const*>(v_.pointer);
  // The downcast holds because a by-value VT_DISPATCH gets its pointer from Dispatch(), which
  // accepts only an IDispatch.
  return static_cast<IDispatch*>(v_.object);
}
IUnknown* Variant::AsUnknown() const {
  // Goes through AsDispatch so that a by-reference slot is read as the IDispatch* it is, and
  // converted to IUnknown* afterwards.
  if (BaseType() == VT_DISPATCH) return AsDispatch();
  if (BaseType() != VT_UNKNOWN) return nullptr;
  return IsByRef() ? *static_cast<IUnknown* const*>(v_.pointer) : v_.object;
}

Variant Variant::Dereferenced() const {
  if (!IsByRef()) return *this;
  switch (BaseType()) {
    case VT_VARIANT: {
      const Variant& inner = *static_cast<const Variant*>(v_.pointer);
      // References to references are followed to the end, so the result is by value. The chain
      // must not loop back on itself.
      return inner.IsByRef() ? inner.Dereferenced() : inner;
    }
    case VT_I1: return I1(AsI1());
    case VT_UI1: return UI1(AsUI1());
    case VT_I2: return I2(AsI2());
    case VT_UI2: return UI2(AsUI2());
    case VT_I4: return I4(AsI4());
    // VT_INT and VT_ERROR share AsI4 with VT_I4 but have cases of their own, so that the copy
    // keeps its exact type code.
    case VT_INT: return Int(AsI4());
    case VT_ERROR: return Error(AsI4());
    case VT_UI4: return UI4(AsUI4());
    case VT_UINT: return UInt(AsUI4());
    case VT_I8: return I8(AsI8());
    case VT_UI8: return UI8(AsUI8());
    case VT_R4: return R4(AsR4());
    case VT_R8: return R8(AsR8());
    case VT_DATE: return Date(AsDate());
    case VT_CY: return Cy(AsCy());
    case VT_BOOL: {
      // Built by hand because Bool() would normalize the value: a stored 1 stays 1 here instead of
      // becoming VARIANT_TRUE.
      Variant r;
      r.vt_ = VT_BOOL;
      r.v_.i8 = AsBool();
      return r;
    }
    case VT_BSTR: return String(AsString());
    // The copy holds its own reference, so it stays usable if the caller's slot changes later.
    case VT_DISPATCH: return Dispatch(AsDispatch());
    case VT_UNKNOWN: return Unknown(AsUnknown());
    default: return {};
  }
}

bool Variant::Store(const Variant& value) const {
  if (!IsByRef()) return false;
  // A variant target accepts any type. Dereferencing first gives it a value of its own rather than
  // a pointer into the source's storage.
  if (BaseType() == VT_VARIANT) {
    *static_cast<Variant*>(v_.pointer) = value.Dereferenced();
    return true;
  }
  const Variant d = value.Dereferenced();
  // No coercion takes place: an I2 stored to an I4 reference is refused, and so is a VT_INT,
  // although both of the latter are 32 bits wide.
  if (d.BaseType() != BaseType()) return false;
  void* p = v_.pointer;
  switch (BaseType()) {
    case VT_I1: *static_cast<std::int8_t*>(p) = d.AsI1(); return true;
    case VT_UI1: *static_cast<std::uint8_t*>(p) = d.AsUI1(); return true;
    case VT_I2: *static_cast<std::int16_t*>(p) = d.AsI2(); return true;
    case VT_UI2: *static_cast<std::uint16_t*>(p) = d.AsUI2(); return true;
    case VT_I4: case VT_INT: case VT_ERROR: *static_cast<std::int32_t*>(p) = d.AsI4(); return true;
    case VT_UI4: case VT_UINT: *static_cast<std::uint32_t*>(p) = d.AsUI4(); return true;
    case VT_I8: *static_cast<std::int64_t*>(p) = d.AsI8(); return true;
    case VT_UI8: *static_cast<std::uint64_t*>(p) = d.AsUI8(); return true;
    case VT_R4: *static_cast<float*>(p) = d.AsR4(); return true;
    case VT_R8: *static_cast<double*>(p) = d.AsR8(); return true;
    case VT_DATE: *static_cast<double*>(p) = d.AsDate(); return true;
    case VT_CY: *static_cast<std::int64_t*>(p) = d.AsCy(); return true;
    case VT_BOOL: *static_cast<VARIANT_BOOL*>(p) = d.AsBool(); return true;
    case VT_BSTR: *static_cast<Bstr*>(p) = d.AsString(); return true;
    case VT_DISPATCH: {
      // The slot receives its own reference, as an out argument does.
      IDispatch** slot = static_cast<IDispatch**>(p);
      // The reference held by d ends with this call, so the slot needs one of its own. The slot
      // must hold null or a live object beforehand, because its old content is released.
      IDispatch* object = d.AsDispatch();
      if (object != nullptr) object->AddRef();
      if (*slot != nullptr) (*slot)->Release();
      *slot = object;
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------
// Coercions

HRESULT Variant::ToDouble(double* out) const {
  const Variant d = Dereferenced();
  switch (d.vt_) {
    case VT_EMPTY: *out = 0; return S_OK;
    case VT_R4: *out = d.v_.r4; return S_OK;
    case VT_R8: case VT_DATE: *out = d.v_.r8; return S_OK;
    // Currency is held times 10000: a raw 12345 gives 1.2345.
    case VT_CY: *out = static_cast<double>(d.v_.i8) / 10000.0; return S_OK;
    // True becomes -1, the numeric value of VARIANT_TRUE, not 1.
    case VT_BOOL: *out = d.v_.i8 != 0 ? -1.0 : 0.0; return S_OK;
    // Read unsigned; through i8 a value of 2^63 or more would turn negative.
    case VT_UI8: *out = static_cast<double>(d.v_.ui8); return S_OK;
    case VT_BSTR: return ParseNumber(d.text_.Text(), out) ? S_OK : DISP_E_TYPEMISMATCH;
    default:
      // VT_NULL and VT_ERROR end here as a type mismatch, since neither counts as an integer.
      if (IsInteger(d.vt_)) {
        *out = static_cast<double>(d.v_.i8);
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Variant::ToInt32(std::int32_t* out) const {
  const Variant d = Dereferenced();
  // The unsigned test comes first, because as i8 a huge value could look like a small negative:
  // 2^64 - 1 would pass as -1.
  if (d.vt_ == VT_UI8) {
    if (d.v_.ui8 > 2147483647u) return DISP_E_OVERFLOW;
    *out = static_cast<std::int32_t>(d.v_.ui8);
    return S_OK;
  }
  if (IsInteger(d.vt_)) {
    if (d.v_.i8 < -2147483648LL || d.v_.i8 > 2147483647LL) return DISP_E_OVERFLOW;
    *out = static_cast<std::int32_t>(d.v_.i8);
    return S_OK;
  }
  // The remaining types go through double and are rounded: the text "3.5" gives 4, currency 25000
  // (2.5) gives 2, and true gives -1.
  double v = 0;
  const HRESULT hr = d.ToDouble(&v);
  if (Failed(hr)) return hr;
  return RoundToInt32(v, out);
}

HRESULT Variant::ToBool(bool* out) const {
  const Variant d = Dereferenced();
  if (d.vt_ == VT_BSTR) {
    const std::u16string& t = d.text_.Text();
    // The words match in any letter case but without trimming. Other text must be a number, so "0"
    // is false, "-1" is true and "yes" is a type mismatch.
    if (NamesEqual(t, u"true")) return *out = true, S_OK;
    if (NamesEqual(t, u"false")) return *out = false, S_OK;
  }
  double v = 0;
  const HRESULT hr = d.ToDouble(&v);
  if (Failed(hr)) return hr;
  *out = v != 0;
  return S_OK;
}

HRESULT Variant::ToString(Bstr* out) const {
  const Variant d = Dereferenced();
  // Room for the longest output, 20 characters for a 64-bit integer and a little more for 15
  // digits with sign, point and exponent, so the to_chars results are used without an error check.
  char buffer[64];
  char* end = buffer;
  // Numbers in C notation whatever the process locale is, as %g would write them.
  auto number = [&](double v, int digits) {
    end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits).ptr;
  };
  switch (d.vt_) {
    case VT_EMPTY: *out = Bstr(u""); return S_OK;
    // A null string comes out as empty text, so the caller gets a non-null string.
    case VT_BSTR: *out = d.text_.IsNull() ? Bstr(u"") : d.text_; return S_OK;
    case VT_BOOL: *out = Bstr(d.v_.i8 != 0 ? u"True" : u"False"); return S_OK;
    // Seven digits hide the noise of widening a float: 0.1f is written as "0.1", not as
    // 0.100000001490116.
    case VT_R4: number(static_cast<double>(d.v_.r4), 7); break;
    // A date is written as its plain number, not as calendar text.
    case VT_R8: case VT_DATE: number(d.v_.r8, 15); break;
    case VT_CY: number(static_cast<double>(d.v_.i8) / 10000.0, 15); break;
    case VT_UI8: end = std::to_chars(buffer, buffer + sizeof buffer, d.v_.ui8).ptr; break;
    default:
      if (!IsInteger(d.vt_)) return DISP_E_TYPEMISMATCH;
      end = std::to_chars(buffer, buffer + sizeof buffer, d.v_.i8).ptr;
  }
  *out = Bstr(std::u16string(buffer, end));
  return S_OK;
}

HRESULT Variant::ToDispatch(IDispatch** out) const {
  // Works on the variant itself, not on a Dereferenced() copy: the pointer handed out is borrowed,
  // and stays valid only while the variant or the caller's slot keeps its reference.
  const std::uint16_t b = BaseType();
  if (b == VT_EMPTY || b == VT_NULL) {
    *out = nullptr;
    return S_OK;
  }
  if (b != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  *out = AsDispatch();
  return S_OK;
}

}  // namespace kv::com
