// VxSparseText: a text that most owners leave empty (a unit's description or hint) or that
// many owners share (a unit's type name), held as one pointer: null while the text is
// empty, so that an empty text costs eight bytes and no allocation, or pointing at a
// constant that outlives every holder (share), so that a common text costs no copy either.
// Reads give the same std::u16string an ordinary member would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vx {

class VxSparseText {
public:
    VxSparseText() = default;
    ~VxSparseText() { clear(); }
    VxSparseText(const VxSparseText& other) { *this = other; }
    VxSparseText& operator=(const VxSparseText& other) {
        if (this == &other) return *this;
        if (other.shared()) share(*other.held());
        else assign(other.view());
        return *this;
    }
    VxSparseText& operator=(std::u16string_view text) {
        assign(text);
        return *this;
    }
    VxSparseText& operator=(const char16_t* text) {
        assign(std::u16string_view(text));
        return *this;
    }
    VxSparseText& operator=(std::u16string&& text) {
        if (text.empty()) clear();
        else if (owned()) *held() = std::move(text);
        else bits_ = reinterpret_cast<uintptr_t>(new std::u16string(std::move(text)));
        return *this;
    }

    void assign(std::u16string_view text) {
        if (text.empty()) clear();
        else if (owned()) held()->assign(text);
        else bits_ = reinterpret_cast<uintptr_t>(new std::u16string(text));
    }
    // Refers to the constant instead of holding a copy; the constant must outlive this
    // holder (a function-local static, for one). An empty constant empties the text.
    void share(const std::u16string& constant) {
        clear();
        if (!constant.empty()) bits_ = reinterpret_cast<uintptr_t>(&constant) | kShared;
    }
    void clear() {
        if (owned()) delete held();
        bits_ = 0;
    }
    bool empty() const { return bits_ == 0; }
    const std::u16string& str() const { return bits_ != 0 ? *held() : Empty(); }
    std::u16string_view view() const { return bits_ != 0 ? std::u16string_view(*held()) : std::u16string_view(); }
    operator std::u16string_view() const { return view(); }

private:
    // A string is aligned to its pointer, so the lowest bit of its address is free to mark
    // a shared constant.
    static constexpr uintptr_t kShared = 1;
    static_assert(alignof(std::u16string) > 1);

    static const std::u16string& Empty() {
        static const std::u16string empty;
        return empty;
    }
    bool shared() const { return (bits_ & kShared) != 0; }
    bool owned() const { return bits_ != 0 && !shared(); }
    std::u16string* held() const { return reinterpret_cast<std::u16string*>(bits_ & ~kShared); }

    uintptr_t bits_ = 0;
};

}  // namespace vx
