// What the main frame does to the pages of the project document as a whole: laying out
// the border units of every sheet from its screen record, the background rectangle "road"
// that is put behind every page while screen pictures are rendered and taken away again,
// the clean-up of stray helper units and of the history parts, and finding the page an
// item of the project tree names. A value that is already right is left alone, so laying
// out pages that are in order changes nothing in the document.
#pragma once
#include <string>

#include "project/tables.h"

namespace vx {
class VxDocument;
}

namespace kv {

inline constexpr int kHelperUnitId = 100;  // border units and other helpers
inline constexpr double kRoadSize = 1500;  // the background rectangle, from (0, 0)

// On every sheet: "road" deleted; the four border units shown, sent to the back, coloured
// and placed at the edges of the sheet's W x H page.
void LayoutPageBorders(vx::VxDocument& document, const project::ScreenTable& screens);
// On every sheet, the helper units (Id 100) whose lower-cased name holds none of "lock1"
// .. "lock4".
void DeleteHelperUnits(vx::VxDocument& document);
// After screen pictures were rendered: DeleteHelperUnits, "road" gone, the border units
// shown, at the back and coloured, every hidden part of a shown kind visible again, and
// the active sheet as it was.
void RestorePagesForEditing(vx::VxDocument& document);
// Before screen pictures are rendered: "road" behind every page in its background colour,
// each sheet's bounds 1500 x 1500 and the border units hidden.
void PreparePagesForImage(vx::VxDocument& document, const project::ScreenTable& screens);
// Every sheet in turn becomes the active one and loses its history data displays (kind
// 77) and history trend graphs (kind 80); the last sheet stays active.
void DeleteHistoryParts(vx::VxDocument& document);
// The sheet whose "%03d:" index and name give `itemText` (UTF-8); -1 when none does.
int FindPageIndex(const vx::VxDocument& document, const std::string& itemText);
// The sheet named `name` (UTF-8); with several of one name the first, or with `last` the
// last; -1 when none is.
int FindPageNamed(const vx::VxDocument& document, const std::string& name, bool last = false);
// The kinds of parts RestorePagesForEditing shows again.
bool IsRestoredKind(int kind);

}  // namespace kv
