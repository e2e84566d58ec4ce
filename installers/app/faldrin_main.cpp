// Faldrin, the driver installer (see installers/installer_dialogs.h).
#include "installers/installer_dialogs.h"

int main(int argc, char** argv) { return kv::installers::RunFaldrin(argc, argv); }
