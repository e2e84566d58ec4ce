// The host-side calls of late-bound members.
#include "platform/com/dispatch.h"

namespace kv::com {

// Forwards host calls to the object's own Invoke, after a name lookup where the caller has no id.
// A null object gives E_POINTER. The argError pointer passed on is null, so a failed coercion
// shows only in the HRESULT.
HRESULT CallMethod(IDispatch* object, DISPID id, std::vector<Variant> args, Variant* result) {
  if (object == nullptr) return E_POINTER;
  return object->Invoke(id, dispatch::kMethod, args, result, nullptr);
}

HRESULT GetProperty(IDispatch* object, DISPID id, Variant* result, std::vector<Variant> index) {
  if (object == nullptr) return E_POINTER;
  return object->Invoke(id, dispatch::kPropertyGet, index, result, nullptr);
}

HRESULT PutProperty(IDispatch* object, DISPID id, Variant value, std::vector<Variant> index) {
  if (object == nullptr) return E_POINTER;
  // The value goes after the index arguments: one index makes two arguments, the argCount + 1 that
  // DispatchTable expects.
  index.push_back(std::move(value));
  return object->Invoke(id, dispatch::kPropertyPut, index, nullptr, nullptr);
}

HRESULT InvokeByName(IDispatch* object, std::u16string_view name, std::uint16_t kinds, std::vector<Variant> args,
                     Variant* result) {
  if (object == nullptr) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object->GetIDOfName(name, &id);
  if (Failed(hr)) return hr;
  return object->Invoke(id, kinds, args, result, nullptr);
}

}  // namespace kv::com
