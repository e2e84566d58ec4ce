// The first page of a part's sheet: it owns the live preview of the part (a copy of the
// edited part in its own engine control), the macro list, and the apply of the whole sheet.
//
// Preview: control 1002, fitted into the group frame 1368 less 5, 10, 5, 5 pixels; grid off,
// an empty document in run mode, range 0, 0 to 92, 74, no scroll bars; the part copied from
// the canvas's selection sits at 27, 15, 80 x 82, unlocked while the page edits it.
//
// Apply (page 0's OnApply, which OK reaches first): the address checks of every page in
// page order; page 0's value checks (CheckValues); every page's lines into one image (the kind's reserved lines "0"); the text
// checks; then the image is the part's list: stored on the preview's part, read back, and
// the preview's part replaces the part on the screen. A refusal writes nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pages/part_page.h"

namespace vx {
class VxControl;
class VxUnit;
}  // namespace vx

namespace kv::pages {

inline constexpr int kIdPreview = 1002;
inline constexpr int kIdPreviewFrame = 1368;

// Where the part sits in a preview.
inline constexpr double kPreviewLeft = 27, kPreviewTop = 15, kPreviewWidth = 80, kPreviewHeight = 82;

// Empties a preview: grid off, a new document in run mode, range 0, 0 to 92, 74 (or to the
// right and bottom given), no scroll bars.
void ResetPreview(vx::VxControl& preview, double right = 92, double bottom = 74);
// A preview's range from 0, 0 to the right and bottom, without scroll bars.
void SetPreviewRange(vx::VxControl& preview, double right, double bottom);
// The preview's range from 0, 0 to the right and bottom; its part (unit 0) unlocked, put at
// left, top, width and height and locked again; nothing selected.
void PlaceLockedPart(vx::VxControl& preview, double right, double bottom, double left, double top, double width,
                     double height);
// Unit 0 of the preview's active sheet, null when there is none.
vx::VxUnit* PreviewPart(vx::VxControl& preview);
// Locked, Protect and SelectMode of a unit: 0, 0, 0 to edit it, 1, 1023, 1 when finished.
void Unlock(vx::VxUnit& unit);
void Lock(vx::VxUnit& unit);

// What a preview's part is beyond its shapes: its name, kind (Id) and list. A merge of its
// state shapes or an outline pasted in its place makes a new unit, which takes them over.
struct PartIdentity {
  std::u16string name;
  int32_t id = 0;
  std::u16string description;
  void Take(vx::VxUnit& part);
  void Give(vx::VxUnit& part) const;
};

// A colour button of a single-state page: the page's number (Member) that holds its colour
// and the property of the preview's part that shows it.
struct ColourBinding {
  int control;
  int member;
  const char* path;
};

// The check box "same address" of a button that writes one word or bit and watches another:
// while it is ticked, the watch field and its keypad are disabled and show the write text,
// and the watch slot takes the write slot's fields.
struct SameAddressFields {
  int box;
  int write, writeSlot;
  int watch, watchKeypad, watchSlot;
};

class GeneralPage : public PartPage {
 public:
  GeneralPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
              std::span<const PageCheck> checks = {}, std::span<const AddressField> addresses = {});
  ~GeneralPage() override;

  vx::VxControl& Preview() { return *preview_; }
  vx::VxUnit* Part() { return PreviewPart(*preview_); }

  bool OnApply() override;
  // The checks of the apply that follow every page's addresses and come before the lines
  // are written; false after the refusal was shown.
  virtual bool CheckValues() { return true; }

  // The outline on the engine's clipboard in place of the preview's part, as the
  // appearance gallery leaves it: at the old part's top and left (-4, 1 without one),
  // 80 x 82, unlocked, with the old part's name, kind and list. Null when nothing was
  // pasted.
  vx::VxUnit* PasteOutline();

 protected:
  // Base set-up and the preview with the edited part in it. Without a part in the preview
  // ("Error 1." or "Error 2." was shown) the page is left unloaded and refuses OK.
  bool OnInitDialog() override;
  bool Loaded() const { return loaded_; }
  // The macro list (list, its label, the check box "使用宏指令"): one row "name (ID : n)"
  // per compiled macro; the box is enabled only while compiled macros exist.
  void FillMacroList(int box, int list);
  // The box's effect: the list and its label shown or hidden, entry 0 chosen when shown.
  void ShowMacroList(int box, int list, int label);
  // The button and the preview from the member; the button's colour into the member and the
  // preview (its command's handler).
  void LoadColour(const ColourBinding& colour);
  // The box's effect (unticked: the watch field enabled, focused and all selected), and the
  // write text followed while it is ticked.
  void ShowSameAddress(const SameAddressFields& same);
  void FollowWriteAddress(const SameAddressFields& same);
  void OnColour(const ColourBinding& colour);

 private:
  vx::VxControl* preview_ = nullptr;  // the dialog's control 1002
  bool loaded_ = false;
};

}  // namespace kv::pages
