// Halvorn, the one-button panel driver set-up (see installers/installer_dialogs.h).
#include "installers/installer_dialogs.h"

int main(int argc, char** argv) { return kv::installers::RunHalvorn(argc, argv); }
