// The block the table pages share.
#include "pages/alarms/table_block.h"

#include <algorithm>

#include "common/gbk.h"
#include "editor/shell/shell_state.h"
#include "pages/font_kind.h"
#include "platform/dialog_service.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

// Fills a page's font list, selects the stored font in it and refuses a row count that has a
// character other than a digit. The fill comes first: its return value places the fallback
// selection.
int FillTableFonts(ui::Dialog& page, int list, int maximum) {
  const int fonts = int(std::min(FontNameList.size(), size_t(maximum)));
  for (int i = 0; i < fonts; ++i) page.AddItemString(list, FontNameList[size_t(i)]);
  return fonts;
}

void SelectTableFont(ui::Dialog& page, int list, int fonts, const std::string& stored) {
  if (SelectFontEntry(page, list, gbk::ToUtf8(stored)) < 0) page.SetItemSel(list, fonts - 3);
}

bool CheckTableRows(ui::Dialog& page, int edit) {
  // No range is checked: "25" passes, while "2x" and "-1" go on to the message.
  if (page.ItemText(edit).find_first_not_of("0123456789") == std::string::npos) return true;
  Dialogs().MessageBox("行数输入不合法!", "Kestrun", mb::kOk | mb::kIconExclamation);
  DialogEditField field(page, edit);
  field.Focus();
  field.Select(0, -1);
  return false;
}

}  // namespace kv::pages
