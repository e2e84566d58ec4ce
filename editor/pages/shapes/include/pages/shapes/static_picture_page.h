// The only page of the static picture's sheet "静态图片" (kind 57, dialog 448): the picture
// from the system gallery or from a file (".." button), a file picture embedded in the part
// or linked to its file, and fitted to the part's size or not. The preview shows the part
// with its picture; OK puts it on the screen in place of the edited part.
//
// Lines: 0 the name, 1 and 2 the chosen picture (the file's name without its folder, or the
// gallery unit's name), 3 fit, 4 source (1 gallery, 0 file), 5 storage (1 embedded,
// 0 linked), 6 to 19 "0". A file that cannot be read or whose picture the imaging layer
// cannot decode (a metafile among them) is refused with the reason, the preview kept.
#pragma once
#include "pages/general_page.h"

namespace kv::pages {

class CStatic_Pic : public GeneralPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdGallery = 1017,
    kIdFile = 1018,
    kIdPicture = 1015,
    kIdChoose = 1028,
    kIdFit = 1029,
    kIdEmbed = 1019,
    kIdLink = 1052,
  };
  static constexpr const char* kNoPicture = "没有选择图片，请重新选择图片后再确定!";

  explicit CStatic_Pic(parts::PartPropertyImage& image);

  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool CheckValues() override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnChoosePicture();
  // The preview's part placed and locked as the page shows it.
  void PlacePicture();
};

void RegisterStaticPicturePage();

}  // namespace kv::pages
