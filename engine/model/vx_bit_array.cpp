// The set of claimed positive numbers, one bit each.
#include "engine/model/vx_bit_array.h"

#include <algorithm>
#include <bit>

namespace vx {

VxBitArray::VxBitArray(int sizeHint) : words_(static_cast<size_t>(std::max(sizeHint, 1)) / 64 + 1, 0) {}

bool VxBitArray::IsSet(int n) const {
    if (n < 1) return false;
    size_t w = static_cast<size_t>(n) / 64;
    return w < words_.size() && (words_[w] >> (n % 64) & 1u) != 0;
}

void VxBitArray::Release(int n) {
    if (n < 1) return;
    size_t w = static_cast<size_t>(n) / 64;
    if (w < words_.size()) words_[w] &= ~(uint64_t{1} << (n % 64));
}

int VxBitArray::Claim(int n) {
    // Very large requested numbers are not stored (they would need a huge set); they are
    // handed out as asked but only numbers below the cap are remembered.
    constexpr int kCap = 1 << 24;
    if (n < 1 || IsSet(n) || n >= kCap) {
        if (n >= kCap && !IsSet(n)) return n;
        n = 0;
        for (size_t w = 0; w < words_.size(); ++w) {
            uint64_t free = ~words_[w];
            if (w == 0) free &= ~uint64_t{1};  // 0 is never handed out
            if (free != 0) {
                n = static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(free)));
                break;
            }
        }
        if (n == 0) n = static_cast<int>(words_.size() * 64);
    }
    size_t w = static_cast<size_t>(n) / 64;
    if (w >= words_.size()) words_.resize(w + 1, 0);
    words_[w] |= uint64_t{1} << (n % 64);
    return n;
}

}  // namespace vx
