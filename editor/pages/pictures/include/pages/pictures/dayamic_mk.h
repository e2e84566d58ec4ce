// The picture display's picture page "图片" (dialog 451), page 1 of its sheet: one row per
// state with its picture's name, and the settings of the state being edited: where its
// picture comes from (the system gallery or a file), how it is kept (embedded or linked;
// linked only), whether it fills the part or sits at one of nine places with a margin. Its
// preview shows the edited state's picture. The general page writes its lines: state s in
// lines 20 + 7s .. 26 + 7s.
#pragma once
#include <array>
#include <string>

#include "pages/part_page.h"

class QTreeWidget;

namespace vx {
class VxControl;
}

namespace kv::pages {

class CDayamic_Pic;

// One state's picture settings.
struct StatePictureEntry {
  std::string name;  // GBK; empty: no picture
  int margin = 0;    // 0..30
  int chosen = 0;    // 1 once a picture was chosen
  int source = 0;    // 0 the system gallery, 1 a file
  int storage = 1;   // 0 embedded, 1 linked
  int position = 5;  // 1..9, row by row
  int fit = 1;       // 1: the picture fills the part
};

inline constexpr int kPictureStates = 32;
inline constexpr int kFirstStateLine = 20;
inline constexpr int kStateLines = 7;

class CDayamic_Mk : public PartPage {
 public:
  static constexpr int kIdPreview = 1004;
  static constexpr int kIdList = 1011;
  static constexpr int kIdGallery = 1049, kIdFile = 1021;
  static constexpr int kIdEmbed = 1022, kIdLink = 1263;
  static constexpr int kIdName = 1015, kIdChoose = 1028, kIdFit = 1029;
  static constexpr int kIdMargin = 1025, kIdMarginSpin = 1213;
  static constexpr int kIdDelete = 1293;
  static constexpr int kPositionIds[9] = {1145, 1017, 1018, 1019, 1052, 1044, 1045, 1046, 1047};

  explicit CDayamic_Mk(parts::PartPropertyImage& image);
  ~CDayamic_Mk() override;

  std::array<StatePictureEntry, kPictureStates>& Entries() { return entries_; }
  int CurrentState() const { return current_; }
  // The state edited: its row selected, its settings and its picture shown.
  void SelectState(int s);
  // The state settings of the current state into the controls.
  void ShowStateSettings();
  // The list holds rows 0 .. n - 1 (number and picture name).
  void FillRows(int n);
  int RowCount() const;
  // A row's picture name as shown (UTF-8).
  std::string RowName(int row) const;
  vx::VxControl& Preview() { return *preview_; }
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  CDayamic_Pic* General() const;
  StatePictureEntry& Current() { return entries_[size_t(current_)]; }
  void ShowStatePicture();
  void OnChoosePicture();
  void OnListClick();
  bool OnMarginKillFocus();
  void OnDeleteStatePicture();
  void ApplyStatePicture(int mode);
  void SetRowName(int row, const std::string& utf8);

  std::array<StatePictureEntry, kPictureStates> entries_{};
  vx::VxControl* preview_ = nullptr;
  QTreeWidget* list_ = nullptr;
  int current_ = 0;
  bool ready_ = false;
};

}  // namespace kv::pages
