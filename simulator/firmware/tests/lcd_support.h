// Helpers of the drawing tests: the set of landscape points a drawing left in the back
// buffer, read back through the pixel layer's own mapping.
#pragma once
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

using lcd_point = std::pair<int, int>;

// Points (x, y) with 1 <= x <= 479 and 0 <= y <= 318 whose back-buffer cell is not 0
// (x = 0 and y = 319 share cells with their neighbours and are not reported).
std::set<lcd_point> lcd_lit_points();
std::set<lcd_point> lcd_points(const std::vector<lcd_point>& points);
