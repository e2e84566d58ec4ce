// The touch script of a headless run (QVHMI_SCRIPT, see host_app.h): its text read into
// steps the program plays one after another. Plain C++ (no Qt), so the build without Qt
// tests and fuzzes it.
//
// One command a line, words separated by blanks; empty lines and lines whose first word
// starts with '#' are skipped; a number that does not read is 0 (see
// kv::ParseLeadingInt), a word missing at the end of a line is 0 or empty:
//   wait <ms>            let the simulator run (a negative time is 0)
//   press <x> <y>        left button down at a window point; first waits (at most 5 s)
//                        until the panel took the last release, which a press before
//                        it would otherwise end in its place
//   move <x> <y>         the mouse moved to a window point with the left button down
//   release              left button up
//   png <file>           writes the window picture (relative to the frames folder)
//   await <ms> <file>    waits until the file exists (relative to the frames folder),
//                        at most <ms>: a test outside answers a picture this way
//   menu <id>            a menu command
//   quit                 saves the retained data and ends
// Any other first word becomes a step of its own that the program reports and passes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum host_touch_op {
  host_touch_wait,
  host_touch_press,
  host_touch_move,
  host_touch_release,
  host_touch_png,
  host_touch_menu,
  host_touch_quit,
  host_touch_await,
  host_touch_unknown,  // `word` holds the command as given
};

struct host_touch_step {
  host_touch_op op = host_touch_unknown;
  int a = 0;         // wait, await: milliseconds (>= 0); press, move: x; menu: command id
  int b = 0;         // press, move: y
  std::string word;  // png, await: the file name; unknown: the command
};

// The steps of `text`, in order.
std::vector<host_touch_step> host_parse_touch_script(std::string_view text);

// Where "png <name>" writes and "await" looks: `name` itself when it is absolute, empty or no frames folder
// is set, else `name` in the frames folder.
std::string host_touch_png_path(const std::string& name, const std::string& frames_folder);
