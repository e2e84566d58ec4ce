// The label page "标示" (dialog 435) of the two-state parts, page 1 of the sheets "位按钮"
// and "位指示灯": a text and a picture per state on four tabs " 状态0文本 ", " 状态1文本 ",
// " 状态0图片 ", " 状态1图片 " and a button that copies a tab to the other state. It writes
// lines 26 to 55 and checks both texts for line breaks.
#pragma once
#include "pages/buttons/state_label_page.h"

namespace kv::pages {

class CMark : public StateLabelPage {
 public:
  enum Id { kIdUnderline = 1365 };
  explicit CMark(parts::PartPropertyImage& image);
};

}  // namespace kv::pages
