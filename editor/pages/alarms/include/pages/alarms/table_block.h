// What the alarm tables' page and the history data display's page share: the lists of
// title and row font sizes, the font list, and the check of the row count.
#pragma once
#include <string>

#include "platform/ui/dialog.h"

namespace kv::pages {

inline constexpr const char* kTableTitleSizes[] = {"16字高", "24字高", "32字高", "40字高", "48字高", "56字高"};
inline constexpr const char* kTableTextSizes[] = {"16x16", "16x32", "32x16", "32x32", "32x48", "48x32", "48x48"};

// The list takes the editor's font names, at most `maximum`; their number.
int FillTableFonts(ui::Dialog& page, int list, int maximum);
// Selects the stored face (GBK); one the list lacks is shown as it is (SelectFontEntry), an
// empty one shows the entry three before the end.
void SelectTableFont(ui::Dialog& page, int list, int fonts, const std::string& stored);
// Digits only (an empty field passes); otherwise "行数输入不合法!", the field focused with
// its text selected, and false.
bool CheckTableRows(ui::Dialog& page, int edit);

}  // namespace kv::pages
