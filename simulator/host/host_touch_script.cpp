// The touch script's reader (see host_touch_script.h).
#include "simulator/host/host_touch_script.h"

#include "common/format.h"

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next blank-separated word of `line` from `pos`; empty at the end of the line.
std::string_view next_word(std::string_view line, size_t& pos) {
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !is_blank(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

}  // namespace

std::vector<host_touch_step> host_parse_touch_script(std::string_view text) {
  struct command { std::string_view name; host_touch_op op; int numbers; bool word; };
  static const command commands[] = {
      {"wait", host_touch_wait, 1, false},   {"press", host_touch_press, 2, false},
      {"move", host_touch_move, 2, false},   {"release", host_touch_release, 0, false},
      {"png", host_touch_png, 0, true},
      {"menu", host_touch_menu, 1, false},   {"quit", host_touch_quit, 0, false},
      {"await", host_touch_await, 1, true},
  };
  std::vector<host_touch_step> steps;
  size_t line_start = 0;
  while (line_start < text.size()) {
    size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    const std::string_view line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;

    size_t pos = 0;
    const std::string_view name = next_word(line, pos);
    if (name.empty() || name[0] == '#') continue;
    host_touch_step step;
    step.word = std::string(name);
    for (const command& c : commands) {
      if (c.name != name) continue;
      step.op = c.op;
      step.word.clear();
      if (c.numbers > 0) step.a = kv::ParseLeadingInt(next_word(line, pos));
      if (c.numbers > 1) step.b = kv::ParseLeadingInt(next_word(line, pos));
      if (c.word) step.word = std::string(next_word(line, pos));
      break;
    }
    if ((step.op == host_touch_wait || step.op == host_touch_await) && step.a < 0) step.a = 0;
    steps.push_back(std::move(step));
  }
  return steps;
}

std::string host_touch_png_path(const std::string& name, const std::string& frames_folder) {
  if (name.empty() || name[0] == '/' || frames_folder.empty()) return name;
  return frames_folder + "/" + name;
}
