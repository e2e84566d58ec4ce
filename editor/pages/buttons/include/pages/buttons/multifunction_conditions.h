// The multi-function key's advanced page "高级" (dialog 591: the touch is valid only while a
// control bit is in a chosen state, or only from a lowest user level on; lines 10 to 18,
// address slot 8) and its visibility page "显现" (dialog 592: the key is shown only so;
// lines 1 to 9, slot 9). At most one of a page's two options is set, and only its controls
// show. The key's action page checks the control bits and writes the lines on OK.
#pragma once
#include "pages/part_page.h"

namespace kv::pages {

class KeyConditionPage : public PartPage {
 public:
  enum Id {
    kIdBit = 1029,
    kIdBitLabel = 1027,
    kIdAddress = 1025,
    kIdStateLabel = 1035,
    kIdState1 = 1017,
    kIdLevel = 1030,
    kIdLevelLabel = 1026,
  };
  static constexpr int kMemberState = 0;
  // What tells the two pages apart.
  struct Form {
    int dialog;
    const char* caption;
    const char* group;       // "" for none
    const char* stateLabel;  // the bit option's state label
    const char* levelLabel;
    int keypad, state0, levels;
    std::span<const PageLine> lines;
    std::span<const PageCheck> checks;
    std::span<const AddressField> addresses;
  };
  KeyConditionPage(const Form& form, parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;

 private:
  void OnBitControl();
  void OnLevelControl();
  void ShowState();

  const Form& form_;
};

class CMultiFucHigepage : public KeyConditionPage {
 public:
  static constexpr int kIdKeypad = 1071, kIdState0 = 1018, kIdLevels = 1191, kSlot = 8;
  explicit CMultiFucHigepage(parts::PartPropertyImage& image);
};

class CMultiFucAppear : public KeyConditionPage {
 public:
  static constexpr int kIdKeypad = 1028, kIdState0 = 1145, kIdLevels = 1146, kSlot = 9;
  explicit CMultiFucAppear(parts::PartPropertyImage& image);
};

}  // namespace kv::pages
