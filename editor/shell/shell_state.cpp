// Program-wide values of the shell.
#include "editor/shell/shell_state.h"

namespace kv {

// Defines the shell's shared globals, which start out empty or zero; ClearBufferList frees the
// compile's work buffers.
std::string g_programFolder;
std::string g_openPath;
std::string g_projectPath;
std::string g_projectFolder;
std::string g_lastOpenedPath;
int g_autoBackupSetting = 0;
int g_crashSaveMode = 0;
std::string g_macroSearchText;
int g_macroSearchExactCase = 0;
std::string g_partSearchText;
std::string g_libraryDocumentPath;
std::string g_pictureFilePath;
std::vector<std::string> FontNameList;
std::vector<std::unique_ptr<std::uint8_t[]>> BufferList;

void ClearBufferList() {
  BufferList.clear();
  // clear() destroys the owned arrays but keeps the vector's capacity, so this asks for that
  // memory back too.
  BufferList.shrink_to_fit();
}

}  // namespace kv
