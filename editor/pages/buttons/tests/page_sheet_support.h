// The editor as the program makes it, with the button and lamp pages registered and a
// project of two screens open: parts placed with the insert commands and their sheets
// opened by a double-click on the canvas, as the user does.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialog_service.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/test_files.h"
#include "view_support.h"

namespace vx {
class VxControl;
class VxDocument;
class VxUnit;
}  // namespace vx

namespace kv::pages::test {

using kv::test::IdOf;
using kv::test::Lines;
using kv::test::Property;

class PageSheets {
 public:
  PageSheets();
  vx::VxDocument& Doc();
  vx::VxSheet& Screen();
  // A part placed with the insert command; null when none was placed. `changed` replaces
  // lines of its list.
  vx::VxUnit* Insert(int command, const std::vector<std::pair<size_t, std::string>>& changed = {});
  // Selects the unit alone and double-clicks it; `edit` runs on the open sheet, which is
  // cancelled afterwards when the edit left it open. False when no sheet opened.
  bool Edit(vx::VxUnit* unit, const std::function<void(ui::PropertySheet&)>& edit);
  // Opens the part, lets `edit` set the sheet whose page 0 is a `Page`, presses OK and
  // expects the sheet closed or (closes false) still open. False when no sheet or no such
  // page opened.
  template <class Page>
  bool OkOn(vx::VxUnit* part, const std::function<void(ui::PropertySheet&, Page&)>& edit, bool closes = true);
  // The part on the screen after an OK (the edited copy is the last unit).
  vx::VxUnit* Placed();
  // Message boxes shown from `from` on.
  std::vector<std::string> MessagesFrom(size_t from) const;
  size_t MessageCount() const { return e_.Messages().size(); }

  kv::test::Editor e_;
  std::string path_;
  // The user's own pictures: a folder apart from the project's and the program's, where
  // the engine loads no picture by its name.
  kv::test::TempDir pictures_{"kv_user_pictures"};
};

// A unit's left, top, width and height.
std::array<double, 4> Bounds(vx::VxUnit& unit);

// The appearance gallery standing in with a part template of the program folder
// ("Default/<kind>.dll") as its outline, until the stand-in goes: it copies the template's
// part to the clipboard and ends with OK while `answer` is true, else it is cancelled.
class TemplateGallery {
 public:
  TemplateGallery(const std::filesystem::path& program, int kind);
  ~TemplateGallery();
  bool Loaded() const { return loaded_; }
  bool answer = false;

 private:
  std::unique_ptr<vx::VxControl> gallery_;
  bool loaded_ = false;
};

// Message boxes that take the focus while they are open, as the program's real ones do:
// the field that had it loses it to the box's window and gets it back when the box closes.
// The boxes are still answered and recorded by the service that was in use.
class FocusTakingBoxes : public DialogService {
 public:
  FocusTakingBoxes();
  ~FocusTakingBoxes() override;
  DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
  FileDialogResult FileDialog(const FileDialogRequest& request) override { return previous_->FileDialog(request); }

 private:
  DialogService* previous_;
};

// The page's control focused in its active sheet, as a click into it leaves it; false when
// the focus did not get there.
bool FocusControl(ui::Dialog& page, int id);
// Typed into the focused control over its selected text, then `key` pressed there: real key
// events.
void TypeAndPress(ui::Dialog& page, int id, const std::string& text, int key);

template <class Page>
Page* PageOf(ui::PropertySheet& sheet, int index) {
  return dynamic_cast<Page*>(sheet.Page(index));
}

template <class Page>
bool PageSheets::OkOn(vx::VxUnit* part, const std::function<void(ui::PropertySheet&, Page&)>& edit, bool closes) {
  bool page = false;
  const bool opened = Edit(part, [&](ui::PropertySheet& sheet) {
    Page* g = PageOf<Page>(sheet, 0);
    if (g == nullptr) return;
    page = true;
    edit(sheet, *g);
    sheet.Click(ui::kIdOk);
    EXPECT_EQ(sheet.InModalLoop(), !closes);
  });
  return opened && page;
}

}  // namespace kv::pages::test
