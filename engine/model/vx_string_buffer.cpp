// Wide-text output buffer of the document writers.
#include "engine/model/vx_string_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx {

VxStringBuffer::VxStringBuffer(int capacity) : step_(std::max(capacity, 1)) {
    text_.reserve(static_cast<size_t>(step_));
}

void VxStringBuffer::AppendUnits(const char16_t* units, size_t n) {
    lastAppended_ = 0;
    if (error_ != 0) return;
    if (n == 0) return;
    try {
        if (text_.size() + n >= text_.capacity()) {
            size_t capacity = text_.capacity();
            while (capacity <= text_.size() + n) capacity += static_cast<size_t>(step_);
            text_.reserve(capacity);
        }
        text_.append(units, n);
        lastAppended_ = static_cast<int>(n);
    } catch (const std::exception&) {
        error_ = -1;
    }
}

void VxStringBuffer::Append(std::u16string_view text) { AppendUnits(text.data(), text.size()); }

void VxStringBuffer::Append(const char16_t* text) {
    if (text == nullptr) {
        lastAppended_ = 0;
        return;
    }
    Append(std::u16string_view(text));
}

void VxStringBuffer::AppendInt(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    char16_t units[2] = {static_cast<char16_t>(v & 0xFFFF), static_cast<char16_t>(v >> 16)};
    AppendUnits(units, 2);
}

void VxStringBuffer::AppendDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char16_t units[4];
    for (int i = 0; i < 4; ++i) units[i] = static_cast<char16_t>((bits >> (16 * i)) & 0xFFFF);
    AppendUnits(units, 4);
}

void VxStringBuffer::AppendWord(int32_t value) {
    char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(value) & 0xFFFF);
    AppendUnits(&unit, 1);
}

std::u16string VxStringBuffer::Detach() {
    std::u16string out;
    out.swap(text_);
    return out;
}

}  // namespace vx
