// The simulator window: the panel picture with the panel's LCD inside it, mouse presses on
// the LCD as touches, a drag anywhere else moves the window, and the context menu.
#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

#include "simulator/host/host_app.h"

// Menu command ids of the context menu.
enum {
  host_cmd_exit = 32772,
  host_cmd_restart = 32774,
  host_cmd_clear_retained = 32776,
};

// Where the LCD lies in the panel picture.
enum { host_lcd_origin_x = 59, host_lcd_origin_y = 72, host_panel_width = 593, host_panel_height = 462 };

// The panel picture: a bezel drawn at start-up around a black LCD opening.
QImage host_panel_picture();
// Maps a client point to an LCD point; false outside the LCD area
// (59 <= x <= 539, 72 < y <= 392).
bool host_window_to_lcd(int x, int y, int* lcd_x, int* lcd_y);
// Deletes every file in the Flash folder and its sub-folders, keeping the folders; a Flash
// folder that is a link is left alone (logged), and no link inside is followed.
void host_delete_flash_files();

class QMenu;

class QvhmiWindow : public QWidget {
 public:
  explicit QvhmiWindow(const host_start_args& args, QWidget* parent = nullptr);
  ~QvhmiWindow() override;

  // Loads the archive, allocates the display and starts the firmware. False when the
  // display could not be allocated (the window then shows the picture only).
  bool start_runtime();
  // The picture the window shows now: the panel with the LCD composed in.
  QImage compose() const;
  // Runs a menu command.
  void command(int id);
  // Left button down, moved while down, and up at a client point, as the mouse gives them.
  void press(int x, int y);
  void move(int x, int y);
  void release();
  // Saves the retained data and stops everything (exit and close).
  void shut_down();
  // The serial device of the menu: stored in the settings and the link reopened on it; a
  // refused path or a settings file that cannot be written is said in a message box.
  void choose_serial_device(const std::string& path);
  // The serial failure the window shows above the LCD ("" when the link is fine).
  const std::string& serial_message() const { return serial_message_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void refresh();
  void serial_menu_add(QMenu* menu);
  void serial_path_ask();
  void teardown();
  void restart_threads();

  host_start_args args_;
  QImage panel_;
  QImage shown_;
  QTimer refresh_timer_;
  bool running_ = false;
  unsigned last_frame_ = 0;
  uint32_t serial_problem_seen_ = 0;
  std::string serial_message_;
};

// Headless mode: the frame writer and the touch script (see host_app.h).
bool host_headless();
// True when the window would need a display and none is there (no DISPLAY or
// WAYLAND_DISPLAY for the window systems Qt would pick).
bool host_display_missing();
// Writes `image` as PNG through the atomic file writer (a link in `path`'s place is refused).
bool host_write_png(const QImage& image, const std::string& path);
