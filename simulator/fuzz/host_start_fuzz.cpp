// Feeds arbitrary bytes to the readers of what the simulator is started with: the whole
// input as a touch script, and its lines as the command line's arguments. A step read
// from the script that breaks the reader's rules (a negative wait, a word on a command
// that takes none) stops the run.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/host/host_command_line.h"
#include "simulator/host/host_touch_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  for (const host_touch_step& step : host_parse_touch_script(text)) {
    if ((step.op == host_touch_wait || step.op == host_touch_await) && step.a < 0) std::abort();
    const bool has_word = step.op == host_touch_png || step.op == host_touch_await || step.op == host_touch_unknown;
    if (!has_word && !step.word.empty()) std::abort();
    if (step.op == host_touch_unknown && (step.word.empty() || step.word[0] == '#')) std::abort();
    (void)host_touch_png_path(step.word, "frames");
  }

  std::vector<std::string> args{"QVHMI"};
  for (size_t start = 0; start <= text.size() && args.size() < 16;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  host_start_args parsed;
  const int refusal = host_parse_command_line(args, "", &parsed);
  if (refusal != 0 && *host_refusal_text(refusal) == '\0') std::abort();
  return 0;
}
