// The installed suite's version texts: the outside component "RQGetVersion" of the program
// folder reports them; without it the version number is "3.1.1500.618" and the text the
// editor shows stays as it was. Read at start-up for the status bar and the about box, and
// by every update check.
#pragma once
#include "editor/frame/update_check.h"

namespace kv {

// Fills localVersion and localVersionText of the update values; the version rule's result.
// Safe on any thread.
int GetLocalVersion();

}  // namespace kv
