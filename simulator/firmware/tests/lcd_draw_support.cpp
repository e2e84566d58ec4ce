/*
 * Turns the drawn display, read back pixel by pixel, and hand-written lists into ordered point
 * sets that tests can compare directly.
 */
#include "simulator/firmware/tests/lcd_support.h"

#include "simulator/firmware/lcd.h"

std::set<lcd_point> lcd_lit_points() {
  std::set<lcd_point> lit;
  // Column 0 and the last row are left out, so shapes touching them report only their other
  // points.
  for (int x = 1; x < lcd_columns; ++x) {
    for (int y = 0; y < lcd_rows - 1; ++y) {
      if (lcd_get_pixel(uint32_t(x), uint32_t(y)) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

std::set<lcd_point> lcd_points(const std::vector<lcd_point>& points) { return {points.begin(), points.end()}; }
