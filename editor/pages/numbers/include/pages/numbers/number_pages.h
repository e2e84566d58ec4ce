// The pages of the numeric sheets, made for the double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of the numeric display's pages with the view.
void RegisterNumberPages();

}  // namespace kv::pages
