// VxSparseText: a text that most owners leave empty (a unit's description or hint), held
// as one pointer that is null while the text is empty, so that an empty text costs eight
// bytes and no allocation. Reads give the same std::u16string an ordinary member would.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vx {

class VxSparseText {
public:
    VxSparseText() = default;
    VxSparseText(const VxSparseText& other) { assign(other.view()); }
    VxSparseText& operator=(const VxSparseText& other) {
        if (this != &other) assign(other.view());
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
        if (text.empty()) text_.reset();
        else if (text_) *text_ = std::move(text);
        else text_ = std::make_unique<std::u16string>(std::move(text));
        return *this;
    }

    void assign(std::u16string_view text) {
        if (text.empty()) text_.reset();
        else if (text_) text_->assign(text);
        else text_ = std::make_unique<std::u16string>(text);
    }
    void clear() { text_.reset(); }
    bool empty() const { return text_ == nullptr; }
    const std::u16string& str() const { return text_ ? *text_ : Empty(); }
    std::u16string_view view() const { return text_ ? std::u16string_view(*text_) : std::u16string_view(); }
    operator std::u16string_view() const { return view(); }

private:
    static const std::u16string& Empty() {
        static const std::u16string empty;
        return empty;
    }

    std::unique_ptr<std::u16string> text_;
};

}  // namespace vx
