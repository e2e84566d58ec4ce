// The ASCII input's general page "一般" (dialog 445), page 0 of the sheet "ASC输入与显示":
// the ASCII look (ascii_look_page.h), the write address, the monitor address ("监视") or the
// write address again ("监视地址与写入地址相同"), the byte swap, a macro and the title of
// the panel's keypad. Its apply checks the write address, the monitor address while
// "监视" is ticked, then the advanced and the visibility page's addresses; it writes the
// whole list (70 lines, 53 to 69 "0") and replaces the part.
#pragma once
#include "pages/text/ascii_look_page.h"

namespace kv::pages {

class CASCInput : public AsciiLookPage {
 public:
  enum Id {
    kIdWriteAddress = 1259,
    kIdWriteKeypad = 1065,
    kIdMonitor = 1030,
    kIdSameAddress = 1031,
    kIdByteSwap = 1032,
    kIdUseMacro = 1029,
    kIdMacroLabel = 1311,
    kIdMacro = 1021,
    kIdTitle = 1260,
  };
  static constexpr int kWriteSlot = 0;
  // The keypad's title when the part has none (UTF-8); a title is stored as at most this
  // many bytes, cut at a whole character.
  static constexpr const char* kDefaultTitle = "数值输入:";
  static constexpr size_t kTitleBytes = 20;

  explicit CASCInput(parts::PartPropertyImage& image);

  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;
  void OnAddressEntered(const AddressField& field, bool entered) override;

 private:
  void OnMonitorClicked();
  void OnSameAddressClicked();
  void OnWriteAddressChange();
};

}  // namespace kv::pages
