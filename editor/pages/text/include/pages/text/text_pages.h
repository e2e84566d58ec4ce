// The makers of the ASCII input and display pages, the message display's pages and those of
// the time, date and weekday displays.
#pragma once

namespace kv::pages {

void RegisterTextPages();

}  // namespace kv::pages
