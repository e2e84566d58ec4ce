// The text page "文字" (dialog 254) of the multi-state sheets: per state the text, its font
// size, colour, margin, line and word spacing and one of nine alignments. The page edits the
// state table's record of its owner page's current state and that state's txt1 in the
// owner's preview at once; it writes no line: the owner page writes the table on apply.
//
// The state list 1011 holds a header row and then one row per state: its number ("S#")
// and its text ("文本").
#pragma once
#include "pages/buttons/multistate_page.h"

namespace kv::pages {

class CPolymorphismCharacter : public StateListPage {
 public:
  enum Id {
    kIdStates = 1011,
    kIdMargin = 1025,
    kIdMarginSpin = 1213,
    kIdSize = 1020,
    kIdColour = 1028,
    kIdLineSpacing = 1016,
    kIdLineSpacingSpin = 1134,
    kIdWordSpacing = 1033,
    kIdWordSpacingSpin = 1109,
    kIdText = 1015,
  };
  // The alignment buttons 1 .. 9, row by row from the top left.
  static constexpr int kAlignIds[9] = {1145, 1017, 1018, 1019, 1052, 1044, 1045, 1046, 1047};

  explicit CPolymorphismCharacter(parts::PartPropertyImage& image);

  void RefillStates(int count, int current) override;
  void ShowStateRecords(int state) override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnStateClicked();
  bool OnSpacing(int edit);
  void OnSize();
  void OnColour();
  void OnAlign(int alignment);
  void OnText();

  bool filling_ = false;  // the page itself puts a text into the text field
};

}  // namespace kv::pages
