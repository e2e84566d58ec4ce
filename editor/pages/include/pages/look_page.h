// A first page whose preview shows one look of the part: an outline from the appearance
// gallery, colour buttons that each set one property of the preview's part (their colours
// kept in the page's numbers, Member), and a fill pattern list. The page states its own look
// beyond these (texts, fonts, alignment) in ApplyAppearance.
#pragma once
#include <span>
#include <string>

#include "pages/general_page.h"

namespace kv::pages {

struct LookBindings {
  int appearance;  // the button that opens the gallery
  int pattern;     // the fill pattern list
  std::span<const ColourBinding> colours;
};

class LookPage : public GeneralPage {
 public:
  LookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
           std::span<const PageCheck> checks, std::span<const AddressField> addresses, LookBindings look);

 protected:
  // A property of the preview's part; nothing without a part.
  void SetPath(const char* path, int32_t value);
  // The text of the preview's state shape 0 (a GBK text).
  void SetPreviewText(const std::string& text);
  // The pattern list's entries (before the lines are loaded).
  void FillPattern();
  // After the lines are loaded: the colour buttons and the preview's part from the
  // members, state shape 0 shown alone, the preview's selection emptied.
  void ShowLook();
  // The colours and the pattern on the preview's part, as an outline takes them.
  void ApplyLookColours(vx::VxUnit& part);
  // After the gallery's OK the outline is in the preview, state shape 0 shown alone; the
  // page puts its own look on it, and the part is locked afterwards.
  virtual void ApplyAppearance(vx::VxUnit& part) = 0;

 private:
  void OnAppearance();
  void OnPatternChange();

  LookBindings look_;
};

}  // namespace kv::pages
