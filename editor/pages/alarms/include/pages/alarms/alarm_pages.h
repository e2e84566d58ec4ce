// The pages of the alarm and history sheets, made for the double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of the alarm bar page (459), the alarm table page (329), the
// history trend graph's pages (283, 280, 281) and the history data display's (480, 481).
void RegisterAlarmPages();

}  // namespace kv::pages
