// The outline button "外形" (1174) of the bit button and the bit lamp: the appearance
// gallery's outline replaces the part in page 0's preview, and the label page's texts and
// pictures and both states' colours and fills go onto it again.
#pragma once

namespace kv::pages {

class CMark;
class TwoStatePage;

// Runs the appearance gallery; on OK rebuilds the preview from the outline it left on the
// engine's clipboard. The user's clipboard is given back afterwards.
void OnAppearance(TwoStatePage& page);
// The rebuild itself (the outline is on the clipboard); `label` is the sheet's label page,
// null when it has none.
void ApplyGalleryLook(TwoStatePage& page, CMark* label);

}  // namespace kv::pages
