// The general page of a multi-state part (the multi-state button and the multi-state lamp):
// up to 32 state shapes SHAPE0 .. SHAPE31 in the preview, one shown at a time. The state
// field 1015 (up-down 1134) picks the shown state; the colour buttons 1213, 1214, 1215 and
// the style list 1326 edit its border (rc1.backColor), pattern (rc2.frontColor) and back
// colour (rc2.backColor) and its fill; field 1016 (up-down 1109) holds the number of states,
// 2 .. 32.
//
// The looks of all 32 states live in the editor's state tables while the sheet is open:
// the page loads StateTextTable and StateColorTable from the part's lines when it opens and
// writes all 32 records of each back on apply, whatever the number of states; the states
// above the number of states stay in the part, hidden.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/shell/editing_tables.h"
#include "pages/general_page.h"

namespace kv::ui {
class Grid;
}  // namespace kv::ui

namespace kv::pages {

// Where a multi-state part keeps its state tables: the text records, the picture records
// and the colour records of states 0 .. 31, and the number of states.
struct StateLines {
  int text;     // 7 lines a state: margin, font size, font colour, line and word spacing,
                // alignment, text
  int picture;  // 5 lines a state: margin, source, fit, position, name
  int colour;   // 4 lines a state: border, pattern, background colour, pattern index
  int count;    // the number of states as typed
};
inline constexpr StateLines kMultiStateLines{10, 234, 394, 522};

// A number typed with the digits 0-9 only; false for an empty text or any other character.
// A number too long for an int reads as a very large one.
bool DigitsValue(const std::string& text, int* value);

// The controls both general pages place alike: the preview's frame, the hidden name, the
// outline button, the state field and the state's colours and pattern.
std::vector<ui::ControlSpec> MultiStateLookControls();
// A state list's two columns, both centred: the state number ("S#", 40 pixels) and its
// text ("文本", 100 pixels).
void ShapeStateColumns(ui::Grid& grid);

// A page of the sheet that shows one state of its owner page's part (the text and picture
// pages): it is brought to the owner's state and given the number of states.
class StateFollower {
 public:
  virtual ~StateFollower() = default;
  // The state list refilled with `count` rows and row `current` selected.
  virtual void RefillStates(int count, int current) = 0;
  // The list and the fields show the records of the state.
  virtual void ShowStateRecords(int state) = 0;
  // The picture of the state on the engine's clipboard; false when the page keeps none.
  virtual bool CopyStatePicture(int /*state*/) { return false; }
};

class MultiStatePage;

// The text and picture pages: a list of the states (a header row, then per state its number
// and a second column) whose click shows that state in every page of the sheet, and the
// owner page's current state that every action works on.
class StateListPage : public PartPage, public StateFollower {
 public:
  StateListPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, int list, const char* header);
  // The state list's row of a state.
  static int RowOf(int state) { return state + 1; }

 protected:
  MultiStatePage* Owner() const;
  // The owner's current state, 0 .. 31.
  int State() const;
  void SetUpStateList();
  // `count` rows, the second column from `text`, row `current` selected.
  void FillStateList(int count, int current, const std::function<std::string(int)>& text);
  // The clicked row's state shown in this page, made the owner's state and followed by the
  // other pages; -1 when no state row is clicked.
  int ShowClickedState();
  void SetRowText(int state, const std::string& text);

 private:
  int list_;
  const char* header_;
};

// The fields in which a multi-state page keeps its number of states and data type, and the
// fewest states it takes.
struct StateCountField {
  int count;
  int dataType;
  int minimum;
};

class MultiStatePage : public GeneralPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdStateLabel = 1027,
    kIdDataType = 1021,
    kIdWatchLabel = 1036,
    kIdWatchAddress = 1223,
    kIdWatchKeypad = 1065,
    kIdCountLabel = 1035,
    kIdState = 1015,
    kIdStateSpin = 1134,
    kIdCount = 1016,
    kIdCountSpin = 1109,
    kIdBorderColour = 1213,
    kIdPatternColour = 1214,
    kIdBackColour = 1215,
    kIdPattern = 1326,
  };
  static constexpr int kMinStates = 2;
  static constexpr StateCountField kButtonCount{kIdCount, kIdDataType, kMinStates};
  static constexpr int kWatchSlot = 0;
  static constexpr int kShownLine = 524;

  // `caption`: the caption of the page's own messages; `count`: where the number of states
  // and the data type are edited.
  MultiStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                 std::span<const PageCheck> checks, std::span<const AddressField> addresses, const char* caption,
                 const StateCountField& count = kButtonCount);

  int CurrentState() const { return curState_; }
  const char* Caption() const { return caption_; }
  // The number of states in the count field; a text that is none, or below 1, counts as 1 (the
  // state field then has only state 0 to go to).
  int StateCount() const;

  // The look operations the sheet's other pages call on their owner page.
  // State s shown and made the current state, its colours in the controls and its text
  // record on its text; a state at or above the number of states puts the highest state
  // into the state field instead.
  void SetStateVisible(int state);
  void ShowStateColors(int state);
  void ApplyStateTextStyle(const StateTextRecord& record) { ApplyStateTextStyleAt(curState_, record); }
  void ApplyStateTextStyleAt(int state, const StateTextRecord& record);
  void ApplyStateTextAlign(int alignment);
  // The state up-down limited to 0 .. count-1, for a count the page takes only.
  void SetStateSpinRange(int count);
  // The state lists of the following pages refilled with `count` rows, the state of the
  // state field the current one and selected in them.
  void RefillStateLists(int count);
  // The following pages brought to the current state.
  void ShowStateInPages();
  // The picture on the engine's clipboard becomes the PICTURE of state s, placed against
  // its rc2 by fit, position and margin (see PlaceStatePicture); the state's former picture
  // goes and its text stays above the picture. Nothing happens before the page has opened,
  // without a picture on the clipboard or without the state shape.
  void RebuildStateShapes(int state, int fit, int position, int margin);
  // State s without its PICTURE; a state without one is re-formed from its other units.
  void RebuildExternPicture(int state);
  // The outline on the engine's clipboard in place of the preview's part, with the colours,
  // fills, texts and pictures of all 32 states, showing the state of the state field.
  void ApplyGalleryLook();

  void StoreLines(parts::PartPropertyImage& lines) const override;
  // The texts of the states below the number of states hold no line break; when they pass,
  // their records go onto the preview's states, as the part is stored from it.
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  // The style list and spins, the preview with its part, the lines and the state tables
  // loaded, the opening state shown. `shownLine`: the line of the state shown on opening.
  bool OpenStates(int shownLine);

 private:
  // False, after the count message, for a count outside the page's minimum .. 32.
  bool CountAccepted();
  // The count field's check: a refused count keeps the lists as they are; an accepted one
  // sets the state range and the state lists of the other pages.
  bool OnCountChecked();
  void OnStateChanged();
  void OnColour(int control);
  void OnPattern();
  void OnAppearance();
  void ShowOnly(int state);
  // The picture of the state from the sheet's picture page on the engine's clipboard.
  bool CopyStatePicture(int state) const;

  const char* caption_;
  StateCountField count_;
  int curState_ = 0;
  bool ready_ = false;
  int patternCode_ = 0;
};

}  // namespace kv::pages
