// The editor's log of technical events, "debug.log" in the folder "Log" of the program
// folder. Every entry is the local date and time, a tab and the caller's text; entries are
// separated by CR LF, so the file neither begins nor ends with a line break. The file only
// grows. Entries come from the user-interface thread and from workers (compile, transfer);
// one lock serialises them, so no entry is lost to another thread holding the file.
#pragma once
#include <string>
#include <string_view>

namespace kv {

// The longest entry, date and time included; a longer text is cut.
inline constexpr size_t kDebugLogEntryLimit = 1023;

// Appends one entry. 1 when it was written, 0 when the log file could not be opened or
// written (the entry is lost; callers ignore this).
int WriteDebugLog(std::string_view text);
// The same for callers that drop the result.
void WriteDebugLogText(const char* text);

// Full path of the log file.
std::string DebugLogPath();

}  // namespace kv
