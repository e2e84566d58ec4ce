// The editor's picture of a history trend graph (kind 80): a frame, the plot area, the
// value and time axes with their ticks, grid lines and labels, and one sample zigzag per
// pen, drawn as engine units on the active screen and merged into one element, the part.
// The panel draws the real trend from the part's lines; this is what the screen shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class VxControl;
class VxUnit;
}  // namespace vx

namespace kv {

class HisTrendBuilder {
 public:
  static constexpr int kMaxPens = 8;

  HisTrendBuilder() { SetDefaults(); }
  void SetDefaults();

  void SetCanvas(vx::VxControl* canvas) { canvas_ = canvas; }
  void SetBounds(int left, int top, int width, int height);
  void SetTimeAxisShow(int scale, int labels);
  void SetValueAxisShow(int scale, int labels);
  void SetGridShow(int atValueTicks, int atTimeTicks);
  void SetAxisColors(int32_t timeAxis, int32_t valueAxis);
  void SetGridColors(int32_t valueGrid, int32_t timeGrid);
  void SetBackColor(int32_t colour) { backColour_ = colour; }
  void SetPlotBackColor(int32_t colour) { plotColour_ = colour; }
  void SetTimeDivisions(int main, int sub);
  void SetValueDivisions(int main, int sub);
  void SetValueDecimals(int decimals) { decimals_ = decimals; }
  void SetValueAxisPosition(int position) { position_ = position; }
  // Kept within 1 to 8: the builder holds eight pens.
  void SetPenCount(int count);
  // Pen-count entries of each array are copied.
  void SetPenColors(const int32_t* colours);
  void SetPenLineTypes(const int32_t* types);
  void SetFontSizes(int timeLabels, int valueLabels);
  void SetTimeRange(int hours, int minutes, int seconds);
  void SetValueRange(double maximum, double minimum);
  void SetTimeFormat(int format) { timeFormat_ = format; }

  // The graph on the active screen as one new element (kind 80, "HisTrend" and four
  // digits), selected. With `newPart` false the selection, the old part, is deleted first.
  // Null when there is no canvas or screen.
  vx::VxUnit* Build(bool newPart);

  // The layout and texts Build uses, for the callers that check them.
  void ComputeLayout();
  int LeftMargin() const { return leftMargin_; }
  int RightMargin() const { return rightMargin_; }
  int BottomMargin() const { return bottomMargin_; }
  std::vector<std::string> FormatTimeLabels() const;

 private:
  void AddFrameRects();
  void AddValueAxis();
  void AddTimeAxis();
  void AddPens();
  void AddLineUnit(int x, int y, int w, int h, int32_t colour, int lineType, const std::string& name = {});
  void AddTextUnit(const std::string& text, int x, int y, int w, int h, int fontSize, int align, const std::string& name);

  vx::VxControl* canvas_ = nullptr;
  std::vector<vx::VxUnit*> units_;  // the graph's units while it is built
  int left_ = 0, top_ = 0, width_ = 400, height_ = 250;
  int pens_ = 4;
  std::array<int32_t, kMaxPens> penColours_{}, penTypes_{};
  int timeScale_ = 1, timeLabels_ = 1, valueScale_ = 1, valueLabels_ = 1;
  int gridAtValues_ = 1, gridAtTimes_ = 1;
  int timeMain_ = 4, timeSub_ = 2, valueMain_ = 4, valueSub_ = 2;
  int32_t timeAxisColour_ = 0, valueAxisColour_ = 0, valueGridColour_ = 0x008000, timeGridColour_ = 0x008000;
  int timeFont_ = 12, valueFont_ = 12;
  double maximum_ = 1000.0, minimum_ = 0.0;
  int hours_ = 1, minutes_ = 0, seconds_ = 0;
  int32_t backColour_ = 0xC0C0C0, plotColour_ = 0x00FFFF;
  int timeFormat_ = 0, decimals_ = 1, position_ = 2;
  int leftMargin_ = 0, bottomMargin_ = 0, rightMargin_ = 0, plotWidth_ = 0, plotHeight_ = 0;
};

}  // namespace kv
