// Screen numbers after a page is deleted. A screen is numbered by its sheet's index, so
// deleting sheet d moves every later screen down by one; a reference to d itself falls
// back to screen 0.
#pragma once

#include "project/tables.h"

namespace kv::project {

// value below deleted: value; equal: 0; above: value - 1.
int ShiftIndexAfterDelete(int deleted, int value);

// The screens the panel settings name: the screen-saver screen and the load screen while
// they are switched on, and the start screen. The caller has removed the sheet already.
void RenumberScreenRefsAfterDelete(ProjectTables& tables, int deleted);

}  // namespace kv::project
