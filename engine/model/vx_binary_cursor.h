// VxBinaryCursor: the reading position in the binary document form, where every field is
// a 16-bit tag followed by its payload inside one wide-text buffer. Payloads: word (one
// unit), int32 (two units, low first), double (four units, the eight bytes little-endian),
// text (an int32 count, then that many units without terminator). Every read checks the
// remaining length once for the whole field: a record cut short fails the read instead of
// running past the end. The reads are inline: a record's fields are read one after the
// other in the readers' switches, and a call per field cost more than the read itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vx {

class VxBinaryCursor {
public:
    explicit VxBinaryCursor(std::u16string_view data, size_t position = 0)
        : data_(data), position_(position < data.size() ? position : data.size()) {}

    size_t Position() const { return position_; }
    bool AtEnd() const { return position_ >= data_.size(); }
    // The unit at the cursor without moving; 0 at the end (which ends every run).
    char16_t Peek() const { return AtEnd() ? char16_t(0) : data_[position_]; }
    // Units left after the cursor.
    size_t Remaining() const { return data_.size() - position_; }
    // Moves past n units (at most to the end).
    void Skip(size_t n = 1) { position_ = n < data_.size() - position_ ? position_ + n : data_.size(); }
    // The tag of the next field of a run, moving past it; false (cursor unchanged) at the
    // zero unit that ends the run, or at the end of the data.
    bool NextTag(uint16_t& tag) {
        if (data_.size() == position_ || data_[position_] == 0) return false;
        tag = data_[position_++];
        return true;
    }

    // Each read moves past what it read; false (cursor unchanged) when the data ends first.
    bool ReadWord(uint16_t& value) {
        if (data_.size() == position_) return false;
        value = data_[position_++];
        return true;
    }
    bool ReadInt(int32_t& value) {
        if (data_.size() - position_ < 2) return false;
        value = static_cast<int32_t>(IntAt(position_));
        position_ += 2;
        return true;
    }
    bool ReadDouble(double& value) {
        if (data_.size() - position_ < 4) return false;
        value = DoubleAt(position_);
        position_ += 4;
        return true;
    }
    // n doubles in a row, all or none.
    bool ReadDoubles(double* values, size_t n) {
        if (data_.size() - position_ < 4 * n) return false;
        for (size_t i = 0; i < n; ++i) values[i] = DoubleAt(position_ + 4 * i);
        position_ += 4 * n;
        return true;
    }
    bool ReadText(std::u16string& value) {
        std::u16string_view view;
        if (!ReadText(view)) return false;
        value.assign(view);
        return true;
    }
    // The text as a view into the data the cursor reads (valid while that data lives).
    bool ReadText(std::u16string_view& value) {
        if (data_.size() - position_ < 2) return false;
        int32_t count = static_cast<int32_t>(IntAt(position_));
        if (count < 0 || static_cast<size_t>(count) > data_.size() - position_ - 2) return false;
        value = std::u16string_view(data_.data() + position_ + 2, static_cast<size_t>(count));
        position_ += 2 + static_cast<size_t>(count);
        return true;
    }

private:
    uint32_t IntAt(size_t at) const { return uint32_t(data_[at]) | (uint32_t(data_[at + 1]) << 16); }
    // The four units hold the double's bytes little-endian, low unit first: on a
    // little-endian host that is the double's own memory.
    double DoubleAt(size_t at) const {
        double value;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, data_.data() + at, sizeof value);
        } else {
            uint64_t bits = 0;
            for (size_t i = 0; i < 4; ++i) bits |= uint64_t(data_[at + i]) << (16 * i);
            std::memcpy(&value, &bits, sizeof value);
        }
        return value;
    }

    std::u16string_view data_;
    size_t position_;
};

}  // namespace vx
