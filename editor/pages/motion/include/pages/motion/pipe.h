// The general page "一般" (dialog 293) of the flow block (kind 79), page 0 of the sheet
// "流动块": a pipe whose blocks flow while the trigger bit is on. The page sets the pipe's
// orientation, the number of flow blocks (1 .. 30), the flow direction and speed, the
// trigger address, the blocks' and the pipe's fore- and background colours, the border
// colour, the blocks' fill style and whether the pipe has border lines.
//
// The preview holds the pipe as the panel draws it: the body "pipe1" and three cells per
// block, "pipe2" upwards along the pipe, every third cell (pipe4, pipe7, ...) a gap of pipe
// between two blocks. Line 0 is the no-border flag; the part's name is no line of it. OK
// checks the trigger and visibility bits, the block count and the style, writes the 60
// lines (25 to 59 "0") and replaces the part.
#pragma once
#include "pages/general_page.h"

namespace kv::pages {

class pipe : public GeneralPage {
 public:
  enum Id {
    kIdFlowFront = 1312,
    kIdFlowBack = 1313,
    kIdPipeFront = 1215,
    kIdPipeBack = 1216,
    kIdBorder = 1213,
    kIdStyle = 1326,
    kIdTrigger = 1279,
    kIdKeypad = 1110,
    kIdHorizontal = 1145,
    kIdVertical = 1017,
    kIdDirection = 1021,
    kIdBlocks = 1317,
    kIdBlocksSpin = 1316,
    kIdNoBorder = 1029,
    kIdFast = 1018,
    kIdNormal = 1019,
    kIdSlow = 1052,
  };
  enum Members { kOrientation = 0, kSpeed, kFlowFrontColour, kPipeFrontColour, kBorderColour, kFlowBackColour,
                 kPipeBackColour };
  static constexpr int kTriggerSlot = 0;
  static constexpr int kMaxBlocks = 30;
  static constexpr int kDefaultBlocks = 3;

  explicit pipe(parts::PartPropertyImage& image);

  // The preview's pipe built anew along the orientation (0 across, 1 down) with `count`
  // blocks, in the page's colours, style and border lines; nothing for a count of 0.
  void RebuildPipe(int orientation, int count);
  // The block count of 1317 (0 when it is no number) and the orientation.
  int BlockCount() const;
  int Orientation() const { return Member(kOrientation); }

  bool CheckValues() override;

 protected:
  bool OnInitDialog() override;

 private:
  // The direction list for the orientation, its first entry chosen.
  void FillDirections(int orientation);
  void OnOrientation(int orientation);
  void OnSpeed(int speed);
  void OnBlocksChanged();
  void OnColour(int control, int member);
  void OnNoBorder();
  void OnStyle();
  // The pipe's look from the page: the cells' colours and pattern, the border lines.
  void ApplyLook();
  // A property of the body (with `body`) and of the cells chosen by `which`: 1 the blocks,
  // 2 the gaps, 3 both.
  void SetOnCells(const char* property, int32_t value, int which, bool body);

  PartIdentity identity_;
  int cells_ = 0;
  bool opened_ = false;
};

}  // namespace kv::pages
