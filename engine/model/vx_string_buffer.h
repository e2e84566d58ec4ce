// Growable wide-text buffer that both document writers fill: XML text, and the binary
// form in which numbers go in as raw little-endian 16-bit units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

class VxStringBuffer {
public:
    explicit VxStringBuffer(int capacity = 100);

    void Append(std::u16string_view text);
    void Append(const char16_t* text);
    // The four bytes of a 32-bit integer as two units, low unit first.
    void AppendInt(int32_t value);
    // The eight bytes of a double as four units, low unit first.
    void AppendDouble(double value);
    // The low 16 bits of the value as one unit.
    void AppendWord(int32_t value);

    // 0 while every append succeeded; -1 after a failed append (later appends are skipped).
    int Error() const { return error_; }
    int LastAppended() const { return lastAppended_; }
    int Length() const { return static_cast<int>(text_.size()); }
    const std::u16string& Text() const { return text_; }
    // Hands the text over to the caller and leaves the buffer empty.
    std::u16string Detach();

private:
    void AppendUnits(const char16_t* units, size_t n);

    int error_ = 0;
    int lastAppended_ = 0;
    int step_;
    std::u16string text_;
};

}  // namespace vx
