// The numeric display's general page "一般" (dialog 440), page 0 of the sheet "数值显示": the
// numeric look (numeric_look_page.h) and the monitored word. Its apply runs the advanced
// page's gain, offset and limit checks, the monitor address, the limit addresses, the
// visibility page's address, then refuses a total below the decimals; it writes the whole
// list (70 lines, 52 to 69 "0") and replaces the part.
#pragma once
#include "pages/numbers/numeric_look_page.h"

namespace kv::pages {

class CDataShow : public NumericLookPage {
 public:
  explicit CDataShow(parts::PartPropertyImage& image);

  bool CheckAddresses() override;

 protected:
  bool OnInitDialog() override;
  void OnDataTypeChange() override;
  void OnDisplayTypeChange() override;
};

}  // namespace kv::pages
