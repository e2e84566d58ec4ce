// The pages of the meter, scale, bar and tank graph and slider sheets, made for the
// double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of these pages with the view.
void RegisterMeterPages();

}  // namespace kv::pages
