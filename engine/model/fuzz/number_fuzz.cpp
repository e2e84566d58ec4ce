// Fuzzes the number reader: whatever the text, ParseNumberPrefix (the plain road where the
// text has its shape) gives the units and the bits the general rules give, and a number
// list reads what the general rules read number by number. Integers read by the plain
// integer road read as the general integer rules read them, and a line's points text
// gives the same points, kinds and code whether its plain tokens are read in one pass or
// every token by the search for its commas. Each input byte is one unit,
// except that a byte from 0xF0 up makes a unit of itself and the next byte, so that
// characters beyond ASCII come too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/vx_number_format.h"
#include "engine/model/vx_points_text.h"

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
    for (size_t from = 0; from <= t.size() && from < 16; ++from) {
        int32_t plain = -7, general = -7;
        if (!vx::number_detail::ReadPlainIntValue(t.substr(from), plain)) {
            if (plain != -7) std::abort();
            continue;
        }
        if (!vx::number_detail::ReadIntByGeneralRules(t.substr(from), general) || plain != general) std::abort();
    }
    std::vector<vx::VxPoint> points, searched;
    std::vector<uint8_t> kinds, searchedKinds;
    const int rc = vx::line_detail::ParsePointsText(t, points, kinds, true);
    if (rc != vx::line_detail::ParsePointsText(t, searched, searchedKinds, false) || kinds != searchedKinds ||
        points.size() != searched.size())
        std::abort();
    for (size_t i = 0; i < points.size(); ++i)
        if (Bits(points[i].x) != Bits(searched[i].x) || Bits(points[i].y) != Bits(searched[i].y)) std::abort();
    return 0;
}
