// The splash window: a borderless window with the product picture in the middle of the
// screen while the main frame builds itself, closed by its own 3000 ms timer only (keys and
// clicks do not close it). The program decides whether it may appear; without its picture
// there is none.
#pragma once
#include <string>

#include <QPixmap>
#include <QWidget>

namespace kv {

// The picture in the program folder (680 x 274).
std::string SplashPicturePath();

class SplashWindow : public QWidget {
 public:
  static constexpr int kTimerHide = 1;
  static constexpr int kShowMs = 3000;

  // Whether the splash may appear (set once by the program's start).
  static void EnableSplashScreen(bool enable);
  // Shows the splash centred over `parent`'s screen when it may appear, none is shown yet
  // and its picture loads; true when one is shown.
  static bool ShowSplashScreen(QWidget* parent);
  // Closes the one shown (nothing without one).
  static void HideSplashScreen();
  // The one shown, null when none.
  static SplashWindow* Current();

  // How long the frame's creation lets the splash be seen before it goes on (running the
  // event loop meanwhile); 1000 ms, tests set 0.
  static int StartWaitMs();
  static void SetStartWaitMs(int ms);

  ~SplashWindow() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SplashWindow(QWidget* parent, QPixmap picture);
  QPixmap picture_;
};

}  // namespace kv
