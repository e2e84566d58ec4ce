// The makers of the trend graph's and XY graph's pages: general 240 and 452, pens 242,
// axes 243 and 453.
#pragma once

namespace kv::pages {

void RegisterGraphPages();

}  // namespace kv::pages
