// The pages of the button and lamp sheets, made for the double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of the button and lamp pages with the view.
void RegisterButtonPages();

}  // namespace kv::pages
