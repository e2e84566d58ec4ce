// A growable set of positive numbers, used to hand out unique numbers (unit names,
// new cell names, timer ids).
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class VxBitArray {
public:
    explicit VxBitArray(int sizeHint = 32);
    // Marks n and returns it when n >= 1 and n is free; otherwise marks and returns the
    // smallest free number >= 1.
    int Claim(int n);
    bool IsSet(int n) const;
    void Release(int n);

private:
    std::vector<uint64_t> words_;
};

}  // namespace vx
