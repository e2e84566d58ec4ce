// TankStyleDialog (dialog 669 "请双击选择一个罐体样式"): the tank outlines of the program
// folder's "Default/qvpp.dll" on a 1024 x 1024 paper; a double-click on one outline hands
// it over on the engine's clipboard (Protect and SelectMode 0) and ends with OK. Enter does
// the same for a selected outline, Esc cancels and leaves the clipboard alone. Without the
// outline document the dialog says "[10093] 缺少文件，请重新安装软件！" and cancels.
#pragma once
#include "engine/api/window.h"
#include "platform/ui/dialog.h"

namespace kv {

class TankStyleDialog : public ui::Dialog, private vx::VxControlEvents {
 public:
  static constexpr int kId = 669;
  static constexpr int kIdPreview = 1002;

  explicit TankStyleDialog(QWidget* parent = nullptr);
  ~TankStyleDialog() override;

  vx::VxControl& Preview() const { return *preview_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnDblClick() override;

  vx::VxControl* preview_;
};

}  // namespace kv
