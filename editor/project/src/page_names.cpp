// The page name rules and default names.
#include "project/page_names.h"

#include "common/gbk.h"
#include "engine/api/document.h"

namespace kv::project {

namespace {
std::string FoldAscii(std::string_view text) {
  // Only A to Z change. The bytes of multibyte UTF-8 characters lie above that range and stay
  // whole.
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}
}  // namespace

// An empty result means the name is accepted. The empty name must be caught first, since the next
// test reads name[0].
std::string PageNameRefusal(std::string_view name) {
  if (name.empty()) return "画面名称不能为空!";
  if (name[0] >= '0' && name[0] <= '9') return "名称首位不能为数字!";
  if (name.find(' ') != std::string_view::npos) return "画面名称中不能含有空格!";
  const std::u16string wide = Utf8ToUtf16(name);
  const std::optional<std::string> stored = gbk::FromUtf16Checked(wide);
  // The name must exist in GBK and survive the way to UTF-16 and back, which malformed UTF-8 does
  // not.
  if (!stored || Utf16ToUtf8(wide) != name) return "画面名称中含有不能保存的字符!";
  // Two limits apply: bytes in the GBK form and UTF-16 units.
  if (stored->size() > kPageNameBytes || wide.size() > kPageNameCharacters) return "画面名称太长!";
  return {};
}

std::vector<std::string> SheetNames(const vx::VxDocument& document) {
  std::vector<std::string> names;
  for (int i = 0; i < document.GetSheetCount(); ++i) {
    const vx::VxSheet* sheet = document.GetSheet(i);
    // A missing sheet still gets an entry, so indexes match the sheet numbers.
    names.push_back(sheet != nullptr ? Utf16ToUtf8(sheet->Name()) : std::string());
  }
  return names;
}

// The page at index except is skipped, so a page can keep its own name.
bool PageNameTaken(const std::vector<std::string>& names, std::string_view name, int except) {
  const std::string folded = FoldAscii(name);
  for (size_t i = 0; i < names.size(); ++i)
    if (int(i) != except && FoldAscii(names[i]) == folded) return true;
  return false;
}

std::string MakeUniqueName(const std::vector<std::string>& names, std::string_view base) {
  // With three names the first try ends in 4, then 5 if that is taken. The list is finite, so a
  // free number is reached.
  for (size_t n = names.size() + 1;; ++n) {
    std::string candidate = std::string(base) + std::to_string(n);
    if (!PageNameTaken(names, candidate)) return candidate;
  }
}

}  // namespace kv::project
