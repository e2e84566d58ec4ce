// The outline button "外形" (1174) of the buttons and the bit lamp: the appearance
// gallery's outline replaces the part in page 0's preview, and the label page's texts and
// pictures and the states' colours and fills go onto it again.
#pragma once
#include <span>

#include "pages/general_page.h"

namespace kv::pages {

class LabelLookOwner;
class StateLabelPage;
class SingleStatePage;
class TwoStatePage;

// Runs the appearance gallery; on OK rebuilds the preview from the outline it left on the
// engine's clipboard. The user's clipboard is given back afterwards.
void OnAppearance(TwoStatePage& page);
// The rebuild itself (the outline is on the clipboard); `label` is the sheet's label page,
// null when it has none.
void ApplyGalleryLook(TwoStatePage& page, StateLabelPage* label);
// A single-state part: the outline shows state 0 in the colours of the buttons and the fill
// of the pattern list, then the label page's text (unless empty) and picture (if any).
void OnSingleStateAppearance(SingleStatePage& page, std::span<const ColourBinding> colours, int patternList);
// The label page's texts (unless empty) and pictures of `states` states onto the outline.
void ApplyLabelLook(LabelLookOwner& page, StateLabelPage& label, int states);

}  // namespace kv::pages
