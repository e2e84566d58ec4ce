// The link records of the open project, for the address checks and texts of the pages.
#pragma once
#include "address/link_settings.h"

namespace kv::project {

// The two link records of the open project's tables (FillLinkRecords of Tables().links),
// filled anew at each call; link 1 first.
const kv::LinkSettings* OpenProjectLinkRecords();

}  // namespace kv::project
