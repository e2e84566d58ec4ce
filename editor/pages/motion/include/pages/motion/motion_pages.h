// The pages of the dynamic circle, dynamic rectangle and graphic move sheets, made for the
// double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of these pages with the view.
void RegisterMotionPages();

}  // namespace kv::pages
