// The pages of the dynamic circle, dynamic rectangle, graphic move and flow block sheets,
// made for the double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of these pages with the view.
void RegisterMotionPages();

}  // namespace kv::pages
