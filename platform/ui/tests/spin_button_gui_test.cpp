// The up-down buttons beside a number edit, pressed as the user presses them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include "platform/ui/spin_button.h"

namespace kv::ui {
namespace {

TEST(SpinButton, StepsTheBuddyWithinItsRange) {
  QLineEdit edit;
  SpinButton spin;
  spin.SetBuddy(&edit);
  spin.SetRange(10, 0);  // either way round
  EXPECT_EQ(spin.Low(), 0);
  EXPECT_EQ(spin.High(), 10);
  const struct {
    const char* name;
    const char* before;
    bool up;
    const char* after;
  } cases[] = {
      {"up", "5", true, "6"},         {"down", "5", false, "4"},
      {"at the top", "10", true, "10"}, {"at the bottom", "0", false, "0"},
      {"above the range", "99", false, "10"}, {"negative", "-4", true, "0"},
      {"no number", "12a", true, "0"},  {"empty", "", false, "0"},
      {"blanks around", " 7 ", true, "8"},
  };
  // A number is stepped first and then clamped: 99 down is 98, which becomes 10, not 9. Text that
  // is not wholly a number goes to the low end without a step, so "12a" up gives 0, not 1 or 13.
  for (const auto& c : cases) {
    edit.setText(QString::fromUtf8(c.before));
    (c.up ? spin.UpButton() : spin.DownButton())->click();
    EXPECT_EQ(edit.text().toStdString(), c.after) << c.name;
  }
}

TEST(SpinButton, AWrappingSpinGoesRoundAtItsEnds) {
  QLineEdit edit;
  SpinButton spin;
  spin.SetBuddy(&edit);
  spin.SetRange(1, 8);
  spin.SetWrap(true);
  const struct {
    const char* before;
    bool up;
    const char* after;
  } cases[] = {{"8", true, "1"}, {"1", false, "8"}, {"4", true, "5"}, {"4", false, "3"}, {"12", true, "8"}};
  for (const auto& c : cases) {
    edit.setText(QString::fromUtf8(c.before));
    (c.up ? spin.UpButton() : spin.DownButton())->click();
    EXPECT_EQ(edit.text().toStdString(), c.after) << c.before << (c.up ? " up" : " down");
  }
}

TEST(SpinButton, WithoutABuddyAPressDoesNothing) {
  SpinButton spin;
  // With no buddy there is no text to step, and the press must not upset the later ones: once a
  // buddy is set, the same spin takes 3 down to 2.
  spin.UpButton()->click();
  QLineEdit edit("3");
  spin.SetBuddy(&edit);
  spin.SetRange(0, 5);
  spin.DownButton()->click();
  EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

}  // namespace
}  // namespace kv::ui
