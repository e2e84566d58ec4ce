// The names of a project's pages (the sheets of its document): the rules every page dialog
// checks on OK, the name comparison and the default names of new pages. Texts are UTF-8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class VxDocument;
}

namespace kv::project {

// A page name is stored as the screen record's title (40 GBK bytes) and as the sheet's
// name (32 characters).
inline constexpr size_t kPageNameBytes = 40;
inline constexpr size_t kPageNameCharacters = 32;

// The message of the first rule the name breaks, in the dialogs' order: empty, a digit
// first, a blank anywhere, then too long or a character GBK cannot store. Empty when the
// name keeps every rule.
std::string PageNameRefusal(std::string_view name);

// The names of the document's sheets in sheet order.
std::vector<std::string> SheetNames(const vx::VxDocument& document);

// Whether a name other than names[except] equals `name`. Letters A to Z count as their
// lower case, as the document's sheet lookup counts them, so no two sheets differ in case
// alone.
bool PageNameTaken(const std::vector<std::string>& names, std::string_view name, int except = -1);

// The default name of a new page: `base` followed by the number of pages plus one, or the
// first higher number no page has ("画面1" and "画面3" give "画面4").
std::string MakeUniqueName(const std::vector<std::string>& names, std::string_view base);

}  // namespace kv::project
