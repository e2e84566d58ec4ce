// The simulator's command line: what the editor starts it with, and the numbered refusals
// of a start. Plain C++ (no Qt), so the build without Qt tests and fuzzes it.
//
// Command line: archive path, run mode "-on" or "-off", model type, orientation flag, and
// two more integers (the page size) that are accepted and not read.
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
// of the refusal. `fallback_archive` is tried when the named archive is no regular file.
// The numbers read as atoi reads them (leading digits, 0 for none), saturated at the
// 32-bit range.
int host_parse_command_line(const std::vector<std::string>& args, const std::string& fallback_archive,
                            host_start_args* out);
