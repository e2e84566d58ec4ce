// The simulator program: the command line the editor starts it with, the refusals, the
// window with the panel picture and its LCD, and the headless mode.
//
// Command line: archive path, run mode "-on" or "-off", model type, orientation flag, and
// two more integers (the page size) that are accepted and not read.
//
// Headless mode (for tests and for a user without a display): the environment variable
// QVHMI_HEADLESS=1 keeps the window off screen (so does QT_QPA_PLATFORM=offscreen);
// without it and without a display the program says so and ends with exit code 1;
// QVHMI_FRAMES=<folder> writes every new frame there as "frame.png";
// QVHMI_SCRIPT=<file> runs a touch script, one command a line:
//   wait <ms>            let the simulator run
//   press <x> <y>        left button down at a window point (the LCD starts at 59, 72)
//   release              left button up
//   png <file>           writes the window picture (relative to the frames folder)
//   menu <id>            a menu command: 32774 restart, 32776 clear retained, 32772 exit
//   quit                 saves the retained data and ends (also the end of the script)
// Exit codes: 0 after the exit command, a quit or a closed window; 1 after a refusal, a
// missing display or an unreadable script.
#pragma once
#include <string>
#include <vector>

struct host_start_args {
  std::string archive_path;
  int run_mode = 1;     // 1 "-off", 0 "-on"
  int model_type = 3;
  int orientation = 0;  // non-zero: portrait, which the simulator refuses
};

// Numbered refusals of the start, shown in a box captioned "提示".
enum {
  host_refuse_not_from_editor = 70001,  // fewer than four arguments
  host_refuse_no_archive = 10082,       // the archive (and the fallback) do not exist
  host_refuse_portrait = 10084,
  host_refuse_no_picture = 10087,
};
const char* host_refusal_text(int number);

// Checks the arguments (args[0] is the program). Returns 0 and fills `out`, or the number
// of the refusal. `fallback_archive` is tried when the named archive does not exist.
int host_parse_command_line(const std::vector<std::string>& args, const std::string& fallback_archive,
                            host_start_args* out);

// Runs the program; returns its exit code.
int host_run(int argc, char** argv);
