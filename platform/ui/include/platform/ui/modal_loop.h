// Nested event loops: the modal loop of a dialog or form, and the popup loop of a drop-down
// form. Loops nest; an inner loop always ends before the loop around it returns, so a loop
// ended while another runs inside it returns once the inner one is over, with its own
// result. When the program quits, every running loop ends with 0.
#pragma once
#include <functional>
#include <memory>

class QWidget;

namespace kv::ui {

class ModalLoop {
 public:
  enum class Ending { Ended, WindowGone, Quit };

  ModalLoop();
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Runs until End, the destruction of `watched` (when given) or the program's quit.
  // Returns End's result, else 0. An End given while the loop did not run is kept and ends
  // the next Run at once.
  int Run(QWidget* watched = nullptr);
  // Run for a window shown modally: the window becomes application-modal, is shown, raised
  // and activated; afterwards it is hidden, its modality is given back and the window that
  // was active before is activated again.
  int RunModal(QWidget* window);
  void End(int result);
  bool IsRunning() const { return running_; }
  // How the last Run ended.
  Ending LastEnding() const { return ending_; }

  // Loops (modal and popup) running now on the user-interface thread.
  static int Depth();

 private:
  struct Impl;
  Impl* d_;
  bool running_ = false;
  bool pendingEnd_ = false;
  int result_ = 0;
  Ending ending_ = Ending::Ended;
};

// The loop of a popup window shown at a point: keyboard input of the program goes to the
// popup; a left or right button press outside it (while no window holds the mouse) closes
// it and still reaches the window under the mouse; a change of the program's activation
// closes it with 0. Ends when the popup is hidden or destroyed (result: End's, else 0) or
// by End.
class PopupLoop {
 public:
  PopupLoop();
  ~PopupLoop();
  PopupLoop(const PopupLoop&) = delete;
  PopupLoop& operator=(const PopupLoop&) = delete;

  // Shows nothing itself: the caller places and shows the popup first.
  int Run(QWidget* popup);
  void End(int result);

 private:
  struct Impl;
  std::shared_ptr<Impl> d_;
};

// For tests: an action run inside the next loop that starts, modal or popup (dialogs,
// message boxes and file dialogs of the Qt service, forms), with the loop's window (null
// when it has none or it is gone), once the loop runs.
// Actions are taken in order, one per loop, so nested loops take the following ones.
void QueueModalActionForTesting(std::function<void(QWidget* window)> action);
// Actions queued and not yet taken.
int PendingModalActionsForTesting();

}  // namespace kv::ui
