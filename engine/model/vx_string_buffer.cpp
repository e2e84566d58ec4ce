// Wide-text output buffer of the document writers.
#include "engine/model/vx_string_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx {

// A step of at least 1 keeps the growth loop in AppendGrowing advancing even when half the
// capacity rounds to 0.
VxStringBuffer::VxStringBuffer(int capacity) : step_(std::max(capacity, 1)) {
    text_.reserve(static_cast<size_t>(step_));
}

void VxStringBuffer::AppendGrowing(const char16_t* units, size_t n) {
    lastAppended_ = 0;
    if (error_ != 0) return;
    if (n == 0) return;
    try {
        if (text_.size() + n >= text_.capacity()) {
            size_t capacity = text_.capacity();
            // Grows by half or more, so repeated appends stay cheap: capacity 100, step_ 16 and
            // 108 units needed give 150.
            size_t step = std::max(static_cast<size_t>(step_), capacity / 2);
            while (capacity <= text_.size() + n) capacity += step;
            text_.reserve(capacity);
        }
        text_.append(units, n);
        lastAppended_ = static_cast<int>(n);
    } catch (const std::exception&) {
        // The error sticks: text_ keeps its earlier content and later calls here append nothing.
        error_ = -1;
    }
}

void VxStringBuffer::Append(const char16_t* text) {
    if (text == nullptr) {
        lastAppended_ = 0;
        return;
    }
    Append(std::u16string_view(text));
}

std::u16string VxStringBuffer::Detach() {
    std::u16string out;
    // Swapping hands over the storage without copying and leaves text_ empty; error_ stays as it
    // was.
    out.swap(text_);
    return out;
}

}  // namespace vx
