// The reading of a line's points text ("x,y,kind x,y,kind ..."), which VxLine::
// ReadPointsText and the point changes use, declared here for the tests and the fuzz
// target that check its two roads agree.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/model/vx_geometry.h"

namespace vx::line_detail {

// The points of a points text, kinds as written. A text with no comma or an odd number of
// commas gives no points; a token without a comma gives -1184 (kErrReadLinePoints).
// Tokens are separated by spaces and line breaks; each is read as
// point -> x "," y ["," kind]
// where x and y are read up to their comma (0 when no number stands there) and kind is
// the low four bits of the leading number after the second comma (0 without one). A token
// whose numbers all have the plain shape is read in one pass with the plain road (plain
// true); any other token, and every token with plain false, by finding its first two
// commas and reading the numbers before and between them.
int ParsePointsText(std::u16string_view text, std::vector<VxPoint>& points, std::vector<uint8_t>& kinds,
                    bool plain = true);

}  // namespace vx::line_detail
