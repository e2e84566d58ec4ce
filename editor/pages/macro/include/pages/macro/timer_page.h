// The timer's page "定时器" (dialog 614): the compiled macro the timer runs, always or on a
// bit address, its period in units of 100 ms (1 to 600) and its execution count. The
// timer names the macro by its place in the compiled list; a project without compiled
// macros keeps no timer.
#pragma once
#include "pages/part_page.h"

namespace kv::pages {

inline constexpr int kDlgTimer = 614;

class CMacrTimer : public PartPage {
 public:
  enum Id {
    kIdMode = 1320,
    kIdAddress = 1279,
    kIdAddressLabel = 1314,
    kIdKeypad = 1110,
    kIdPeriod = 1315,
    kIdCount = 1025,
    kIdFunction = 1321,
    kIdMacro = 1020,
    kIdMacroLabel = 1322,
  };
  static constexpr int kSlot = 0;

  explicit CMacrTimer(parts::PartPropertyImage& image);

  bool OnApply() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  void ShowModeControls();
  void CheckDigits(int edit, const char* reset);
  bool initialised_ = false;
};

}  // namespace kv::pages
