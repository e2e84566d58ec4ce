// VxBinaryCursor: the reading position in the binary document form, where every field is
// a 16-bit tag followed by its payload inside one wide-text buffer. Payloads: word (one
// unit), int32 (two units, low first), double (four units, the eight bytes little-endian),
// text (an int32 count, then that many units without terminator). Every read checks the
// remaining length: a record cut short fails the read instead of running past the end.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Moves past n units (at most to the end).
    void Skip(size_t n = 1) { position_ = n < data_.size() - position_ ? position_ + n : data_.size(); }

    // Each read moves past what it read; false (cursor unchanged) when the data ends first.
    bool ReadWord(uint16_t& value);
    bool ReadInt(int32_t& value);
    bool ReadDouble(double& value);
    bool ReadText(std::u16string& value);

private:
    std::u16string_view data_;
    size_t position_;
};

}  // namespace vx
