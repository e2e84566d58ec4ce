// AppearanceGalleryDialog (dialog 316 "外形"): the ready-made outlines of the graph library
// "RQGraph.dll" that suit a part kind, on one tab "1": sheet 0 for the boxed parts, sheet 3
// for the multi-state parts (6, 15, 27), sheet 4, the dials, for the meter (19), sheet 0 in
// run mode for the alarm displays (32, 34); any other kind sees an empty preview and no tab.
// A click that leaves exactly one outline selected hands it over on the engine's clipboard
// (Protect and SelectMode 0) and ends with OK; for a meter g_galleryMeterStyle takes the
// digit that ends the outline's name. Esc or the close box cancel.
#pragma once
#include <string>

#include "engine/api/window.h"
#include "platform/ui/dialog.h"

class QTabBar;

namespace kv {

// The meter style the last outline chosen for a meter gives (0 for a name that ends in no
// digit); other kinds leave it.
extern int g_galleryMeterStyle;

class AppearanceGalleryDialog : public ui::Dialog, private vx::VxControlEvents {
 public:
  static constexpr int kId = 316;
  static constexpr int kIdTab = 1176;
  static constexpr int kIdPreview = 1002;

  struct LibrarySheet {
    int sheet = -1;  // -1: none
    bool design = true;
  };
  // The library sheet and mode that suit a part kind.
  static LibrarySheet SheetForKind(int32_t kind);

  // `kind`: the part kind being edited (g_currentKind).
  AppearanceGalleryDialog(QWidget* parent, int32_t kind);
  ~AppearanceGalleryDialog() override;

  QTabBar& Tabs() const { return *tabs_; }
  vx::VxControl& Preview() const { return *preview_; }

 protected:
  bool OnInitDialog() override;

 private:
  void LoadLibrarySheet(int sheet, bool design);
  void FitPreview();
  void OnTabChange();
  void OnSelectChange() override;
  void Choose();

  int32_t kind_;
  QTabBar* tabs_;
  vx::VxControl* preview_;
  std::string libraryPath_;
  bool choosing_ = false;
};

}  // namespace kv
