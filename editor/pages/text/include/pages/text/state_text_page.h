// The two pages the message display and the weekday display share in kind: a first page
// whose preview shows the text of one state of the part (the state field 1015, its spin
// 1134), with the look of its frame (border, pattern and background colour, fill pattern,
// outline); and the text page "文字" that edits each state's text, font size and colour
// through a list of the states (1011: a header row, then "S#" and "文本" of each state).
//
// The states' records live in a table of the kind while the sheet is open: the first page
// loads it from the lines when it opens and writes it back on OK; the text page writes no
// line. The first page's state is the one the text page shows; both show it on the first
// page's preview at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pages/look_page.h"

namespace kv::pages {

// What every state keeps of its text; the kinds add their own fields.
struct StateText {
  std::string text;  // GBK
  int32_t fontSize = 16;
  int32_t colour = 0;
};

class StateTextListPage;

class StateTextLookPage : public LookPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdState = 1015,
    kIdStateSpin = 1134,
    kIdBorderColour = 1213,
    kIdPatternColour = 1214,
    kIdBackColour = 1215,
    kIdPattern = 1326,
  };
  enum LookMember { kBorder = 0, kPatternColour = 1, kBack = 2, kShownState = 3 };

  int CurrentState() const { return Member(kShownState); }
  const char* Caption() const { return caption_; }
  // The record of a state (0 to StateRecords() - 1).
  virtual StateText& Record(int state) = 0;
  virtual int StateRecords() const = 0;
  // The number of states the text page lists.
  virtual int ListedStates() const = 0;
  // The state's record on the preview's text.
  virtual void PreviewState(int state) = 0;
  // A state made the current one and shown (a state the part cannot show is put right).
  virtual void ShowState(int state) = 0;
  // The state field set as the user would: its check makes the state current.
  void SetStateField(int state);

  // The controls both first pages place alike (with the state spin in its place).
  static std::vector<ui::ControlSpec> LookControls();

 protected:
  StateTextLookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                    std::span<const PageCheck> checks, std::span<const AddressField> addresses, const char* caption);

  // The pattern list, the preview with its part, the lines loaded (the state line among
  // them as member kShownState), the look shown. False without a part.
  bool OpenStateLook();
  void SetStateRange(int low, int high);
  void SetCurrentState(int state) { SetMember(kShownState, state); }
  bool Ready() const { return ready_; }
  void SetReady() { ready_ = true; }
  // The text page of the sheet, null before it is made.
  StateTextListPage* TextPage() const;
  // A state at the state field's check: the kind's rules.
  virtual void OnStateChange() = 0;
  void ApplyAppearance(vx::VxUnit& part) override;
  // The texts of states 0 to count - 1 checked for line breaks ("文字页面-状态" i "文本").
  bool CheckStateTexts(int count);

 private:
  void OnStateKillFocus();

  const char* caption_;
  bool ready_ = false;
};

class StateTextListPage : public PartPage {
 public:
  enum Id { kIdStates = 1011, kIdText = 1015, kIdSize = 1020, kIdColour = 1028 };

  // The list's rows of states 0 to count - 1, the row of `current` selected.
  void RefillStates(int count, int current);
  // The list selects the state and the fields show its record.
  void ShowStateRecord(int state);
  static int RowOf(int state) { return state + 1; }
  // The controls both text pages place alike: the list, the text, the size and colour.
  static std::vector<ui::ControlSpec> TextControls();

 protected:
  StateTextListPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image);
  StateTextLookPage* Owner() const;
  // The owner's current state, within its records.
  int State() const;
  bool OnInitDialog() override;
  // The kind's own fields of the state's record.
  virtual void ShowOwnFields(int state) = 0;
  // The state's text in the preview's SHAPE0.txt1.<path>.
  void SetTextPath(const char* path, int32_t value);

 private:
  void OnStateClicked();
  void OnText();
  void OnSize();
  void OnColour();

  bool filling_ = false;  // the page itself puts a text into the text field
};

}  // namespace kv::pages
