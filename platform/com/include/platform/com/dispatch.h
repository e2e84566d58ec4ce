// Late-bound calls: IDispatch answers a member's id for its name and invokes a member by
// id. There is no type library: an object declares its members once in a DispatchTable
// (id, name, kind, argument count, handlers) and DispatchObject answers from it.
//
// Arguments are passed in call order (the first argument first); a property put brings
// the new value as the last argument. Names are matched ignoring the case of ASCII letters.
// A failed argument coercion reports its index (in call order) through argError.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/variant.h"

namespace kv::com {

// Kinds of a call, combined with '|' (a host may ask for a method or a getter at once).
namespace dispatch {
inline constexpr std::uint16_t kMethod = 1;
inline constexpr std::uint16_t kPropertyGet = 2;
inline constexpr std::uint16_t kPropertyPut = 4;
inline constexpr std::uint16_t kPropertyPutRef = 8;
}  // namespace dispatch

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;

class IDispatch : public IUnknown {
 public:
  static constexpr IID kIid = Guid::Parse("{00020400-0000-0000-C000-000000000046}");
  // The id of the member called `name`; DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN) when
  // there is none.
  virtual HRESULT GetIDOfName(std::u16string_view name, DISPID* id) = 0;
  // Calls member `id` as `kinds` says. DISP_E_MEMBERNOTFOUND for an unknown id or a kind
  // the member does not have, DISP_E_BADPARAMCOUNT for a wrong number of arguments, the
  // member's own result otherwise. `result` may be null when the caller wants none.
  virtual HRESULT Invoke(DISPID id, std::uint16_t kinds, std::span<Variant> args, Variant* result,
                         unsigned* argError) = 0;
};

// The arguments of one call as a member handler reads them, coerced to the types it wants.
class DispatchArgs {
 public:
  DispatchArgs(std::span<Variant> args, unsigned* argError) : args_(args), argError_(argError) {}

  size_t Count() const { return args_.size(); }
  const Variant& Raw(size_t i) const { return args_[i]; }
  // The new value of a property put.
  const Variant& Value() const { return args_.back(); }
  size_t ValueIndex() const { return args_.size() - 1; }

  HRESULT Int32(size_t i, std::int32_t* out) const { return Note(i, args_[i].ToInt32(out)); }
  HRESULT Double(size_t i, double* out) const { return Note(i, args_[i].ToDouble(out)); }
  HRESULT Bool(size_t i, bool* out) const { return Note(i, args_[i].ToBool(out)); }
  HRESULT String(size_t i, Bstr* out) const { return Note(i, args_[i].ToString(out)); }
  HRESULT Object(size_t i, IDispatch** out) const { return Note(i, args_[i].ToDispatch(out)); }
  // An out argument (by reference): stores the value; DISP_E_TYPEMISMATCH when the
  // argument is not a reference of that type.
  HRESULT Out(size_t i, const Variant& value) const {
    return Note(i, args_[i].Store(value) ? S_OK : DISP_E_TYPEMISMATCH);
  }

 private:
  HRESULT Note(size_t i, HRESULT hr) const {
    if (Failed(hr) && argError_ != nullptr) *argError_ = static_cast<unsigned>(i);
    return hr;
  }
  std::span<Variant> args_;
  unsigned* argError_;
};

// The members of a class of objects `T`, declared once.
template <class T>
class DispatchTable {
 public:
  // A handler: the object, its arguments, the result to fill (never null here).
  using Handler = std::function<HRESULT(T& self, const DispatchArgs& args, Variant* result)>;

  struct Member {
    DISPID id = DISPID_UNKNOWN;
    std::u16string name;
    int argCount = 0;  // arguments before a put's value (the index of an indexed property)
    Handler method;
    Handler get;
    Handler put;
  };

  DispatchTable& Method(DISPID id, std::u16string name, int argCount, Handler handler) {
    Member& m = Add(id, std::move(name), argCount);
    m.method = std::move(handler);
    return *this;
  }
  // A property; an empty put makes it read-only. argCount counts index arguments.
  DispatchTable& Property(DISPID id, std::u16string name, Handler get, Handler put = {}, int argCount = 0) {
    Member& m = Add(id, std::move(name), argCount);
    m.get = std::move(get);
    m.put = std::move(put);
    return *this;
  }

  const Member* Find(DISPID id) const {
    for (const Member& m : members_)
      if (m.id == id) return &m;
    return nullptr;
  }
  const Member* FindName(std::u16string_view name) const {
    for (const Member& m : members_)
      if (NamesEqual(m.name, name)) return &m;
    return nullptr;
  }
  const std::vector<Member>& Members() const { return members_; }

  HRESULT IdOfName(std::u16string_view name, DISPID* id) const {
    if (id == nullptr) return E_POINTER;
    const Member* m = FindName(name);
    *id = m ? m->id : DISPID_UNKNOWN;
    return m ? S_OK : DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(T& self, DISPID id, std::uint16_t kinds, std::span<Variant> args, Variant* result,
                 unsigned* argError) const {
    const Member* m = Find(id);
    if (m == nullptr) return DISP_E_MEMBERNOTFOUND;
    Variant ignored;
    Variant* out = result ? result : &ignored;
    const DispatchArgs a(args, argError);
    const bool put = (kinds & (dispatch::kPropertyPut | dispatch::kPropertyPutRef)) != 0;
    if (put) {
      if (!m->put) return DISP_E_MEMBERNOTFOUND;
      if (args.size() != static_cast<size_t>(m->argCount) + 1) return DISP_E_BADPARAMCOUNT;
      return m->put(self, a, out);
    }
    const Handler* call = nullptr;
    if ((kinds & dispatch::kMethod) && m->method)
      call = &m->method;
    else if ((kinds & dispatch::kPropertyGet) && m->get)
      call = &m->get;
    if (call == nullptr) return DISP_E_MEMBERNOTFOUND;
    if (args.size() != static_cast<size_t>(m->argCount)) return DISP_E_BADPARAMCOUNT;
    out->Clear();
    return (*call)(self, a, out);
  }

 private:
  Member& Add(DISPID id, std::u16string name, int argCount) {
    for (Member& m : members_)
      if (m.id == id) {
        m.argCount = argCount;
        return m;  // a get and a put declared apart share their row
      }
    members_.push_back(Member{id, std::move(name), argCount, {}, {}, {}});
    return members_.back();
  }
  std::vector<Member> members_;
};

// An object whose IDispatch answers from `Self::Table()` (a static DispatchTable<Self>).
// `Primary` is its interface (IDispatch or one derived from it), `Bases` the interfaces
// between, which QueryInterface also answers.
template <class Self, class Primary, class... Bases>
class DispatchObject : public ComObject<Primary, Bases..., IDispatch> {
 public:
  HRESULT GetIDOfName(std::u16string_view name, DISPID* id) override { return Self::Table().IdOfName(name, id); }
  HRESULT Invoke(DISPID id, std::uint16_t kinds, std::span<Variant> args, Variant* result,
                 unsigned* argError) override {
    return Self::Table().Invoke(static_cast<Self&>(*this), id, kinds, args, result, argError);
  }
};

// Calls for hosts: by id, or by name (looked up first).
HRESULT CallMethod(IDispatch* object, DISPID id, std::vector<Variant> args = {}, Variant* result = nullptr);
HRESULT GetProperty(IDispatch* object, DISPID id, Variant* result, std::vector<Variant> index = {});
HRESULT PutProperty(IDispatch* object, DISPID id, Variant value, std::vector<Variant> index = {});
HRESULT InvokeByName(IDispatch* object, std::u16string_view name, std::uint16_t kinds, std::vector<Variant> args,
                     Variant* result);

}  // namespace kv::com
