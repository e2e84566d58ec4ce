// Automation values: a type code and a value, by value or by reference (a pointer to the
// caller's storage, as out arguments come). Strings are copied and objects reference-
// counted with the variant. The readers read the value with the width and signedness of
// its base type, through the pointer of a by-reference variant; the To... conversions
// coerce between types as dispatch arguments are coerced.
#pragma once
#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/com.h"

namespace kv::com {

class IDispatch;

enum VarType : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,  // by reference only: a pointer to another variant
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class Variant {
 public:
  Variant() = default;  // VT_EMPTY
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant() { Clear(); }

  static Variant I1(std::int8_t v);
  static Variant UI1(std::uint8_t v);
  static Variant I2(std::int16_t v);
  static Variant UI2(std::uint16_t v);
  static Variant I4(std::int32_t v);
  static Variant UI4(std::uint32_t v);
  static Variant Int(std::int32_t v);
  static Variant UInt(std::uint32_t v);
  static Variant I8(std::int64_t v);
  static Variant UI8(std::uint64_t v);
  static Variant R4(float v);
  static Variant R8(double v);
  static Variant Bool(bool v);  // VARIANT_TRUE or VARIANT_FALSE
  static Variant Cy(std::int64_t raw);  // currency: the value times 10000
  static Variant Date(double v);
  static Variant Error(HRESULT code);
  static Variant Null();
  static Variant String(Bstr text);
  // Adds a reference to the object (null gives a VT_DISPATCH holding null).
  static Variant Dispatch(IDispatch* object);
  static Variant Unknown(IUnknown* object);
  // By reference: `pointer` points at a value of the base type (a Bstr for VT_BSTR, an
  // IDispatch* for VT_DISPATCH, a VARIANT_BOOL for VT_BOOL, a Variant for VT_VARIANT)
  // that outlives the variant. Null pointers give VT_EMPTY.
  static Variant ByRef(VarType base, void* pointer);

  VarType Type() const { return static_cast<VarType>(vt_); }
  VarType BaseType() const { return static_cast<VarType>(vt_ & VT_TYPEMASK); }
  bool IsByRef() const { return (vt_ & VT_BYREF) != 0; }
  bool IsEmpty() const { return vt_ == VT_EMPTY; }
  void Clear();

  // The value of the base type; 0, empty or null when the base type is another.
  std::int8_t AsI1() const;
  std::uint8_t AsUI1() const;
  std::int16_t AsI2() const;
  std::uint16_t AsUI2() const;
  std::int32_t AsI4() const;  // also VT_INT and VT_ERROR
  std::uint32_t AsUI4() const;  // also VT_UINT
  std::int64_t AsI8() const;
  std::uint64_t AsUI8() const;
  float AsR4() const;
  double AsR8() const;
  VARIANT_BOOL AsBool() const;
  std::int64_t AsCy() const;
  double AsDate() const;
  Bstr AsString() const;
  IDispatch* AsDispatch() const;  // no reference added
  IUnknown* AsUnknown() const;    // VT_UNKNOWN or VT_DISPATCH; no reference added
  // The by-value copy of a by-reference variant (of the variant it points to for
  // VT_VARIANT); a copy of itself otherwise.
  Variant Dereferenced() const;
  // For by-reference variants: stores a value of the base type through the pointer (an
  // out argument). False when the variant is not by reference or the types differ.
  bool Store(const Variant& value) const;

  // Coercions of dispatch arguments. DISP_E_TYPEMISMATCH for types that do not convert
  // (and text that is no number), DISP_E_OVERFLOW for numbers out of range. Doubles round
  // to the nearest integer, halves to even; VT_EMPTY reads as 0, false or empty text.
  HRESULT ToInt32(std::int32_t* out) const;
  HRESULT ToDouble(double* out) const;
  HRESULT ToBool(bool* out) const;
  HRESULT ToString(Bstr* out) const;
  // VT_DISPATCH (or an empty or null variant, giving null); the object gets no reference.
  HRESULT ToDispatch(IDispatch** out) const;

 private:
  void CopyFrom(const Variant& o);
  std::uint16_t vt_ = VT_EMPTY;
  union {
    std::int64_t i8;
    std::uint64_t ui8;
    double r8;
    float r4;
    std::int32_t i4;
    IUnknown* object;
    void* pointer;
  } v_{};
  Bstr text_;
};

}  // namespace kv::com
