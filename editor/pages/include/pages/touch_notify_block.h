// The touch condition and the notify bit of an advanced page "高级": a touch is accepted only
// while a control bit is in a state (受位控制, the control bit 1025 with its keypad 1071 and
// the valid state radios 1017 "1" / 1018 "0") or only from a lowest user level on
// (受用户等级控制, the level list 1191), the two excluding each other; and an optional
// notify bit (1031, the bit 1015 with its keypad 1047) with the state the panel writes to
// it (radios 1019 "1" / 1052 "0"). The block's lines, checks and keypads are rows of the
// page's tables; the page's dialog places the controls, and only the labels' ids differ
// between the dialogs.
#pragma once
#include <array>
#include <cstddef>

#include "editor/shell/address_text.h"
#include "pages/part_page.h"

namespace kv::pages {

struct TouchNotifyIds {
  static constexpr int kTouchByBit = 1029;
  static constexpr int kControlBit = 1025;
  static constexpr int kControlKeypad = 1071;
  static constexpr int kValid1 = 1017;
  static constexpr int kValid0 = 1018;
  static constexpr int kTouchByLevel = 1030;
  static constexpr int kLevel = 1191;
  static constexpr int kNotify = 1031;
  static constexpr int kNotifyBit = 1015;
  static constexpr int kNotifyKeypad = 1047;
  static constexpr int kNotify1 = 1019;
  static constexpr int kNotify0 = 1052;
};

// Where a page keeps the block: its lines, address slots, the page's two members for the
// radios' states and its labels' ids.
struct TouchNotifyLayout {
  int touchByBitLine, controlBitLine, validStateLine;
  int touchByLevelLine, levelLine;
  int notifyLine, notifyBitLine, notifyStateLine;
  int controlSlot, notifySlot;
  int validMember, notifyMember;
  int controlLabel, validLabel, levelLabel, notifyLabel, notifyStateLabel;
  // A part with both conditions set opens with the level condition alone (else with the
  // bit condition alone).
  bool levelWinsOnOpen;
};

constexpr std::array<PageLine, 8> TouchNotifyLines(const TouchNotifyLayout& l) {
  using F = LineForm;
  using I = TouchNotifyIds;
  return {{{l.touchByBitLine, F::kFlag, I::kTouchByBit},
           {l.controlBitLine, F::kAddress, I::kControlBit, l.controlSlot},
           {l.validStateLine, F::kMember, l.validMember},
           {l.touchByLevelLine, F::kFlag, I::kTouchByLevel},
           {l.levelLine, F::kChoice, I::kLevel},
           {l.notifyLine, F::kFlag, I::kNotify},
           {l.notifyBitLine, F::kAddress, I::kNotifyBit, l.notifySlot},
           {l.notifyStateLine, F::kMember, l.notifyMember}}};
}

// The addresses are checked only while their box is ticked, both as bits.
constexpr std::array<PageCheck, 2> TouchNotifyChecks(const TouchNotifyLayout& l) {
  using I = TouchNotifyIds;
  return {{{PageCheck::Kind::kBitAddress, I::kTouchByBit, I::kControlBit, l.controlSlot, "高级页面-控制位地址"},
           {PageCheck::Kind::kBitAddress, I::kNotify, I::kNotifyBit, l.notifySlot, "高级页面-通知位地址"}}};
}

constexpr std::array<AddressField, 2> TouchNotifyAddresses(const TouchNotifyLayout& l) {
  using I = TouchNotifyIds;
  return {{{I::kControlBit, I::kControlKeypad, l.controlSlot, kAddressBit},
           {I::kNotifyBit, I::kNotifyKeypad, l.notifySlot, kAddressBit}}};
}

// A page's own rows and the block's in one table.
template <class Row, size_t N, size_t M>
constexpr std::array<Row, N + M> JoinRows(const std::array<Row, N>& a, const std::array<Row, M>& b) {
  std::array<Row, N + M> rows{};
  for (size_t i = 0; i < N; ++i) rows[i] = a[i];
  for (size_t i = 0; i < M; ++i) rows[N + i] = b[i];
  return rows;
}

// The block's handlers on a page; the page's table holds its rows.
class TouchNotifyBlock {
 public:
  TouchNotifyBlock(PartPage& page, const TouchNotifyLayout& layout);
  // After the page's LoadLines: the level list's entries must be there before, so the
  // page's OnInitDialog calls FillLevels first.
  void FillLevels();
  void Load();
  void OnTouchByBit();
  void OnTouchByLevel();
  void OnNotify();

 private:
  PartPage& page_;
  const TouchNotifyLayout& layout_;
};

}  // namespace kv::pages
