// The makers of the ASCII input and display pages and of the time and date displays.
#pragma once

namespace kv::pages {

void RegisterTextPages();

}  // namespace kv::pages
