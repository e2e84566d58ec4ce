// The label page "标示" (dialog 233) of the parts whose label does not follow their state
// (the word, screen and function buttons), page 1 of their sheets: one text and one
// picture, on the tabs "文本" and "图片", drawn into the general page's SHAPE0. It writes
// lines 26 to 40 and checks the text for line breaks ("标识页面-文本").
#pragma once
#include "pages/buttons/state_label_page.h"

namespace kv::pages {

class CMark_Word : public StateLabelPage {
 public:
  enum Id { kIdUnderline = 1367 };
  // The line of the label text.
  static constexpr int kTextLine = 27;
  explicit CMark_Word(parts::PartPropertyImage& image);
};

}  // namespace kv::pages
