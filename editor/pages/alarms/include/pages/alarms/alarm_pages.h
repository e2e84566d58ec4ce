// The pages of the alarm sheets, made for the double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of the alarm bar page (459) and the alarm table page (329).
void RegisterAlarmPages();

}  // namespace kv::pages
