// The refusals of a part sheet's OK, one table row each: the row's settings are made on
// a freshly opened sheet and OK is pressed; the sheet stays open, the row's messages are
// the ones shown, and the part keeps its place and its list. A row's `after` looks at the
// open sheet after the refusal.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/api/model.h"
#include "page_sheet_support.h"

namespace kv::pages::test {

template <class Sheet>
struct Refusal {
  const char* name;
  std::function<void(Sheet&)> set;
  std::vector<std::string> messages;
  std::function<void(Sheet&)> after = {};
};

// `edit` opens the part's sheet and runs its argument on it (as PageSheets::Edit does).
template <class Sheet, class Edit>
void ExpectRefusals(PageSheets& sheets, vx::VxUnit* part, Edit edit, std::span<const Refusal<Sheet>> cases) {
  const std::u16string before = part->Description();
  for (const Refusal<Sheet>& c : cases) {
    SCOPED_TRACE(c.name);
    size_t seen = 0;
    bool open = false;
    ASSERT_TRUE(edit(part, [&](Sheet& s) {
      seen = sheets.MessageCount();
      c.set(s);
      s.sheet.Click(ui::kIdOk);
      open = s.sheet.InModalLoop();
      if (open && c.after) c.after(s);
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(sheets.MessagesFrom(seen), c.messages);
    EXPECT_EQ(sheets.Placed(), part);
    EXPECT_EQ(part->Description(), before);
  }
}

}  // namespace kv::pages::test
