// Screen numbers after a page is deleted.
#include "project/screen_refs.h"

namespace kv::project {

// Keeps stored screen numbers on their pages after a deletion: with page 2 deleted, 1 stays, 2
// becomes 0 and 5 becomes 4.
int ShiftIndexAfterDelete(int deleted, int value) {
  if (value < deleted) return value;
  return value == deleted ? 0 : value - 1;
}

void RenumberScreenRefsAfterDelete(ProjectTables& tables, int deleted) {
  SystemSettings& s = tables.system;
  // A number whose switch is off is left unshifted; the start screen has no switch.
  if (s.screenSaverScreenOn != 0) s.screenSaverScreen = ShiftIndexAfterDelete(deleted, s.screenSaverScreen);
  if (s.loadScreenOn != 0) s.loadScreen = ShiftIndexAfterDelete(deleted, s.loadScreen);
  s.startScreen = ShiftIndexAfterDelete(deleted, s.startScreen);
}

}  // namespace kv::project
