// The view's renumberings of stored screen and macro numbers on the open project.
#include "project/screen_refs.h"
#include "project/tables.h"
#include "view/macro_references.h"
#include "view/sm_view.h"

namespace kv {

// Renumbers through the canvas's document and does nothing when the canvas has none, a guard the
// three macro methods below share.
void CSmView::OnScreenDeleted(int deleted) {
  if (vx::VxDocument* document = canvas_.Document()) view::RenumberScreenPartsAfterDelete(*document, deleted);
}

// Unlike the screen renumbering, the macro calls also take the project tables, so the document and
// the tables must belong to the same project at this point.
void CSmView::RenumberMacroRefsAfterDelete(int deleted) {
  if (vx::VxDocument* document = canvas_.Document())
    view::RenumberMacroRefsAfterDelete(*document, project::Tables(), deleted);
}

void CSmView::RenumberMacroRefsAfterInsert(int index) {
  if (vx::VxDocument* document = canvas_.Document())
    view::RenumberMacroRefsAfterInsert(*document, project::Tables(), index);
}

void CSmView::ClearMacroRefsIfNone() {
  if (vx::VxDocument* document = canvas_.Document()) view::ClearMacroRefsIfNone(*document, project::Tables());
}

}  // namespace kv
