// The slider's general page "一般" (dialog 635), page 0 of the sheet "滑块模拟量开关" (kind
// 82): the direction (each loads the graph library's slider of that direction into the
// preview), the frame and knob colours, the data type, the write address and the range the
// slider writes. OK checks the range and the address, writes the 60 lines (the scale
// page's too) and puts the preview's slider in place of the edited one.
#pragma once

#include "pages/general_page.h"
#include "parts/property_path.h"

namespace kv::pages {

class CSliderScale;

class CSliderDlg : public GeneralPage {
 public:
  enum Id {
    kIdName = 1229,
    kIdFrameBorder = 1028,
    kIdFrameBack = 1065,
    kIdKnobBorder = 1055,
    kIdKnobBack = 1067,
    kIdUp = 1348,
    kIdDown = 1347,
    kIdLeft = 1187,
    kIdRight = 1204,
    kIdDataType = 1020,
    kIdAddress = 1351,
    kIdKeypad = 1301,
    kIdMin = 1349,
    kIdMax = 1350,
  };
  enum Members { kDirection = 0, kFrameBorderColour = 1, kFrameBackColour = 2, kKnobBorderColour = 3,
                 kKnobBackColour = 4 };
  enum TextMembers { kMinText = 0, kMaxText = 1 };
  static constexpr int kAddressSlot = 0;
  static constexpr const char* kCaption = "滑块模拟量开关";

  explicit CSliderDlg(parts::PartPropertyImage& image);
  ~CSliderDlg() override;

  int Direction() const { return Member(kDirection); }
  int32_t FrameBorderColour() const { return int32_t(ItemColor(kIdFrameBorder)); }
  int32_t KnobBackColour() const { return int32_t(ItemColor(kIdKnobBack)); }
  // The library's slider of the direction in the preview, at its place, in the page's
  // colours; the scale built so far goes with the old one.
  void LoadTemplate(int direction);
  // A colour on the preview's slider by its path.
  void SetOnSlider(const char* path, int32_t colour);

  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  CSliderScale* ScalePage() const;
  void OnDirection(int direction);
  void ApplyColours();
  void OnFrameBorder();
  void OnKnobBack();

  std::unique_ptr<vx::VxControl> library_;
  bool opened_ = false;
};

}  // namespace kv::pages
