// ImportPictureDialog (dialog 285 "导入图片"): the picture file a gallery entry is made of.
// The chosen file shows in the preview as a "Rect" at 55, 20, 250 x 250 that its picture
// fills (Pattern 254, no outline, the picture embedded); a bitmap (extension "bmp" or "BMP")
// is turned into a JPEG of quality 100 first, which keeps the stored picture small, and is
// refused when a JPEG of its name lies beside it. OK leaves the picture unit, unlocked, on
// the engine's clipboard; without a picture it answers "没有选择图片!" and stays open.
// Cancel puts nothing on the clipboard. A file the editor cannot read is refused with the
// picture pages' messages and leaves the preview as it was.
#pragma once
#include <string>

#include "platform/ui/dialog.h"

namespace vx {
class VxControl;
}  // namespace vx

namespace kv::pages {

class ImportPictureDialog : public ui::Dialog {
 public:
  static constexpr int kId = 285;
  static constexpr int kIdPreview = 1002;
  static constexpr int kIdFile = 1025;
  static constexpr int kIdChoose = 1028;
  static constexpr double kLeft = 55, kTop = 20, kSide = 250;

  explicit ImportPictureDialog(QWidget* parent = nullptr);
  ~ImportPictureDialog() override;

  vx::VxControl& Preview() const { return *preview_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnChoosePicture();

  vx::VxControl* preview_;
};

// Lets the make-gallery wizard's "从文件导入图片" run this dialog.
void RegisterPictureImport();

}  // namespace kv::pages
