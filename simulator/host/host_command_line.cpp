// The simulator's command line rules (see host_command_line.h).
#include "simulator/host/host_command_line.h"

#include <sys/stat.h>

#include "common/format.h"

// Turns the start arguments into a host_start_args or a refusal number, and turns such a number
// into the text shown to the user. A number outside the list gives an empty string rather than
// null, so a caller can test its first character.
const char* host_refusal_text(int number) {
  switch (number) {
    case host_refuse_not_from_editor: return "[70001] 请从组态软件启动程序！";
    case host_refuse_no_archive: return "[10082] 请从组态软件启动程序！";
    case host_refuse_portrait: return "[10084] 此型号不支持竖屏模式！";
    case host_refuse_no_picture: return "[10087] 此型号不支持仿真模拟！";
    default: return "";
  }
}

static bool is_file(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

int host_parse_command_line(const std::vector<std::string>& args, const std::string& fallback_archive,
                            host_start_args* out) {
  if (args.size() < 5) return host_refuse_not_from_editor;
  // Filled locally and copied out only at the end, so a refusal leaves `out` untouched.
  host_start_args parsed;
  parsed.model_type = kv::ParseLeadingInt(args[3]);
  // A portrait value still returns 0 here; host_run refuses it afterwards.
  parsed.orientation = kv::ParseLeadingInt(args[4]);
  parsed.archive_path = args[1];
  if (!is_file(parsed.archive_path)) {
    if (!is_file(fallback_archive)) return host_refuse_no_archive;
    parsed.archive_path = fallback_archive;
  }
  const std::string mode = lower(args[2]);
  // Any other word keeps the default run mode, 1, the same as "-off".
  if (mode == "-off") parsed.run_mode = 1;
  if (mode == "-on") parsed.run_mode = 0;
  *out = parsed;
  return 0;
}
