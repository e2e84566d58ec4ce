// The numeric input's general page "一般" (dialog 123), page 0 of the sheet "数值输入与显示":
// the numeric look (numeric_look_page.h), the write address and the monitor address (or the
// write address again, "监视地址与写入地址相同"), the title of the panel's keypad, password
// entry and a macro. Its apply runs the advanced page's gain, offset and limit checks, the
// write and monitor address, the advanced page's addresses, the visibility page's, then
// refuses a total below the decimals; it writes the whole list (80 lines, 74 to 79 "0")
// and replaces the part.
#pragma once
#include "pages/numbers/numeric_look_page.h"

namespace kv::pages {

class CDatainput : public NumericLookPage {
 public:
  enum Id {
    kIdTitle = 1018,
    kIdWriteAddress = 1016,
    kIdWriteKeypad = 1065,
    kIdSameAddress = 1029,
    kIdMonitorLabel = 1244,
    kIdPassword = 1031,
    kIdUseMacro = 1030,
    kIdMacroLabel = 1311,
    kIdMacro = 1024,
  };
  static constexpr int kWriteSlot = 0;
  // The keypad's title when the part has none (UTF-8); a title is stored as at most this
  // many bytes, cut at a whole character.
  static constexpr const char* kDefaultTitle = "数值输入:";
  static constexpr size_t kTitleBytes = 20;

  explicit CDatainput(parts::PartPropertyImage& image);

  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;
  void OnDataTypeChange() override;
  void OnDisplayTypeChange() override;
  void OnAddressEntered(const AddressField& field, bool entered) override;

 private:
  void OnSameAddress();
  void OnWriteAddressChange();
  void RefreshAdvancedScaling();
};

}  // namespace kv::pages
