// The font of a part whose text is a number or the clock: a font kind list (0 "一般字体",
// 1 "数码字体") and a size list that holds the normal sizes 16 to 128 or the digital
// "一号字体" to "三号字体" (32, 64, 128 pixels). The page keeps the size in pixels in one of
// its members and shows it on the preview's "SHAPE0.txt1" text.
#pragma once
#include "pages/general_page.h"

namespace kv::pages {

struct FontKindControls {
  int kind;    // the font kind list
  int size;    // the size list
  int pixels;  // the page's member of the size in pixels
};

inline constexpr const char* kNormalFontName = "宋体";
// The sizes of the normal font in pixels, as the size lists of text parts offer them.
inline constexpr int kTextFontSizes[] = {16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128};
// The size list's row of a font size; a size between two rows takes the one below it.
constexpr int TextSizeRow(int size) { return size <= 64 ? (size - 16) / 8 : (size - 80) / 16 + 7; }
inline constexpr const char* kDigitalFontName = "DigifaceWide";

// Selects the entry of `face` in a font list. A face the list lacks (a project made where
// other fonts are installed) becomes an entry of its own at the end, so the page shows the
// project's face as it is and keeps it. The row; -1 for an empty face the list lacks.
int SelectFontEntry(ui::Dialog& page, int list, const std::string& face);

// The kind list's two entries.
void FillFontKinds(GeneralPage& page, const FontKindControls& font);
// The size list for the kind.
void FillFontSizes(GeneralPage& page, const FontKindControls& font, bool digital);
// A size picked: the normal size of the index (16 outside 1 to 10) or the digital font.
void OnFontSizePicked(GeneralPage& page, const FontKindControls& font);
// The digital font on the preview at the picked size (none picked: the first).
void ApplyDigitalFont(GeneralPage& page, const FontKindControls& font);
// A kind picked: its sizes, the first picked. The digital font stores 29 until a size is
// picked while the preview shows 32; the normal font shows 16 and keeps the stored size.
void OnFontKindPicked(GeneralPage& page, const FontKindControls& font);

}  // namespace kv::pages
