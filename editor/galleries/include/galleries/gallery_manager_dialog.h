// GalleryManagerDialog (dialog 223 "[QVHMI] 生成图库"): the user's own galleries (categories
// whose name contains "自定义") in a tree; a chosen gallery in the preview. "添加图形" adds the
// entry on the engine's clipboard as the gallery's next entry of its four-column grid,
// "删除图形" deletes the selected entry and lays out the others again; each change is saved
// to the gallery file at once. Both wait until a gallery is chosen, and stay disabled for a
// file that is no gallery. A save that fails says so; the file keeps its content and the
// preview shows it again.
#pragma once
#include <string>

#include "engine/api/window.h"
#include "platform/ui/dialog.h"

class QTreeWidget;

namespace kv {

class GalleryManagerDialog : public ui::Dialog, private vx::VxControlEvents {
 public:
  static constexpr int kId = 223;
  static constexpr int kIdTree = 1079;
  static constexpr int kIdPreview = 1002;
  static constexpr int kIdAdd = 1028;
  static constexpr int kIdDelete = 1029;

  explicit GalleryManagerDialog(QWidget* parent = nullptr);
  ~GalleryManagerDialog() override;

  QTreeWidget& Tree() const { return *tree_; }
  vx::VxControl& Preview() const { return *preview_; }
  const std::string& ShownPath() const { return path_; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnTreeSelect();
  void OnAddEntry();
  void OnDeleteEntry();
  // Loads the gallery; false (buttons disabled) when it is no engine document.
  bool Load(const std::string& path);
  void Save();
  void OnError(std::u16string_view text) override;

  QTreeWidget* tree_;
  vx::VxControl* preview_;
  std::string base_;
  std::string path_;
  bool loadFailed_ = false;
};

}  // namespace kv
