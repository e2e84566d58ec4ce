// The font of the status bar's position and size fields (child controls 2000 to 2003):
// 16 pixels high, bold, italic, face "宋体"; where that face is not installed, the first
// installed Chinese face of a short list stands in.
#pragma once
#include <array>

#include <QFont>

class QWidget;

namespace kv {

inline constexpr int kFirstPositionField = 2000;  // 2000 .. 2003: x, y, width, height

QFont PaneFont();
// Sets the font on the four fields and redraws them; a null field is skipped.
void ApplyPaneFont(const std::array<QWidget*, 4>& fields);

}  // namespace kv
