// The scale of a meter's dial: ticks and labels by angle.
#include "pages/meters/meter_dial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::pages {

namespace {

constexpr double kDialPi = 3.14159265358979323846;

// Angles are in degrees: 0 is the left of the dial, 90 the top, 180 the right and 270 the bottom,
// because LayOutDial subtracts the cosine and sine from the centre.
struct Sweep {
  double span, first, last;
};
// Indexed by style. Angles run past 360 so that they keep rising along the sweep: the last entry
// goes from 315, lower left, over the top to 585, which is 225 or lower right.
constexpr Sweep kSweeps[kDialStyles] = {{180, 0, 180}, {360, 90, 450}, {360, 270, 630}, {270, 315, 585}};

bool IsFullCircle(int style) { return style == 1 || style == 2; }

// The label box's corner and alignment from the tick's outer point (x0, y0).
void PlaceLabel(double a, double x0, double y0, double w, double h, DialLabel* label) {
  const double r = a * kDialPi / 180;
  const double s = std::sin(r), c = std::cos(r);
  // One turn is taken off to find the quadrant, so 585 becomes 225.
  const int q = int(a >= 360 ? a - 360 : a);
  if (q <= 90) {
    // The box slides along the tick's end without a jump between quadrants. At 0 it lies wholly
    // left of the point and centred in height; at 90 it is centred above it.
    label->left = x0 - w + s * w / 2;
    label->top = y0 - h / 2 - s * h / 2;
    label->align = q == 0 ? 6 : 5;
  } else if (q <= 180) {
    label->left = x0 - w / 2 - c * w / 2;
    label->top = y0 - h - c * h / 2;
    label->align = q < 135 ? 5 : 4;
  } else if (q <= 270) {
    label->left = x0 - w / 2 - c * w / 2;
    label->top = y0 - h / 2 - s * h / 2;
    label->align = q > 225 ? 5 : 4;
  } else {
    label->left = x0 - w / 2 - c * w / 2;
    label->top = y0 - c * h / 2;
    label->align = q < 315 ? 5 : 6;
  }
}

}  // namespace

std::string DialLabelText(double value, int totalDigits, int decimals) {
  const int places = std::clamp(decimals, 0, 10);
  const int width = std::clamp(totalDigits - places, 0, 20);
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, places, value);
  return text;
}

DialLayout LayOutDial(const DialScale& scale, double cx, double cy, double width) {
  DialLayout layout;
  if (scale.style < 0 || scale.style >= kDialStyles || scale.mainTicks < 1 || scale.parts < 1) return layout;
  const Sweep& sweep = kSweeps[scale.style];
  const int n = scale.mainTicks, m = scale.parts;
  // The n ticks enclose n - 1 gaps: 0 to 100 with 6 ticks gives steps of 20, and 36 degrees on the
  // half dial.
  const double valueStep = n > 1 ? (scale.maximum - scale.minimum) / (n - 1) : 0;
  const double mainStep = n > 1 ? sweep.span / (n - 1) : 0;
  const double minorStep = mainStep / m;
  const double cw = scale.fontSize / 1.6, h = scale.fontSize / 0.8;
  const std::string sample = DialLabelText(scale.maximum, scale.totalDigits, scale.decimals);
  // All labels share the box width of the maximum's text. At font size 8 a character counts 5, so
  // "100" without decimals is 15 wide.
  const double w = double(sample.size() + (scale.decimals != 0 ? 1 : 0)) * cw;
  // Ticks start at the centre, so main ones show 6 units beyond the dial's half width and minor
  // ones 3.
  const double r1 = width / 2 + 6, r2 = width / 2 + 3;
  // The end of a full circle falls on its start: its last main tick is left out.
  const double end = IsFullCircle(scale.style) ? sweep.last - 0.1 : sweep.last + 0.1;
  for (int i = 0; i < n; ++i) {
    const double a = sweep.first + i * mainStep;
    if (a > end || (i > 0 && mainStep == 0)) break;
    const double r = a * kDialPi / 180;
    const double dx = std::cos(r) * r1, dy = std::sin(r) * r1;
    const double x0 = cx - dx, y0 = cy - dy;
    layout.main.push_back({x0, y0, dx, dy});
    double value = scale.minimum + i * valueStep;
    if (scale.counterClockwise) {
      // Counterclockwise keeps the angles and reverses the values. On a full circle the first tick
      // stands for both ends and shows the minimum, so 0 to 100 with 6 ticks reads 0, 80, 60, 40,
      // 20.
      value = scale.maximum - i * valueStep;
      if (i == 0) value = IsFullCircle(scale.style) ? scale.minimum : scale.maximum;
    }
    DialLabel label{0, 0, w, h, DialLabelText(value, scale.totalDigits, scale.decimals), 5};
    PlaceLabel(a, x0, y0, w, h, &label);
    layout.labels.push_back(std::move(label));
  }
  if (n > 1)
    for (int j = 0; j <= (n - 1) * m; ++j) {
      // Multiples of m are the main ticks. With one part per gap every j is skipped and no minor
      // tick appears.
      if (j % m == 0) continue;
      const double r = (sweep.first + j * minorStep) * kDialPi / 180;
      const double dx = std::cos(r) * r2, dy = std::sin(r) * r2;
      layout.minor.push_back({cx - dx, cy - dy, dx, dy});
    }
  return layout;
}

}  // namespace kv::pages
