// The picture page "图片" (dialog 258) of the multi-state sheets: per state a picture from
// the system gallery or a picture file, fitted over the state's inner rectangle
// ("配合物件大小") or as a 40 x 41 box at one of nine positions with a margin of 0 .. 30.
// The page edits StatePictureTable's record of its owner page's current state and that
// state's PICTURE in the owner's preview at once; it loads the table from lines 234 .. 393
// when it opens and writes no line: the owner page writes the table on apply.
//
// Its own preview 1002 holds one sheet per state (sheet s the picture of state s, or
// nothing) and a scratch sheet 32, and shows the current state's sheet. The state list
// 1011 holds a header row and then one row per state: its number ("S#") and its picture
// ("位图").
#pragma once
#include "pages/buttons/multistate_page.h"

namespace vx {
class VxControl;
class VxUnit;
}  // namespace vx

namespace kv::pages {

class CPolymorphismPicture : public StateListPage {
 public:
  enum Id {
    kIdPreview = 1002,
    kIdStates = 1011,
    kIdMargin = 1025,
    kIdMarginSpin = 1213,
    kIdGallery = 1049,
    kIdFile = 1280,
    kIdName = 1015,
    kIdChoose = 1028,
    kIdDelete = 1293,
    kIdFit = 1029,
  };
  // The position buttons 0 .. 8, row by row from the top left.
  static constexpr int kPositionIds[9] = {1017, 1018, 1019, 1052, 1044, 1045, 1046, 1047, 1048};
  static constexpr int kScratchSheet = 32;

  explicit CPolymorphismPicture(parts::PartPropertyImage& image);

  void RefillStates(int count, int current) override;
  void ShowStateRecords(int state) override;
  bool CopyStatePicture(int state) override;
  vx::VxControl& Pictures() const { return *preview_; }

 protected:
  bool OnInitDialog() override;

 private:
  // The unit on the state's sheet of the preview, null when it has none.
  vx::VxUnit* StatePicture(int state) const;
  void LoadStatePictures();
  void OnChoose();
  void OnDelete();
  bool OnMargin();
  void OnFit();
  void OnPosition(int position);
  // SHAPE<n>.PICTURE in the owner's preview placed from record n (n the current state).
  void ApplyPicturePlacement();
  // The picture on the engine's clipboard put into the owner's SHAPE<n> by record n.
  void RefreshOwnerStateShape();
  void ShowPosition(int position);

  vx::VxControl* preview_;
};

}  // namespace kv::pages
