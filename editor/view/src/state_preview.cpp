// CSmView: the display states of parts while editing. Bit buttons and bit lamps show their
// ON or OFF shape, multi-state parts one of their state shapes, picture displays one of
// their pictures and message displays one of their messages; the state combo of the
// properties bar lists the states of the selected part and stores the one picked in its
// property list.
#include <QComboBox>

#include <algorithm>
#include <string>

#include "common/gbk.h"
#include "editor/frame/command_layout.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv {

namespace {

int32_t KindOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

int32_t Number(const std::string& line) { return int32_t(std::atol(line.c_str())); }

// The kinds with display states: the line holding the state shown, and the line holding
// the number of states (0: two states).
struct StateLines {
  size_t shown;
  size_t count;
};
const StateLines* StateLinesOf(int32_t kind) {
  static const StateLines bit{56, 0}, lamp{25, 0}, multi{524, 522}, message{14, 15}, picture{14, 12};
  switch (kind) {
    case 1: return &bit;
    case 14: return &lamp;
    case 6:
    case 15:
    case 27: return &multi;
    case 7: return &message;
    case 26: return &picture;
    default: return nullptr;
  }
}

// The states a combo lists for the kind: two for bit parts, the count line's number else
// (at most what the kind's pages offer).
// A count line that is no number or out of range gives the nearest count the kind's pages
// offer: 2 to 32 states of multi-state buttons and lamps, 1 to 32 of graphic moves and
// picture displays, 1 to 128 messages.
int StateCount(int32_t kind, const parts::PartPropertyImage& image) {
  const StateLines* lines = StateLinesOf(kind);
  if (lines == nullptr) return 0;
  if (lines->count == 0) return 2;
  const int fewest = kind == 6 || kind == 15 ? 2 : 1;
  const int most = kind == 7 ? 128 : 32;
  return std::clamp(Number(image[lines->count]), fewest, most);
}

void SetShown(vx::VxUnit& unit, const std::string& member, bool shown) {
  parts::SetPropertyByPath(unit, member + ".Visible", shown);
}

}  // namespace

void CSmView::AddStateCommands() {
  auto& commands = frame_.Commands();
  auto bind = [&](int id, std::function<void()> handler) {
    if (!commands.Add({.id = id, .handler = handler})) commands.SetHandler(id, handler);
  };
  bind(kCmdStateOn, [this] { PreviewAllOn(); });
  bind(kCmdStateOff, [this] { PreviewAllOff(); });
}

// The part's list into the image; false for a damaged list (said by the read), whose flag
// is the read's own: a later double-click reads again.
bool CSmView::ReadStateLines(vx::VxUnit& unit) {
  g_currentUnit = &unit;
  ReadPartProperties();
  const bool damaged = damagedPart_;
  damagedPart_ = false;
  return !damaged;
}

void CSmView::UpdateStateCombo(vx::VxUnit* unit) {
  QComboBox* combo = frame_.StateCombo();
  if (unit == nullptr || combo == nullptr) return;
  const int32_t kind = KindOf(*unit);
  const StateLines* lines = StateLinesOf(kind);
  if (lines == nullptr) {
    if (combo->count() > 0) combo->setCurrentIndex(0);
    return;
  }
  if (!combo->isEnabled()) combo->setEnabled(true);
  if (!ReadStateLines(*unit)) return;
  const parts::PartPropertyImage& image = parts::PropertyImage();
  combo->clear();
  const int count = StateCount(kind, image);
  for (int i = 0; i < count; ++i) combo->addItem(QString::number(i));
  const int shown = Number(image[lines->shown]);
  if (kind == 1 || kind == 14) frame_.stateSimulation = shown;
  combo->setCurrentIndex(shown >= 0 && shown < count ? shown : -1);
}

void CSmView::SyncStateCombo(vx::VxUnit* unit) {
  int shown = 0;
  if (unit != nullptr) {
    if (const StateLines* lines = StateLinesOf(KindOf(*unit)); lines != nullptr && ReadStateLines(*unit))
      shown = Number(parts::PropertyImage()[lines->shown]);
  }
  if (QComboBox* combo = frame_.StateCombo()) combo->setCurrentIndex(shown >= 0 && shown < combo->count() ? shown : -1);
}

namespace {

// The ON (true) or OFF look of every bit part and picture display of the sheet.
void PreviewAll(vx::VxSheet& sheet, bool on) {
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    if (unit == nullptr) break;
    const int32_t kind = KindOf(*unit);
    if (kind == 1 || kind == 14) {
      SetShown(*unit, "SHAPE0", !on);
      SetShown(*unit, "SHAPE1", on);
    } else if (kind == 26) {
      for (int j = 1; j <= 32; ++j) SetShown(*unit, "rect" + std::to_string(j), false);
      SetShown(*unit, on ? "rect2" : "rect1", true);
    }
  }
}

}  // namespace

void CSmView::PreviewAllOn() { PreviewBitParts(true); }
void CSmView::PreviewAllOff() { PreviewBitParts(false); }

void CSmView::PreviewBitParts(bool on) {
  frame_.stateSimulation = on ? 1 : 0;
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return;
  // Showing a state changes nothing the project keeps.
  KeepModified([&] { PreviewAll(*sheet, on); });
  const std::vector<vx::VxUnit*>& selection = sheet->Selection();
  QComboBox* combo = frame_.StateCombo();
  if (selection.size() == 1 && combo != nullptr && (KindOf(*selection.front()) == 1 || KindOf(*selection.front()) == 14))
    combo->setCurrentIndex(on ? 1 : 0);
}

void CSmView::OnStateComboChanged(int state, int count) {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr || sheet->Selection().size() != 1) {
    ShowShellMessage("选择的控件数目超过一个!", mb::kOk | mb::kIconExclamation);
    return;
  }
  vx::VxUnit& unit = *sheet->Selection().front();
  if (!ReadStateLines(unit)) return;
  parts::PartPropertyImage& image = parts::PropertyImage();
  const int32_t kind = KindOf(unit);
  const std::string picked = std::to_string(state);
  if (kind == 26) {
    for (int i = 1; i <= count; ++i) SetShown(unit, "rect" + std::to_string(i), i == state + 1);
    image[14] = picked;
  } else if (kind == 7) {
    const size_t at = 22 + 5 * size_t(state < 0 ? 0 : state);
    parts::SetPropertyByPath(unit, "SHAPE0.txt1.text", gbk::ToUtf16(image[at + 2]));
    parts::SetPropertyByPath(unit, "SHAPE0.txt1.fontsize", Number(image[at]));
    parts::SetPropertyByPath(unit, "SHAPE0.txt1.fontcolor", Number(image[at + 1]));
    image[14] = picked;
  } else {
    for (int i = 0; i < count; ++i) SetShown(unit, "SHAPE" + std::to_string(i), i == state);
    if (kind == 1 || kind == 14) {
      image[kind == 1 ? 56 : 25] = picked;
      frame_.stateSimulation = state;
      if (state == 1) PreviewAllOn();
      if (state == 0) PreviewAllOff();
    } else if (kind == 6 || kind == 15 || kind == 27) {
      image[524] = picked;
    }
  }
  g_currentUnit = &unit;
  WritePartProperties();
}

}  // namespace kv
