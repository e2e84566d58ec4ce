// The scale of a meter's dial as plain geometry: the main and minor tick lines and the
// value labels around a dial of the given centre and width, for each dial style. The meter
// page turns them into line and text units of its preview.
//
// Angles run clockwise on the screen from the dial's left (0 degrees the left, 90 the top,
// 180 the right, 270 the bottom); a point at angle a and radius r lies at
// (cx - cos(a) r, cy - sin(a) r).
#pragma once
#include <string>
#include <vector>

namespace kv::pages {

// The dial styles: 0 an arc of 180 degrees, 1 a full circle from the top, 2 a full circle
// from the bottom, 3 an arc of 270 degrees open at the bottom.
inline constexpr int kDialStyles = 4;

struct DialScale {
  int style = 0;
  int mainTicks = 7;   // at least 1
  int parts = 3;       // minor steps per main interval, at least 1
  double minimum = 0, maximum = 100;
  int totalDigits = 3, decimals = 0;
  int fontSize = 10;
  bool counterClockwise = false;
};

// A line from (x, y) over (dx, dy): from the tick's outer point towards the centre.
struct DialTick {
  double x, y, dx, dy;
};

struct DialLabel {
  double left, top, width, height;
  std::string text;
  int align;  // the text unit's alignment code
};

struct DialLayout {
  std::vector<DialTick> main, minor;
  std::vector<DialLabel> labels;  // one per main tick
};

// The label text of a value: "%<total - decimals>.<decimals>f".
std::string DialLabelText(double value, int totalDigits, int decimals);

// The scale around a dial whose centre is (cx, cy) and whose width is `width`: main ticks
// from radius width / 2 + 6, minor ticks from width / 2 + 3. Empty for a style outside
// 0..3 or counts below 1. With one main tick every label shows the minimum.
DialLayout LayOutDial(const DialScale& scale, double cx, double cy, double width);

}  // namespace kv::pages
