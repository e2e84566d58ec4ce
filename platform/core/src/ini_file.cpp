// INI files read and written line by line, keeping every line the caller did not change.
#include "platform/ini_file.h"

#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "common/file_io.h"
#include "common/format.h"

namespace kv {

namespace {

// Blanks around names and values; a stray '\r' (a line end cut in half) counts as one.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One line of the file: its text without the line end, and where it starts and ends.
struct Line {
  std::string_view text;  // without "\r\n" or "\n"
  size_t begin = 0;       // offset of the line in the file
  size_t end = 0;         // offset after the line's end (after '\n', or the file's end)
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t stop = nl == std::string_view::npos ? text.size() : nl;
    std::string_view body = text.substr(pos, stop - pos);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back({body, pos, next});
    pos = next;
  }
  return lines;
}

// "[name]" gives name; other lines give nothing.
bool SectionName(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.empty() || line[0] != '[') return false;
  size_t close = line.find(']');
  *name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// "key = value" gives both, trimmed; comments and lines without '=' give nothing.
bool KeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  return true;
}

// The lines of the first section called `section`: [first, last) indexes after its header;
// header is the header's index, or -1 when there is no such section.
struct SectionSpan { long header = -1; size_t first = 0, last = 0; };

SectionSpan FindSection(const std::vector<Line>& lines, std::string_view section) {
  SectionSpan span;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!SectionName(lines[i].text, &name)) continue;
    if (span.header >= 0) {
      span.last = i;
      return span;
    }
    if (SameName(name, Trim(section))) {
      span.header = long(i);
      span.first = i + 1;
    }
  }
  span.last = lines.size();
  return span;
}

}  // namespace

std::optional<std::string> IniFind(std::string_view text, std::string_view section, std::string_view key) {
  const auto lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  if (span.header < 0) return std::nullopt;
  for (size_t i = span.first; i < span.last; ++i) {
    std::string_view k, v;
    if (KeyValue(lines[i].text, &k, &v) && SameName(k, Trim(key))) return std::string(v);
  }
  return std::nullopt;
}

std::string IniSet(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view eol =
      text.find("\r\n") != std::string_view::npos ? "\r\n" : text.find('\n') != std::string_view::npos ? "\n" : "\r\n";
  const auto lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  const std::string keyText(Trim(key));
  std::string out;

  if (span.header < 0) {
    out.assign(text);
    if (!out.empty() && out.back() != '\n') out += eol;
    out += "[" + std::string(Trim(section)) + "]";
    out += eol;
    out += keyText + "=" + std::string(value);
    out += eol;
    return out;
  }
  // Replace the key's line, keeping its spelling and line end.
  for (size_t i = span.first; i < span.last; ++i) {
    std::string_view k, v;
    if (!KeyValue(lines[i].text, &k, &v) || !SameName(k, keyText)) continue;
    const size_t keyStart = lines[i].begin + size_t(k.data() - lines[i].text.data());
    out.assign(text.substr(0, keyStart));
    out += std::string(k) + "=" + std::string(value);
    out.append(text.substr(lines[i].begin + lines[i].text.size()));
    return out;
  }
  // Add the key after the section's last line that is not blank.
  size_t after = size_t(span.header);
  for (size_t i = span.first; i < span.last; ++i)
    if (!Trim(lines[i].text).empty()) after = i;
  const Line& anchor = lines[after];
  out.assign(text.substr(0, anchor.end));
  if (out.empty() || out.back() != '\n') out += eol;
  out += keyText + "=" + std::string(value);
  if (anchor.end < text.size() || text.back() == '\n') out += eol;
  out.append(text.substr(anchor.end));
  return out;
}

std::string IniErase(std::string_view text, std::string_view section, std::string_view key) {
  const auto lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  if (span.header < 0) return std::string(text);
  for (size_t i = span.first; i < span.last; ++i) {
    std::string_view k, v;
    if (!KeyValue(lines[i].text, &k, &v) || !SameName(k, Trim(key))) continue;
    std::string out(text.substr(0, lines[i].begin));
    out.append(text.substr(lines[i].end));
    return out;
  }
  return std::string(text);
}

namespace {

// An INI file is the user's own: one reached through a link is written where the link
// points, and the link stays.
bool WriteSettingsText(const std::string& file, const std::string& text) {
  return WriteFileReplacing(file, text, FileLinks::kFollow) == FileStatus::kOk;
}

}  // namespace

std::string IniRead(const std::string& file, std::string_view section, std::string_view key,
                    std::string_view fallback) {
  std::string text;
  if (!ReadWholeFile(file, text)) return std::string(fallback);
  auto value = IniFind(text, section, key);
  return value ? *value : std::string(fallback);
}

long IniReadInt(const std::string& file, std::string_view section, std::string_view key, long fallback) {
  std::string text;
  if (!ReadWholeFile(file, text)) return fallback;
  auto value = IniFind(text, section, key);
  if (!value) return fallback;
  return kv::ParseLeadingInt(*value);
}

bool IniWrite(const std::string& file, std::string_view section, std::string_view key, std::string_view value) {
  auto oneLine = [](std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; };
  if (!oneLine(section) || !oneLine(key) || !oneLine(value) || Trim(key).empty() ||
      key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos)
    return false;
  std::string text;
  if (!ReadWholeFile(file, text) && ::access(file.c_str(), F_OK) == 0) return false;
  return WriteSettingsText(file, IniSet(text, section, key, value));
}

bool IniDelete(const std::string& file, std::string_view section, std::string_view key) {
  std::string text;
  if (!ReadWholeFile(file, text)) return ::access(file.c_str(), F_OK) != 0;
  const std::string updated = IniErase(text, section, key);
  if (updated.size() == text.size()) return true;
  return WriteSettingsText(file, updated);
}

}  // namespace kv
