// The makers of the ASCII input and ASCII display pages.
#pragma once

namespace kv::pages {

void RegisterTextPages();

}  // namespace kv::pages
