// The main frame's operations on all pages of the project document.
#include "editor/frame/page_operations.h"

#include <array>

#include "border/screen_border.h"
#include "common/format.h"
#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"

namespace kv {

namespace {

// Edits every sheet of the open document through a few small helpers that find the units "road"
// and "Lock1" to "Lock4", show or hide them, colour and place them, and change their order. The
// functions walk the sheets with ForEachSheet; those that lay out, prepare, restore or clear
// helper units do so inside a VxCommit and push it after the walk. PreparePagesForImage and
// RestorePagesForEditing are counterparts: the first puts "road" in and hides the borders, the
// second takes it out and shows them again. The two searches at the end only read.
constexpr std::u16string_view kRoad = u"road";
constexpr std::array<std::u16string_view, 4> kBorderNames = {u"Lock1", u"Lock2", u"Lock3", u"Lock4"};

// The id starts at 0, so a get_Id that writes nothing gives 0, which is neither kHelperUnitId nor
// a restored kind.
int32_t IdOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

void Show(vx::VxUnit& unit, bool visible) {
  bool now = false;
  unit.get_Visible(now);
  if (now != visible) unit.put_Visible(visible ? 1 : 0);
}

// A negative `line` or `front` leaves that colour alone, while `back` always applies. Units that
// are not VxFilledUnit are passed over.
void Colour(vx::VxUnit& unit, int32_t back, int32_t line, int32_t front = -1) {
  auto* shape = dynamic_cast<vx::VxFilledUnit*>(&unit);
  if (shape == nullptr) return;
  if (shape->BackColor() != back) shape->SetBackColor(back);
  if (line >= 0 && shape->LineColor() != line) shape->SetLineColor(line);
  if (front >= 0 && shape->FrontColor() != front) shape->SetFrontColor(front);
}

void Place(vx::VxUnit& unit, double left, double top, double width, double height) {
  double l = 0, t = 0, w = 0, h = 0;
  unit.get_Left(l);
  unit.get_Top(t);
  unit.get_Width(w);
  unit.get_Height(h);
  if (l != left) unit.put_Left(left);
  if (t != top) unit.put_Top(top);
  if (w != width) unit.put_Width(width);
  if (h != height) unit.put_Height(height);
}

// Sends the units to the back one after the other, so the last ends up lowest; nothing
// moves when they already lie so.
void SendToBack(vx::VxSheet& sheet, const std::vector<vx::VxUnit*>& units) {
  bool inPlace = true;
  // Index 0 is the lowest unit, so the list must lie there in reverse: of four units, units[0]
  // belongs at index 3 and units[3] at index 0.
  for (size_t i = 0; i < units.size(); ++i) inPlace = inPlace && sheet.UnitAt(int(units.size() - 1 - i)) == units[i];
  if (inPlace) return;
  for (vx::VxUnit* unit : units) unit->SendToBack(true);
}

// The result follows the order of kBorderNames and leaves out names the sheet lacks, so it may
// hold fewer than four. That order decides the stacking in SendToBack: Lock4 ends up lowest.
std::vector<vx::VxUnit*> BorderUnits(const vx::VxSheet& sheet) {
  std::vector<vx::VxUnit*> units;
  for (std::u16string_view name : kBorderNames)
    if (vx::VxUnit* unit = sheet.UnitByName(name)) units.push_back(unit);
  return units;
}

void DeleteRoad(vx::VxSheet& sheet) {
  if (vx::VxUnit* road = sheet.UnitByName(kRoad)) sheet.DeleteUnit(road);
}

// The border units shown, at the back and in their colours.
void ShowBorders(vx::VxSheet& sheet) {
  const std::vector<vx::VxUnit*> units = BorderUnits(sheet);
  for (vx::VxUnit* unit : units) Show(*unit, true);
  SendToBack(sheet, units);
  for (vx::VxUnit* unit : units) {
    // Lock1 and Lock2 get a grey fill and keep their line colour; the other two become white in
    // both.
    const bool band = unit->Name() == kBorderNames[0] || unit->Name() == kBorderNames[1];
    if (band) Colour(*unit, view::kBorderGrey, -1);
    else Colour(*unit, view::kBorderWhite, view::kBorderWhite);
  }
}

// Folds only A to Z and matches anywhere in the name, so "MyLOCK2b" and "lock10" both count.
bool HoldsLockName(std::u16string_view name) {
  std::u16string lower(name);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  for (std::u16string_view lock : {u"lock1", u"lock2", u"lock3", u"lock4"})
    if (lower.find(lock) != std::u16string::npos) return true;
  return false;
}

// Deletes the units of a sheet that pass `doomed`, looking at the same index again after
// each deletion.
template <class Doomed>
void DeleteUnitsWhere(vx::VxSheet& sheet, Doomed doomed) {
  for (int i = 0; i < sheet.UnitCount();) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    // The index stays only after a successful deletion, when the next unit has moved into this
    // place. A deletion that fails moves on, or the loop would never end.
    if (unit != nullptr && doomed(*unit) && sheet.DeleteUnit(unit) == 0) continue;
    ++i;
  }
}

// Runs `f(sheet, index)` on every sheet of the document.
template <class F>
void ForEachSheet(vx::VxDocument& document, F f) {
  // A null sheet is skipped but still counted, so `i` stays the document's sheet index, which the
  // callers use for the screen table.
  for (int i = 0; i < document.GetSheetCount(); ++i)
    if (vx::VxSheet* sheet = document.GetSheet(i)) f(*sheet, i);
}

}  // namespace

bool IsRestoredKind(int kind) {
  return (kind >= 1 && kind <= 7) || (kind >= 12 && kind <= 17) || (kind >= 19 && kind <= 28) ||
         (kind >= 30 && kind <= 34) || (kind >= 56 && kind <= 58) || (kind >= 77 && kind <= 81);
}

void LayoutPageBorders(vx::VxDocument& document, const project::ScreenTable& screens) {
  vx::VxCommit commit(document, true);
  ForEachSheet(document, [&](vx::VxSheet& sheet, int i) {
    DeleteRoad(sheet);
    ShowBorders(sheet);
    // The test comes after the two calls above, so a sheet past the table still loses "road" and
    // shows its borders, only at their old places.
    if (i >= project::kScreenTableEntries) return;  // no record gives its size
    const project::ScreenTableEntry& page = screens[size_t(i)];
    for (const view::BorderRect& r : view::ScreenBorderRects(page.width, page.height))
      if (vx::VxUnit* unit = sheet.UnitByName(r.name)) Place(*unit, r.left, r.top, r.width, r.height);
  });
  commit.Push();
}

void DeleteHelperUnits(vx::VxDocument& document) {
  vx::VxCommit commit(document, true);
  ForEachSheet(document, [](vx::VxSheet& sheet, int) {
    // Border units carry the same id, so only the name test keeps them from being deleted here.
    DeleteUnitsWhere(sheet, [](const vx::VxUnit& u) { return IdOf(u) == kHelperUnitId && !HoldsLockName(u.Name()); });
  });
  commit.Push();
}

void RestorePagesForEditing(vx::VxDocument& document) {
  // Remembered before anything changes; -1 means there was no active sheet and nothing to put
  // back.
  const int active = document.ActiveSheet() != nullptr ? document.IndexOfSheet(document.ActiveSheet()) : -1;
  // Runs before the commit below is opened, because it opens and pushes one of its own.
  DeleteHelperUnits(document);
  vx::VxCommit commit(document, true);
  ForEachSheet(document, [](vx::VxSheet& sheet, int) {
    DeleteRoad(sheet);
    ShowBorders(sheet);
    for (int j = 0; j < sheet.UnitCount(); ++j)
      if (vx::VxUnit* unit = sheet.UnitAt(j); unit != nullptr && IsRestoredKind(IdOf(*unit))) Show(*unit, true);
  });
  commit.Push();
  if (active >= 0 && document.IndexOfSheet(document.ActiveSheet()) != active) document.SetActiveSheetIndex(active);
}

void PreparePagesForImage(vx::VxDocument& document, const project::ScreenTable& screens) {
  vx::VxCommit commit(document, true);
  ForEachSheet(document, [&](vx::VxSheet& sheet, int i) {
    vx::VxUnit* road = sheet.UnitByName(kRoad);
    if (road == nullptr) {
      road = vx::VxCreateUnit(document, &sheet, u"rect", 0, 0, kRoadSize, kRoadSize);
      // A sheet whose "road" cannot be created is left as it was, with its borders shown and its
      // bounds unchanged.
      if (road == nullptr) return;
      road->SetName(kRoad);
    }
    Show(*road, true);
    road->SendToBack(true);
    const int32_t back = i < project::kScreenTableEntries ? screens[size_t(i)].backColor : 0xFFFFFF;
    Colour(*road, back, back, back);
    // The sheet itself is placed here, giving it the same bounds as "road".
    Place(sheet, 0, 0, kRoadSize, kRoadSize);
    const std::vector<vx::VxUnit*> borders = BorderUnits(sheet);
    for (vx::VxUnit* unit : borders) Show(*unit, false);
    SendToBack(sheet, borders);
    // Moving the borders to the back puts them below "road", so it is sent down once more. With
    // all four present the order from the bottom is road, Lock4, Lock3, Lock2, Lock1.
    road->SendToBack(true);
  });
  commit.Push();
}

void DeleteHistoryParts(vx::VxDocument& document) {
  ForEachSheet(document, [&](vx::VxSheet& sheet, int i) {
    document.SetActiveSheetIndex(i);
    DeleteUnitsWhere(sheet, [](const vx::VxUnit& u) { return IdOf(u) == 77 || IdOf(u) == 80; });
  });
}

int FindPageIndex(const vx::VxDocument& document, const std::string& itemText) {
  for (int i = 0; i < document.GetSheetCount(); ++i) {
    const vx::VxSheet* sheet = document.GetSheet(i);
    // The text is rebuilt and compared whole: the sheet at index 4 named "Main" matches only
    // "004:Main". The index keeps sheets of the same name apart.
    if (sheet != nullptr && Format("%03d:", i) + Utf16ToUtf8(sheet->Name()) == itemText) return i;
  }
  return -1;
}

int FindPageNamed(const vx::VxDocument& document, const std::string& name, bool last) {
  int found = -1;
  for (int i = 0; i < document.GetSheetCount(); ++i) {
    const vx::VxSheet* sheet = document.GetSheet(i);
    if (sheet == nullptr || Utf16ToUtf8(sheet->Name()) != name) continue;
    found = i;
    // With `last` the scan goes on and each later match replaces `found`.
    if (!last) break;
  }
  return found;
}

}  // namespace kv
