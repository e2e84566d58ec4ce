// MakeGalleryDialog (dialog 207 "[QVHMI] 生成图库"): makes one gallery entry of the editor's
// active screen, "整个画面作为图库" (every unit but the border and record units, Id 100) or
// "选择区域作为图库" (the units selected when the wizard opened, at most 500), merged into one
// element named "AA" at 50, 50 and left on the engine's clipboard; the preview shows it 60 x
// 60. "下一步" opens the gallery manager, which stores it; it is disabled while the preview
// holds no entry. Opening already makes the whole screen the entry and leaves nothing
// selected on the canvas. "从文件导入图片" runs the picture import, whose OK leaves the
// picture on the clipboard; the entry is made of it. A cancelled import keeps the radio
// checked and the preview empty.
#pragma once
#include <functional>
#include <vector>

#include "engine/api/window.h"
#include "platform/ui/dialog.h"

namespace kv {

// The picture import the wizard runs: true when it left a picture unit on the engine's
// clipboard. Until one is set, the import answers as cancelled.
using PictureImport = std::function<bool(QWidget* parent)>;
void SetPictureImport(PictureImport import);

class MakeGalleryDialog : public ui::Dialog {
 public:
  static constexpr int kId = 207;
  static constexpr int kIdPreview = 1002;
  static constexpr int kIdWholeScreen = 1017;
  static constexpr int kIdSelectedArea = 1018;
  static constexpr int kIdImportPicture = 1019;
  static constexpr int kMaxCaptured = 500;

  // `canvas`: the editor canvas, whose active sheet is the screen.
  MakeGalleryDialog(vx::VxControl& canvas, QWidget* parent = nullptr);
  ~MakeGalleryDialog() override;

  vx::VxControl& Preview() const { return *preview_; }
  const std::vector<vx::VxUnit*>& Captured() const { return captured_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void CaptureSelection();
  void OnWholeScreen();
  void OnSelectedArea();
  void OnImportPicture();
  void RemoveEntry();
  void BuildEntry();
  void EnableNext();

  vx::VxControl& canvas_;
  vx::VxControl* preview_;
  std::vector<vx::VxUnit*> captured_;
};

}  // namespace kv
