// The normal and digital fonts of number and clock parts.
#include "pages/font_kind.h"

#include <algorithm>
#include <string>

#include "common/gbk.h"
#include "parts/property_path.h"

namespace kv::pages {

namespace {

// Fills the font kind and size lists and turns the user's picks into a pixel size, kept in a page
// member, and into the font of the preview's text. Row 1 of the kind list means digital, an order
// set by FillFontKinds. The size rows depend on that kind, so a change of kind has to refill the
// size list.
constexpr const char* kFontDigitalSizes[] = {"一号字体", "二号字体", "三号字体"};
constexpr int kFontDigitalPixels[] = {32, 64, 128};

void ShowFontSize(GeneralPage& page, int pixels) {
  if (vx::VxUnit* part = page.Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.FontSize", int32_t(pixels));
}

void ShowFontName(GeneralPage& page, const char* name) {
  if (vx::VxUnit* part = page.Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontname", gbk::ToUtf16(name));
}

}  // namespace

// Selects the first row equal to the face and appends a face the list lacks. An empty face without
// a row returns -1 and leaves the selection alone.
int SelectFontEntry(ui::Dialog& page, int list, const std::string& face) {
  int row = -1;
  for (int i = 0; i < page.ItemCount(list) && row < 0; ++i)
    if (page.ItemString(list, i) == face) row = i;
  if (row < 0 && !face.empty()) row = page.AddItemString(list, face);
  if (row >= 0) page.SetItemSel(list, row);
  return row;
}

void FillFontKinds(GeneralPage& page, const FontKindControls& font) {
  page.ResetItemContent(font.kind);
  for (const char* kind : {"一般字体", "数码字体"}) page.AddItemString(font.kind, kind);
}

void FillFontSizes(GeneralPage& page, const FontKindControls& font, bool digital) {
  page.ResetItemContent(font.size);
  if (digital)
    for (const char* size : kFontDigitalSizes) page.AddItemString(font.size, size);
  else
    for (int size : kTextFontSizes) page.AddItemString(font.size, std::to_string(size));
}

void OnFontSizePicked(GeneralPage& page, const FontKindControls& font) {
  if (page.ItemSel(font.kind) == 1) {
    ApplyDigitalFont(page, font);
    return;
  }
  const int index = page.ItemSel(font.size);
  // Rows 1 to 10 take their size from the table; row 0, no selection and higher rows fall back to
  // 16.
  page.SetMember(font.pixels, index >= 1 && index <= 10 ? kTextFontSizes[index] : 16);
  ShowFontSize(page, page.Member(font.pixels));
}

void ApplyDigitalFont(GeneralPage& page, const FontKindControls& font) {
  ShowFontName(page, kDigitalFontName);
  // No selection (-1) is raised to row 0. Row 0 gives 32 pixels, row 2 gives 128, and a row past
  // the table gives 32.
  const int index = std::max(page.ItemSel(font.size), 0);
  page.SetMember(font.pixels, index <= 2 ? kFontDigitalPixels[index] : 32);
  ShowFontSize(page, page.Member(font.pixels));
}

void OnFontKindPicked(GeneralPage& page, const FontKindControls& font) {
  page.ResetItemContent(font.size);
  if (page.ItemSel(font.kind) == 1) {
    // The size list is still empty here, so the preview starts at the first digital size, 32
    // pixels.
    ApplyDigitalFont(page, font);
    FillFontSizes(page, font, true);
    page.SetMember(font.pixels, 29);
  } else {
    FillFontSizes(page, font, false);
    ShowFontName(page, kNormalFontName);
    ShowFontSize(page, 16);
  }
  page.SetItemSel(font.size, 0);
}

}  // namespace kv::pages
