// The editor Kestrun.
#include "editor/app/startup.h"
#include "editor/frame/editor_app.h"
#include "view/sm_view.h"

// Registers the page makers before RunEditor starts with CreateEditorView as its view maker.
int main(int argc, char** argv) {
  kv::RegisterEditorPages();
  return kv::RunEditor(argc, argv, kv::CreateEditorView);
}
