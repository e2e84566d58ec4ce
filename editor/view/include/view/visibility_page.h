// The visibility page "显现" (dialog 111), the last page of every kind whose list carries
// the visibility block in lines 1 to 9: shown only under a PLC bit (1029, the bit in edit
// 1025, its state by the radios 1017 "1" and 1145 "0") or only from a user level (1030,
// the lowest level in combo 1146); the two exclude each other. The bit lives in address
// slot 4 while the sheet is open; button 1028 enters it on the address keypad.
//
// The page reads lines 1 to 9 of the property image when it is made and never writes the
// image itself: the kind's first page calls Check, then Store, in its own apply step.
#pragma once
#include <functional>

#include "parts/property_list.h"
#include "platform/ui/property_sheet.h"
#include "view/part_editing.h"

namespace kv {

inline constexpr int kVisibilityAddressSlot = 4;
inline constexpr const char* kVisibilityAddressLabel = "显现页面-受控位地址";

class VisibilityPage : public kv::ui::PropertyPage {
 public:
  enum Id {
    kIdBitControl = 1029,
    kIdBitLabel = 1027,
    kIdAddress = 1025,
    kIdKeypad = 1028,
    kIdStateLabel = 1035,
    kIdState1 = 1017,
    kIdState0 = 1145,
    kIdLevelControl = 1030,
    kIdLevelLabel = 1026,
    kIdLevel = 1146,
  };

  explicit VisibilityPage(parts::PartPropertyImage& image);

  // The owner's apply steps. Check: with 1029 checked, the address in 1025 must be a bit
  // address (slot 4); a refusal shows its message with the focus in 1025 and returns false.
  bool Check();
  // Lines 1 to 4 from the controls, lines 5 to 9 from slot 4.
  void Store(parts::PartPropertyImage& image) const;

  // While the kind's first page is not built, the page applies itself on OK: Check, then
  // Store into the image it was made on. A first page that calls Check and Store switches
  // that off.
  void SetAppliesItself(bool on) { appliesItself_ = on; }
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnBitControl();
  void OnLevelControl();
  void OnKeypad();
  void ShowAddressText();

  parts::PartPropertyImage& image_;
  int state_ = 1;
  bool appliesItself_ = true;
};

}  // namespace kv
