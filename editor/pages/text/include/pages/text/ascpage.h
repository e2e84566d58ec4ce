// The ASCII display's general page "一般" (dialog 320), page 0 of the sheet "ASC显示": the
// ASCII look (ascii_look_page.h), the monitor address, always checked, and the byte swap.
// It writes the whole list (50 lines, 27 to 49 "0") and replaces the part.
#pragma once
#include "pages/text/ascii_look_page.h"

namespace kv::pages {

class CAscpage : public AsciiLookPage {
 public:
  enum Id {
    kIdByteSwap = 1029,
  };

  explicit CAscpage(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
};

}  // namespace kv::pages
