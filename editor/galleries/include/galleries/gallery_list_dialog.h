// GalleryListDialog (dialog 183 "[QVHMI] 图库列表"): the gallery folders in a tree at the
// left, the chosen gallery in the preview at the right. OK, or a double-click in the
// preview, with exactly one entry selected hands that entry over on the engine's clipboard
// (Protect and SelectMode 0) and ends with OK; an entry named "morvandel" can be seen but
// not picked. Cancel leaves the clipboard alone.
#pragma once
#include <string>

#include "engine/api/window.h"
#include "platform/ui/dialog.h"

class QTreeWidget;

namespace kv {

class GalleryListDialog : public ui::Dialog, private vx::VxControlEvents {
 public:
  static constexpr int kId = 183;
  static constexpr int kIdTree = 1079;
  static constexpr int kIdPreview = 1002;

  explicit GalleryListDialog(QWidget* parent = nullptr);
  ~GalleryListDialog() override;

  QTreeWidget& Tree() const { return *tree_; }
  vx::VxControl& Preview() const { return *preview_; }
  // The gallery shown, empty when none is.
  const std::string& ShownPath() const { return path_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnTreeSelect();
  void OnDblClick() override;

  QTreeWidget* tree_;
  vx::VxControl* preview_;
  std::string base_;
  std::string path_;
};

}  // namespace kv
