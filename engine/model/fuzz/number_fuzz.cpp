// Fuzzes the number reader: whatever the text, ParseNumberPrefix (the plain road where the
// text has its shape) gives the units and the bits the general rules give, and a number
// list reads what the general rules read number by number. Each input byte is one unit,
// except that a byte from 0xF0 up makes a unit of itself and the next byte, so that
// characters beyond ASCII come too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/model/vx_number_format.h"

namespace {

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] >= 0xF0 && i + 1 < size) {
            text += static_cast<char16_t>(data[i] << 8 | data[i + 1]);
            ++i;
        } else {
            text += static_cast<char16_t>(data[i]);
        }
    }
    const std::u16string_view t(text);
    // Every start among the first units, so that a number meets what stands before it too.
    for (size_t from = 0; from <= t.size() && from < 64; ++from) {
        double read = -7, general = -7;
        const size_t used = vx::ParseNumberPrefix(t.substr(from), read);
        const size_t expected = vx::number_detail::ReadNumberByGeneralRules(t.substr(from), general);
        if (used != expected || Bits(read) != Bits(general)) std::abort();
    }
    double list[4] = {-7, -7, -7, -7};
    const int count = vx::ParseNumberList(t, list, 4);
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        double v = -7;
        const size_t used = pos > t.size() ? 0 : vx::number_detail::ReadNumberByGeneralRules(t.substr(pos), v);
        if (used == 0) {
            if (count != i) std::abort();
            break;
        }
        if (i >= count || Bits(list[i]) != Bits(v)) std::abort();
        pos += used + 1;
    }
    return 0;
}
