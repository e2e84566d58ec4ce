// The pages of the dynamic circle and dynamic rectangle sheets, made for the double-click
// dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of these pages with the view.
void RegisterMotionPages();

}  // namespace kv::pages
