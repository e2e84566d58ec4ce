// Bounded reads of the binary document form.
#include "engine/model/vx_binary_cursor.h"

#include <cstring>

namespace vx {

bool VxBinaryCursor::ReadWord(uint16_t& value) {
    // The position never passes the end of the data, so this unsigned subtraction cannot wrap.
    if (data_.size() - position_ < 1) return false;
    value = data_[position_++];
    return true;
}

bool VxBinaryCursor::ReadInt(int32_t& value) {
    if (data_.size() - position_ < 2) return false;
    // Low unit first: units 5 and 1 give 5 + 65536 = 65541, and two units of 0xFFFF give -1.
    uint32_t bits = uint32_t(data_[position_]) | (uint32_t(data_[position_ + 1]) << 16);
    value = static_cast<int32_t>(bits);
    position_ += 2;
    return true;
}

bool VxBinaryCursor::ReadDouble(double& value) {
    if (data_.size() - position_ < 4) return false;
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint64_t(data_[position_ + i]) << (16 * i);
    std::memcpy(&value, &bits, sizeof value);
    position_ += 4;
    return true;
}

bool VxBinaryCursor::ReadText(std::u16string& value) {
    size_t start = position_;
    int32_t count = 0;
    if (!ReadInt(count)) return false;
    if (count < 0 || static_cast<size_t>(count) > data_.size() - position_) {
        // ReadInt has already moved past the count, so the cursor goes back to where the field
        // began and a failed read leaves it unchanged.
        position_ = start;
        return false;
    }
    value.assign(data_.substr(position_, static_cast<size_t>(count)));
    position_ += static_cast<size_t>(count);
    return true;
}

}  // namespace vx
