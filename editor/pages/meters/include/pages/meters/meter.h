// The meter's general page "一般" (dialog 261), page 0 of the sheet "仪表": the dial style
// (from the graph library's dials, chosen in the appearance gallery), the direction, the
// data type and value range of the watched word, its address, the pointer, hub and dial
// colours and the pointer type. It owns the preview of the whole meter: a dial copied from
// the graph library with the scale page's ticks and labels around it, rebuilt whenever a
// setting of the scale changes.
//
// Its apply checks its range, then the scale page's, then the watched address and the
// visibility page's bit, writes the 60 lines (35 to 59 "0") and puts the preview's meter,
// merged into one part, in place of the edited one.
#pragma once
#include <memory>
#include <string>

#include "pages/general_page.h"
#include "pages/meters/meter_dial.h"
#include "parts/property_path.h"

namespace kv::pages {

class CMeterScale;

class CMeter : public GeneralPage {
 public:
  enum Id {
    kIdName = 1016,
    kIdStyle = 1391,
    kIdClockwise = 1145,
    kIdCounterClockwise = 1017,
    kIdDataType = 1020,
    kIdAddress = 1025,
    kIdKeypad = 1068,
    kIdMin = 1015,
    kIdMax = 1033,
    kIdPointerColor = 1069,
    kIdHubColor = 1028,
    kIdBackColor = 1029,
    kIdPointerType = 1326,
  };
  enum Members { kDialStyle = 0, kPointerColour = 1, kHubColour = 2, kBackColour = 3, kDirection = 4 };
  enum TextMembers { kMinText = 0, kMaxText = 1 };
  enum PointerType { kThinLine = 0, kThickLine = 1, kDiamond = 2, kTriangle = 3, kArrow = 4 };
  // The outcome of the last range check.
  enum CheckResult { kPassed = 0, kMinRefused = 1, kMaxRefused = 2 };
  static constexpr int kAddressSlot = 0;
  static constexpr const char* kCaption = "仪表";

  explicit CMeter(parts::PartPropertyImage& image);
  ~CMeter() override;

  // Discards the preview and builds the meter anew: the library's dial of the style with the
  // scale around it, the page's colours and pointer type on it.
  void BuildDialPreview(const DialScale& scale, int32_t colour, bool labels, bool axis, bool ticks);
  // The dial unit ("Meter") of the preview, null without one.
  vx::VxUnit* MeterUnit() const { return meter_; }
  int DialStyle() const { return Member(kDialStyle); }
  int ShownPointerType() const { return pointerType_; }
  int LastCheck() const { return checkResult_; }

  bool CheckMinimum();
  bool CheckMaximum();
  // The range checks of both pages, then the addresses.
  bool CheckAddresses() override;
  bool CheckValues() override;

 protected:
  bool OnInitDialog() override;

 private:
  CMeterScale* ScalePage() const;
  void Redraw();
  void OnStyle();
  void OnDirection(int direction);
  void OnDataTypeChange();
  void OnColour(int control, int member);
  void ApplyPointerType();
  void ApplyColours();
  void SetOnMeter(const char* path, const parts::PropertyValue& value);
  void SwapWithActivePointer(const char* name);
  void SwapUnitNames(const char* a, const char* b);
  // The range, the minimum or the maximum first; the accepted text kept.
  bool CheckRange(bool minimumFirst);

  std::unique_ptr<vx::VxControl> library_;  // the graph library, loaded at the first build
  vx::VxUnit* meter_ = nullptr;
  int pointerType_ = 0;
  int checkResult_ = kPassed;
  bool initialised_ = false;
};

}  // namespace kv::pages
