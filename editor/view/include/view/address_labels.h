// Address labels: the active screen as a picture with the PLC address of every part
// written at the part's top-left corner ("D100/M5" for a bit button writing D100 and
// watching M5), in 10-point "宋体", black on white. The preview window (dialog 672,
// "地址标签 (当前画面名称: %s  按F2退出预览)") holds the picture, the page's size in its
// background colour painted from (0, 0) whatever the canvas's zoom and scroll, and draws
// the labels of the active screen over it when it paints. F2 and Escape toggle it; its
// close box hides it.
#pragma once
#include <string>

#include <QImage>

#include "platform/ui/dialog.h"

class QPainter;

namespace vx {
class VxSheet;
class VxUnit;
}

namespace kv {

class CSmView;

inline constexpr int kDlgAddressLabels = 672;
inline constexpr const char* kAddressLabelsCaption = "地址标签 (当前画面名称: %s  按F2退出预览)";

// The label of a part (UTF-8); false for a kind without one, for the units that are no
// parts (ids 100, 2000, 1000, 3000 to 4999, 0 and below) and for a list shorter than the
// kind's line count.
bool BuildAddressLabel(const vx::VxUnit& unit, std::string* text);
// One label with its top-left corner at (x, y); a null painter draws nothing.
void DrawAddressLabel(QPainter* painter, int x, int y, const std::string& text);
// The labels of every part of the sheet, in unit order (later ones over earlier ones).
void DrawAddressLabels(QPainter& painter, const vx::VxSheet& sheet);

class AddressLabelPreviewDialog : public kv::ui::Dialog {
 public:
  explicit AddressLabelPreviewDialog(CSmView& view);

  // Takes the picture (a null one: the window paints nothing), names the active screen in
  // the caption and fits the window to the picture at the screen's top-left corner.
  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }
  // What the window paints: the picture with the labels of the active screen over it.
  QImage Painted() const;
  // Hidden when shown, shown when hidden.
  void Toggle();

 protected:
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  void OnClose() override;
  void OnCancel() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Paint(QPainter& painter) const;

  CSmView& view_;
  QImage picture_;
};

}  // namespace kv
