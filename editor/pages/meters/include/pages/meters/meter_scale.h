// The meter's scale page "刻度" (dialog 262), page 1 of the sheet "仪表": whether a scale is
// drawn, its colour, main and minor ticks, axis, labels, label font size, value range and
// number format. It has no preview of its own: every change rebuilds the dial in the
// general page's preview; the general page checks its range on OK and writes its lines 23
// to 33 with the sheet's.
#pragma once
#include <string>

#include "pages/meters/scale_page_rows.h"
#include "pages/part_page.h"

namespace kv::pages {

class CMeter;

class CMeterScale : public PartPage, public ScalePageIds {
 public:
  enum Members { kColour = 0 };
  enum TextMembers { kMinText = 0, kMaxText = 1 };
  enum CheckResult { kPassed = 0, kMinRefused = 1, kMaxRefused = 2 };
  static constexpr const char* kCaption = "仪表-刻度页面";

  explicit CMeterScale(parts::PartPropertyImage& image);

  // Redraws the dial in the general page's preview from this page's controls (nothing
  // before the page has opened).
  void RebuildDialScale();
  // The apply's range checks: false after the message, the focus on the refused field.
  bool ValidateMinimum();
  bool ValidateMaximum();
  int LastCheck() const { return checkResult_; }

 protected:
  bool OnInitDialog() override;

 private:
  CMeter* MeterPage() const;
  int DataType() const;
  void OnShown();
  void OnAxis();
  void OnLabels();
  void OnMinLeft();
  void OnMaxLeft();
  void OnDigits(bool totalChanged);
  void Clamp(int edit, int64_t low, int64_t high);
  // Both range fields through the number check, `first` first; the result of the pair,
  // or false after a message (and check state `failed`).
  bool CheckRange(bool minimumFirst, bool focus, double* low, double* high);

  int checkResult_ = kPassed;
  bool opened_ = false;
};

}  // namespace kv::pages
