// The makers of the macro part pages (the timer's).
#pragma once

namespace kv::pages {

void RegisterMacroPages();

}  // namespace kv::pages
