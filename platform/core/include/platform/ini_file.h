// INI files with the private-profile semantics the suite's settings file "config.dll" was
// written with: sections and keys match without regard to case, the first section of a
// name is the one read and written, values are raw text after '=' with the blanks around
// them removed (no quotes or escapes are processed). A write replaces or adds exactly one
// line and keeps every other line of the file byte for byte, CRLF or LF alike. Lines
// starting with ';' are comments. Files are read whole, so lines of any length work.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The value of `key` in `section`, or `fallback` when the file, section or key is missing.
std::string IniRead(const std::string& file, std::string_view section, std::string_view key,
                    std::string_view fallback = {});
// The value read as a decimal integer: `fallback` when the key is missing, otherwise the
// number its leading digits (after an optional sign) give, 0 when there are none.
long IniReadInt(const std::string& file, std::string_view section, std::string_view key, long fallback);

// Sets `key` in `section` to `value`, creating the file, section or key as needed. The file
// is rewritten through a temporary file renamed over it. False when it cannot be written.
// Keys and values must be single lines; a value holding a line break is refused.
bool IniWrite(const std::string& file, std::string_view section, std::string_view key, std::string_view value);
// Removes `key` from `section` (its whole line), keeping every other line. True when the
// key is gone afterwards: also when the file, section or key was missing; false when the
// file cannot be read or written.
bool IniDelete(const std::string& file, std::string_view section, std::string_view key);

// The same operations on INI text in memory, for callers that hold a file's bytes.
std::optional<std::string> IniFind(std::string_view text, std::string_view section, std::string_view key);
std::string IniSet(std::string_view text, std::string_view section, std::string_view key, std::string_view value);
std::string IniErase(std::string_view text, std::string_view section, std::string_view key);

}  // namespace kv
