// The editor Kestrun.
#include "editor/shell/frame/editor_app.h"

int main(int argc, char** argv) { return kv::RunEditor(argc, argv); }
