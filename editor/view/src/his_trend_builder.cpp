// The history trend graph's picture: units laid out from the settings and merged into one
// element.
#include "view/his_trend_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/gbk.h"
#include "engine/api/window.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_path.h"

namespace kv {

namespace {

// AddTimeAxis starts its grid lines at a literal 16, one below this margin; change the two
// together.
constexpr int kTopMargin = 15;
constexpr int kSolid = 1, kDotted = 14;  // the engine's line types of ticks and sub grid lines

// The quotient rounded to the nearest integer (halves up).
int Nearest(double dividend, double divisor) { return int(std::floor(dividend / divisor + 0.5)); }

// Pads one digit only: 5 becomes "05". Callers pass values that are not negative.
std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

// Leaves the canvas, the position and the collected units alone. The show switches count as on
// only when they equal 1, so any other number turns them off.
void HisTrendBuilder::SetDefaults() {
  width_ = 400;
  height_ = 250;
  pens_ = 4;
  penColours_.fill(0);
  penTypes_.fill(0);
  timeScale_ = timeLabels_ = valueScale_ = valueLabels_ = 1;
  gridAtValues_ = gridAtTimes_ = 1;
  timeMain_ = 4, timeSub_ = 2, valueMain_ = 4, valueSub_ = 2;
  timeAxisColour_ = valueAxisColour_ = 0;
  valueGridColour_ = timeGridColour_ = 0x008000;
  timeFont_ = valueFont_ = 12;
  maximum_ = 1000.0, minimum_ = 0.0;
  hours_ = 1, minutes_ = 0, seconds_ = 0;
  backColour_ = 0xC0C0C0, plotColour_ = 0x00FFFF;
  timeFormat_ = 0, decimals_ = 1, position_ = 2;
}

// The position is that of the whole graph on the sheet; the layout works relative to it, and the
// Add methods add left_ and top_ when they create units.
void HisTrendBuilder::SetBounds(int left, int top, int width, int height) {
  left_ = left, top_ = top, width_ = width, height_ = height;
}
void HisTrendBuilder::SetTimeAxisShow(int scale, int labels) { timeScale_ = scale, timeLabels_ = labels; }
void HisTrendBuilder::SetValueAxisShow(int scale, int labels) { valueScale_ = scale, valueLabels_ = labels; }
void HisTrendBuilder::SetGridShow(int atValueTicks, int atTimeTicks) {
  gridAtValues_ = atValueTicks, gridAtTimes_ = atTimeTicks;
}
// The time axis comes first here, but the value grid comes first in SetGridColors and SetGridShow.
// All arguments are integers, so a swap would compile.
void HisTrendBuilder::SetAxisColors(int32_t timeAxis, int32_t valueAxis) {
  timeAxisColour_ = timeAxis, valueAxisColour_ = valueAxis;
}
void HisTrendBuilder::SetGridColors(int32_t valueGrid, int32_t timeGrid) {
  valueGridColour_ = valueGrid, timeGridColour_ = timeGrid;
}
void HisTrendBuilder::SetTimeDivisions(int main, int sub) { timeMain_ = main, timeSub_ = sub; }
void HisTrendBuilder::SetValueDivisions(int main, int sub) { valueMain_ = main, valueSub_ = sub; }
// Sets how many entries the two pen setters below read, so it must be called before them.
void HisTrendBuilder::SetPenCount(int count) { pens_ = std::clamp(count, 1, kMaxPens); }
void HisTrendBuilder::SetPenColors(const int32_t* colours) {
  // Copies pens_ entries, so the caller's array must hold at least that many. A null pointer keeps
  // the colours already set.
  if (colours != nullptr) std::copy(colours, colours + pens_, penColours_.begin());
}
void HisTrendBuilder::SetPenLineTypes(const int32_t* types) {
  if (types != nullptr) std::copy(types, types + pens_, penTypes_.begin());
}
void HisTrendBuilder::SetFontSizes(int timeLabels, int valueLabels) { timeFont_ = timeLabels, valueFont_ = valueLabels; }
void HisTrendBuilder::SetTimeRange(int hours, int minutes, int seconds) {
  hours_ = hours, minutes_ = minutes, seconds_ = seconds;
}
void HisTrendBuilder::SetValueRange(double maximum, double minimum) { maximum_ = maximum, minimum_ = minimum; }

// Turns the show switches and the axis position into margins; the plot area is what remains. The
// Add methods rely on these fields, so Build calls this first. With the defaults (400 by 250, all
// shown, scales on both sides) the margins are 70 left, 70 right and 45 below, and the plot is 260
// by 190.
void HisTrendBuilder::ComputeLayout() {
  const bool vs = valueScale_ == 1, vl = valueLabels_ == 1, ts = timeScale_ == 1, tl = timeLabels_ == 1;
  int a = 15;
  leftMargin_ = 15;
  if (vs) {
    // Position 1 puts the scale on the right only, so the left side keeps the plain margin.
    // Otherwise a scale takes 70 with labels and 20 without.
    leftMargin_ = position_ == 1 ? 15 : vl ? 70 : 20;
    a = vl ? 70 : 20;
    // The right margin holds a scale only in positions 1 and 2.
    if (position_ != 1 && position_ != 2) a = 15;
  }
  rightMargin_ = a;
  if (!ts) {
    bottomMargin_ = 15;
  } else if (tl) {
    // Time labels start 11 below the plot and are 30 high, so they end at 41, inside this margin.
    bottomMargin_ = 45;
    // The first and last time labels reach 32 to the left and 28 to the right of the plot's
    // corners. At least 35 on both sides keeps them within the frame when no value labels have
    // already made the margin wider.
    rightMargin_ = std::max(rightMargin_, 35);
    leftMargin_ = std::max(leftMargin_, 35);
  } else {
    bottomMargin_ = 20;
  }
  plotWidth_ = width_ - leftMargin_ - rightMargin_;
  plotHeight_ = height_ - bottomMargin_ - kTopMargin;
}

// Returns one label more than there are divisions, since both ends of the range are labelled.
std::vector<std::string> HisTrendBuilder::FormatTimeLabels() const {
  std::vector<std::string> labels;
  if (timeMain_ < 1) return labels;
  const int64_t total = int64_t(hours_) * 3600 + int64_t(minutes_) * 60 + seconds_;
  // The step is rounded to whole seconds and then multiplied, so one hour in 4 divisions gives
  // steps of 900 and the labels 00:00, 00:15, 00:30, 00:45 and 01:00. In 7 divisions the step is
  // 514 and the last label stands for 3598 seconds.
  const int64_t step = int64_t(std::floor(double(total) / timeMain_ + 0.5));
  for (int k = 0; k <= timeMain_; ++k) {
    // A negative range shows 00:00 at each mark.
    const int64_t t = std::max<int64_t>(step * k, 0);
    // Hours wrap at 24, so the end of a 24-hour range reads 00:00 again.
    std::string text = TwoDigits(int(t / 3600 % 24)) + ":" + TwoDigits(int(t / 60 % 60));
    if (timeFormat_ == 1) text += ":" + TwoDigits(int(t % 60));
    labels.push_back(text);
  }
  return labels;
}

// Takes coordinates relative to the graph. A height of 0 makes a horizontal line and a width of 0
// a vertical one.
void HisTrendBuilder::AddLineUnit(int x, int y, int w, int h, int32_t colour, int lineType, const std::string& name) {
  vx::VxDocument* doc = canvas_->Document();
  vx::VxUnit* line = vx::VxCreateUnit(*doc, canvas_->ActiveSheet(), u"line", left_ + x, top_ + y, w, h);
  // A unit that could not be created is left out and the rest of the picture goes on.
  if (line == nullptr) return;
  parts::SetPropertyByPath(*line, "LineType", int32_t(int16_t(lineType)));
  parts::SetPropertyByPath(*line, "LineColor", colour);
  if (!name.empty()) line->SetName(gbk::ToUtf16(name));
  // Build selects what is collected here for the merge; a unit not added would stay on the sheet
  // outside the graph.
  units_.push_back(line);
}

void HisTrendBuilder::AddTextUnit(const std::string& text, int x, int y, int w, int h, int fontSize, int align,
                                  const std::string& name) {
  vx::VxDocument* doc = canvas_->Document();
  vx::VxUnit* unit = vx::VxCreateUnit(*doc, canvas_->ActiveSheet(), u"text", left_ + x, top_ + y, w, h);
  if (unit == nullptr) return;
  parts::SetPropertyByPath(*unit, "Text", gbk::ToUtf16(text));
  parts::SetPropertyByPath(*unit, "Pattern", int32_t{0});
  parts::SetPropertyByPath(*unit, "TextAlign", int32_t(align));
  parts::SetPropertyByPath(*unit, "FontName", gbk::ToUtf16(gbk::FromUtf8("宋体")));
  parts::SetPropertyByPath(*unit, "FontSize", int32_t(fontSize));
  parts::SetPropertyByPath(*unit, "Border", int32_t{0});
  if (!name.empty()) unit->SetName(gbk::ToUtf16(name));
  units_.push_back(unit);
}

void HisTrendBuilder::AddFrameRects() {
  vx::VxDocument* doc = canvas_->Document();
  if (vx::VxUnit* frame = vx::VxCreateUnit(*doc, canvas_->ActiveSheet(), u"rect", left_, top_, width_, height_)) {
    parts::SetPropertyByPath(*frame, "BackColor", backColour_);
    parts::SetPropertyByPath(*frame, "LineType", int32_t{0});
    units_.push_back(frame);
  }
  // Null again means only this rectangle is missing; the frame does not depend on it.
  if (vx::VxUnit* plot = vx::VxCreateUnit(*doc, canvas_->ActiveSheet(), u"rect", left_ + leftMargin_,
                                          top_ + kTopMargin, plotWidth_, plotHeight_)) {
    parts::SetPropertyByPath(*plot, "BackColor", plotColour_);
    plot->SetName(u"HisBackRect1");
    units_.push_back(plot);
  }
}

// Draws from the top down: for each division the main mark and then its sub marks, with the
// closing mark at the bottom done separately.
void HisTrendBuilder::AddValueAxis() {
  const int n = valueMain_, s = valueSub_;
  if (n < 1) return;  // no divisions: nothing on this axis
  const bool vs = valueScale_ == 1, vl = vs && valueLabels_ == 1;
  // Position 0 is left, 1 is right and 2 is both. With any other number neither side gets ticks or
  // labels, though grid lines are still drawn.
  const bool leftSide = position_ == 0 || position_ == 2, rightSide = position_ == 1 || position_ == 2;
  // Steps are whole units: a plot 190 high in 4 divisions gives 48 (47.5 rounded up), and two sub
  // divisions give 24. The main marks then lie at 15, 63, 111 and 159.
  const int step = Nearest(plotHeight_, n), sub = s > 0 ? Nearest(step, s) : 0;
  const double valueStep = (maximum_ - minimum_) / n;
  auto label = [&](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals_, 0, 9), v);
    return std::string(text);
  };
  auto ticks = [&](int y, int length) {
    // Left ticks end at the plot's left edge and right ticks start at its right edge, so both
    // point outwards.
    if (leftSide) AddLineUnit(leftMargin_ - length, y, length, 0, valueAxisColour_, kSolid);
    if (rightSide) AddLineUnit(width_ - rightMargin_, y, length, 0, valueAxisColour_, kSolid);
  };
  auto labels = [&](int y, double v, int i) {
    // Labels of the value axis carry XText names; those of the time axis carry YText.
    const std::string name = "XText" + std::to_string(i);
    // The box is 30 high, so y - 15 centres it on the mark.
    if (leftSide) AddTextUnit(label(v), 1, y - 15, 60, 30, valueFont_, 6, name);
    if (rightSide) AddTextUnit(label(v), width_ - rightMargin_ + 10, y - 15, 60, 30, valueFont_, 4, name);
  };
  for (int i = 0; i < n; ++i) {
    const int y = step * i + kTopMargin;
    if (vs) ticks(y, 10);
    if (vl) labels(y, maximum_ - i * valueStep, i);
    // No grid line at i = 0, the plot's top edge. Starting one unit in and ending one short keeps
    // the line off the side edges.
    if (i > 0 && gridAtValues_ == 1) AddLineUnit(leftMargin_ + 1, y, plotWidth_ - 1, 0, valueGridColour_, kSolid);
    // s parts need s - 1 marks, so 0 or 1 draws none and the zero `sub` is never used.
    for (int j = 1; j < s; ++j) {
      const int yy = y + j * sub;
      if (vs) ticks(yy, 5);
      if (gridAtValues_ == 1) AddLineUnit(leftMargin_ + 1, yy, plotWidth_ - 1, 0, valueGridColour_, kDotted);
    }
  }
  // The last mark is placed from the frame, not by steps: 250 - 45 = 205, where four steps of 48
  // would end at 207. Its label is the minimum itself, free of summed rounding.
  const int bottom = height_ - bottomMargin_;
  if (vs) ticks(bottom, 10);
  if (vl) labels(bottom, minimum_, n);
}

void HisTrendBuilder::AddTimeAxis() {
  const int n = timeMain_, s = timeSub_;
  // Past this point `labels` holds n + 1 entries, which makes the index n at the end valid.
  if (n < 1) return;
  const bool ts = timeScale_ == 1, tl = ts && timeLabels_ == 1;
  const std::vector<std::string> labels = FormatTimeLabels();
  const int step = Nearest(plotWidth_, n), sub = s > 0 ? Nearest(step, s) : 0;
  const int y0 = height_ - bottomMargin_;
  for (int m = 0; m < n; ++m) {
    const int x = step * m + leftMargin_;
    if (ts) AddLineUnit(x, y0, 0, 10, timeAxisColour_, kSolid);
    if (tl) AddTextUnit(labels[size_t(m)], x - 32, y0 + 11, 60, 30, timeFont_, 5, "YText" + std::to_string(m));
    if (m > 0 && gridAtTimes_ == 1) AddLineUnit(x, 16, 0, plotHeight_ - 1, timeGridColour_, kSolid);
    for (int j = 1; j < s; ++j) {
      const int xx = x + j * sub;
      if (ts) AddLineUnit(xx, y0, 0, 5, timeAxisColour_, kSolid);
      if (gridAtTimes_ == 1) AddLineUnit(xx, 16, 0, plotHeight_ - 1, timeGridColour_, kDotted);
    }
  }
  // As on the value axis, the last mark sits on the plot's edge whatever the rounding of the step.
  const int x = width_ - rightMargin_;
  if (ts) AddLineUnit(x, y0, 0, 10, timeAxisColour_, kSolid);
  if (tl) AddTextUnit(labels[size_t(n)], x - 32, y0 + 11, 60, 30, timeFont_, 5, "YText" + std::to_string(n));
}

// Draws each pen as a zigzag of five points across the plot, a sample shape that does not come
// from any data.
void HisTrendBuilder::AddPens() {
  const int xStep = Nearest(plotWidth_, 4), yStep = Nearest(plotHeight_, 8);
  vx::VxDocument* doc = canvas_->Document();
  for (int p = 0; p < pens_; ++p) {
    // Skips the factor 4: four eighths of the height is the middle, where high and low points
    // would meet and the zigzag would be flat. So pen index 3 uses 3 and index 4 uses 5.
    const int a = (p <= 3 ? p : p + 1) * yStep;
    vx::VxUnit* unit = vx::VxCreateUnit(*doc, canvas_->ActiveSheet(), u"line", left_, top_, 0, 0);
    auto* line = dynamic_cast<vx::VxLine*>(unit);
    if (line == nullptr) continue;
    std::vector<vx::VxPoint> points;
    std::vector<uint8_t> kinds;
    for (int k = 0; k <= 4; ++k) {
      // Even points lie `a` above the plot's bottom, odd ones `a` below its top. For index 1 in a
      // plot 190 high, `a` is 24 and y alternates between 181 and 39.
      const int y = k % 2 == 0 ? plotHeight_ - a + kTopMargin : a + kTopMargin;
      // These points are positions on the sheet, so left_ and top_ are added here; the unit was
      // created with no size.
      points.push_back({double(left_ + leftMargin_ + k * xStep), double(top_ + y)});
      kinds.push_back(k == 0 ? vx::kPointMoveTo : vx::kPointLineTo);
    }
    line->AssignPoints(std::move(points), std::move(kinds));
    line->SetName(gbk::ToUtf16("Line_" + std::to_string(p + 1)));
    parts::SetPropertyByPath(*line, "LineColor", penColours_[size_t(p)]);
    parts::SetPropertyByPath(*line, "LineType", int32_t(int16_t(penTypes_[size_t(p)])));
    units_.push_back(line);
  }
}

// Returns the merged element, or null when there is no canvas, document or sheet, or when the
// merge fails. The first three are tested before anything on the sheet changes.
vx::VxUnit* HisTrendBuilder::Build(bool newPart) {
  if (canvas_ == nullptr || canvas_->Document() == nullptr) return nullptr;
  vx::VxSheet* sheet = canvas_->ActiveSheet();
  if (sheet == nullptr) return nullptr;
  // For a rebuild the old graph must still be the selection, because whatever is selected gets
  // deleted. Clearing the selection first would leave the old graph in place.
  if (!newPart) canvas_->DeleteSelection();
  sheet->ClearSelection();
  units_.clear();
  ComputeLayout();
  AddFrameRects();
  AddValueAxis();
  AddTimeAxis();
  AddPens();
  // The merge is given only the document and the sheet, so the selection tells it which units
  // belong together. That is why the selection was emptied above.
  for (vx::VxUnit* unit : units_) sheet->Select(unit);
  units_.clear();
  vx::VxUnit* element = vx::VxMergeElement(*canvas_->Document(), sheet);
  if (element == nullptr) return nullptr;
  element->put_Id(80);
  // Named by the graphs already on the screen; a number some graph still holds moves on.
  int taken = 0;
  for (int i = 0; i < sheet->UnitCount(); ++i) {
    std::u16string name = sheet->UnitAt(i)->Name();
    // Folds only a to z, so names match whatever the case of their Latin letters.
    std::transform(name.begin(), name.end(), name.begin(), [](char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; });
    if (sheet->UnitAt(i) != element && name.find(u"HISTREND") != std::u16string::npos) ++taken;
  }
  // With two other graphs on the sheet the first try is HisTrend0002, then HisTrend0003 if that is
  // refused. If every try is refused, the element is still returned under the name it has.
  for (int number = taken; number < taken + 10000; ++number) {
    char text[24];
    std::snprintf(text, sizeof text, "HisTrend%04d", number);
    if (element->SetName(gbk::ToUtf16(text))) break;  // renamed
  }
  return element;
}

}  // namespace kv
