// The picture display's general page "一般" (dialog 449), page 0 of the sheet "图片显示器":
// how the shown picture is chosen (by a bit, by a word's value or switched automatically at
// a period), the watch address, the number of states and the state shown in the preview.
// The preview holds the whole part, whose sub-units "rect1" .. "rect32" draw the states; the
// picture page (page 1) changes one state's picture through PlaceStatePicture and
// ClearStatePicture. Its apply checks and writes all 260 lines of the three pages and
// replaces the part on the screen.
#pragma once
#include "pages/general_page.h"

namespace kv::pages {

class CDayamic_Mk;

class CDayamic_Pic : public GeneralPage {
 public:
  static constexpr int kIdName = 1025;
  static constexpr int kIdByBit = 1017, kIdByValue = 1018, kIdAutoSwitch = 1019;
  static constexpr int kIdDataTypeLabel = 1027, kIdDataType = 1020;
  static constexpr int kIdAddressLabel = 1035, kIdAddress = 1015, kIdKeypad = 1028;
  static constexpr int kIdTotal = 1016, kIdTotalSpin = 1109;
  static constexpr int kIdState = 1066, kIdStateSpin = 1111;
  static constexpr int kIdPeriodLabel = 1036, kIdPeriod = 1033, kIdPeriodSpin = 1110, kIdPeriodUnit = 1034;
  static constexpr int kWatchSlot = 1;
  // Member 0: the state type (0 by bit, 1 by value, 2 switched automatically).
  static constexpr int kMemberStateType = 0;

  explicit CDayamic_Pic(parts::PartPropertyImage& image);

  int StateType() const { return Member(kMemberStateType); }
  // Only the sub-unit of state s is visible.
  void ShowState(int s);
  // The state spin and edit at s (which shows that state).
  void SetShownState(int s);
  // State n (1..32) takes the picture on the engine's clipboard (mode 0) or moves the one it
  // has (mode 1): filling the part (fit 1) or 40 x 41 at the position 1..9 with the margin.
  void PlaceStatePicture(int n, int margin, int position, int fit, int mode);
  // State n's picture becomes an empty, transparent rectangle over the part.
  void ClearStatePicture(int n);
  // The sub-unit of state n of the preview's part, null when it has none.
  vx::VxUnit* StateUnit(int n);

  bool CheckAddresses() override;
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  CDayamic_Mk* PicturePage() const;
  void OnStateType(int type);
  void OnStateChange();
  void OnStateCountChange();
  void OnPeriodChange();
  void OnStateKillFocus();
  // The refusal of an entry: the box, then the edit reset, focused and all selected.
  void RefuseEntry(int edit, const char* text, const char* reset);
  // The edit's number; -1 after the refusal of an empty text or one with a non-digit.
  int CheckedNumber(int edit, const char* empty, const char* notNumber, const char* reset);
  // The preview's part split into its sub-units, its place and identity kept; joined again.
  struct OpenedPart {
    double left = 0, top = 0, width = 0, height = 0;
    PartIdentity identity;
  };
  bool OpenPart(OpenedPart& open);
  void ClosePart(const OpenedPart& open);
  // The split part's sub-unit of state n deleted.
  void DeleteStateUnit(int n);
  void ApplyTotal(int n);
  void PlaceInPreview();

  bool ready_ = false;
};

}  // namespace kv::pages
