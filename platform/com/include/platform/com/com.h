// Objects with reference counts and interface ids, as automation hosts expect them: result
// codes, interface ids, the IUnknown contract (QueryInterface answers the same pointer for
// an interface and each of its bases, AddRef and Release return the new count), a smart
// pointer, and ComObject, which implements the three for an interface chain.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kv::com {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// A 128-bit interface or class id, written "{7A41C2E0-3B9D-4F62-9E15-2C8D60B4A7F3}".
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  bool operator==(const Guid&) const = default;

  // The text form with braces; a malformed text is a compile-time error in constant
  // expressions and gives the zero id otherwise.
  static constexpr Guid Parse(const char* text) {
    Guid g;
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Positions of the 32 digits in "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
    constexpr int kLength = 38;
    for (int i = 0; i < kLength; ++i)
      if (text[i] == '\0') return Guid{};
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
        text[37] != '}' || text[38] != '\0')
      return Guid{};
    std::uint8_t bytes[16] = {};
    int digit = 0;
    for (int i = 1; i < 37; ++i) {
      if (text[i] == '-') continue;
      const int v = hex(text[i]);
      if (v < 0) return Guid{};
      bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] << 4 | v);
      ++digit;
    }
    g.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    g.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    g.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.data4[static_cast<size_t>(i)] = bytes[8 + i];
    return g;
  }
};
using IID = Guid;
using CLSID = Guid;

class IUnknown {
 public:
  static constexpr IID kIid = Guid::Parse("{00000000-0000-0000-C000-000000000046}");
  // Answers the interface with one reference added; E_NOINTERFACE (and null) when the
  // object has none of that id, E_POINTER for a null out pointer.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// A counted reference to an interface. Constructing from a raw pointer shares it (adds a
// reference); Adopt takes over a reference the caller owns.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const ComPtr& o) const { return p_ == o.p_; }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(p_, nullptr); }
  // For out parameters: drops what is held and gives the slot to fill.
  T** Receive() {
    Reset();
    return &p_;
  }
  // The object's interface U (U::kIid), or null when it has none.
  template <class U>
  ComPtr<U> As() const {
    if (p_ == nullptr) return {};
    void* out = nullptr;
    if (Failed(p_->QueryInterface(U::kIid, &out)) || out == nullptr) return {};
    return ComPtr<U>::Adopt(static_cast<U*>(out));
  }

 private:
  T* p_ = nullptr;
};

// The IUnknown of an object implementing the interface `Primary`, which also answers the
// ids of its bases listed in `Bases` (IUnknown is always answered). The count starts at 1:
// the creator holds the first reference. The object deletes itself at count 0.
template <class Primary, class... Bases>
class ComObject : public Primary {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Primary* self = this;
    if (iid == Primary::kIid)
      *out = self;
    else if (iid == IUnknown::kIid)
      *out = static_cast<IUnknown*>(self);
    else
      ((iid == Bases::kIid ? (void)(*out = static_cast<Bases*>(self)) : (void)0), ...);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::uint32_t Release() override {
    const std::uint32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  std::uint32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

 protected:
  ComObject() = default;
  ~ComObject() override = default;

 private:
  std::atomic<std::uint32_t> count_{1};
};

}  // namespace kv::com
