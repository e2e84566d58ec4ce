// The first page of the ASCII parts' sheets (the ASCII input and the ASCII display): the
// look of the frame (border, background, text and foreground colour, fill pattern), the
// font size, the alignment, the monitor address and the number of words. Both dialogs give
// these controls the same ids. The preview shows one letter per word, A to Z, at most 26.
//
// Members: the page's numbers (AsciiMember) and the preview text (kPreviewText), mapped to
// lines by each page's line table.
#pragma once
#include <string>
#include <vector>

#include "pages/look_page.h"

namespace kv::pages {

class AsciiLookPage : public LookPage {
 public:
  enum Id {
    kIdName = 1016,
    kIdAppearance = 1182,
    kIdBorderColor = 1183,
    kIdBackColor = 1184,
    kIdTextColor = 1186,
    kIdForeColor = 1195,
    kIdPattern = 1326,
    kIdMonitorLabel = 1027,
    kIdMonitorAddress = 1015,
    kIdMonitorKeypad = 1028,
    kIdWords = 1025,
    kIdWordsSpin = 1133,
    kIdFontSize = 1205,
    kIdAlignLeft = 1187,
    kIdAlignCenter = 1203,
    kIdAlignRight = 1204,
  };
  enum AsciiMember {
    kCarried = 0,  // a line carried through unchanged
    kFontPoints = 1,
    kBorder = 2,
    kBack = 3,
    kText = 4,
    kFore = 5,
    kAlignment = 6,
  };
  static constexpr int kPreviewText = 0;
  static constexpr int kMonitorSlot = 1;
  static constexpr int kMaxWords = 64;

  // The controls both dialogs share, in their places: the preview's frame, the hidden
  // name, the appearance button, the four colours and the pattern.
  static std::vector<ui::ControlSpec> LookControls();
  // The first `words` letters of the alphabet, all 26 from 26 words on.
  static std::string LettersFor(int words);

 protected:
  // emptyIcon: the refusal of an empty number of words shows the exclamation icon.
  AsciiLookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                std::span<const PageCheck> checks, std::span<const AddressField> addresses, bool emptyIcon);

  // The pattern list filled, the spin tied to the words, the lines loaded (a byte-swap line
  // other than "0" or "1" becomes "0" first), the colours and alignment put on the
  // preview, its first state shown. False when the preview has no part.
  bool LoadAsciiPage(int byteSwapLine);
  // Called last in the page's OnInitDialog: the words check acts from then on.
  void SetReady() { ready_ = true; }

 private:
  void SetWordsText(const std::string& text);
  void OnAlign(int alignment);
  void OnFontSizeChange();
  void OnWordsChange();
  void ApplyAppearance(vx::VxUnit& part) override;

  bool emptyIcon_;
  bool ready_ = false;
};

}  // namespace kv::pages
