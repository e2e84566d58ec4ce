// Growable wide-text buffer that both document writers fill: XML text, and the binary
// form in which numbers go in as raw little-endian 16-bit units. Appends that fit the room
// already reserved are inline copies; the buffer grows by at least half of what it holds,
// so a large document is copied a bounded number of times while it is written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vx {

class VxStringBuffer {
public:
    explicit VxStringBuffer(int capacity = 100);

    void Append(std::u16string_view text) { AppendUnits(text.data(), text.size()); }
    void Append(const char16_t* text);
    // The four bytes of a 32-bit integer as two units, low unit first.
    void AppendInt(int32_t value) {
        uint32_t v = static_cast<uint32_t>(value);
        const char16_t units[2] = {static_cast<char16_t>(v & 0xFFFF), static_cast<char16_t>(v >> 16)};
        AppendUnits(units, 2);
    }
    // The eight bytes of a double as four units, low unit first.
    void AppendDouble(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        const char16_t units[4] = {static_cast<char16_t>(bits & 0xFFFF), static_cast<char16_t>((bits >> 16) & 0xFFFF),
                                   static_cast<char16_t>((bits >> 32) & 0xFFFF), static_cast<char16_t>(bits >> 48)};
        AppendUnits(units, 4);
    }
    // The low 16 bits of the value as one unit.
    void AppendWord(int32_t value) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(value) & 0xFFFF);
        AppendUnits(&unit, 1);
    }

    // 0 while every append succeeded; -1 after a failed append (later appends are skipped).
    int Error() const { return error_; }
    int LastAppended() const { return lastAppended_; }
    int Length() const { return static_cast<int>(text_.size()); }
    const std::u16string& Text() const { return text_; }
    // Hands the text over to the caller and leaves the buffer empty.
    std::u16string Detach();
    // Empties the text but for its last n units and keeps the room, so that a writer can
    // hand the text on piece by piece; a failed append stays reported.
    void KeepLast(size_t n) {
        text_.erase(0, text_.size() - std::min(n, text_.size()));
        lastAppended_ = 0;
    }

private:
    void AppendUnits(const char16_t* units, size_t n) {
        // The room is there: a plain copy (append cannot throw within the capacity).
        if (error_ == 0 && n != 0 && text_.capacity() - text_.size() > n) {
            text_.append(units, n);
            lastAppended_ = static_cast<int>(n);
            return;
        }
        AppendGrowing(units, n);
    }
    // Appends that need more room, and those after a failure.
    void AppendGrowing(const char16_t* units, size_t n);

    int error_ = 0;
    int lastAppended_ = 0;
    int step_;
    std::u16string text_;
};

}  // namespace vx
