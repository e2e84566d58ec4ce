// The panel models the editor supports: display names, the page size of a new project, the
// vertical mode, the data-sheet texts of the new-project wizard, the hardware codes a
// panel of each model reports in its two generations ("3A" and "5A"), and the names of the
// model's firmware images from the program folder through the compiled archive to the
// panel. Every model list of the editor shows the rows in list order (ModelListOrder).
#pragma once
#include <cstdint>
#include <string>

namespace kv::transfer {

constexpr int kPanelModelCount = 41;     // rows 0..40 are defined
constexpr int kHardwareCodeRows = 64;    // the code columns that ModelNameForHardwareCode walks

struct PanelModel {
  const char* displayName;
  int code3A;  // 0: no panel of that generation
  int code5A;
  // File codes; empty when the model has no such file.
  const char* source3A;    // "ziku" + code + ".dat" in the folder dat
  const char* archive3A;   // "QVRam" + code + ".dat" in the compiled archive
  const char* download3A;  // "QVRam" + code + ".dat", the one 3A image a panel accepts
  const char* source5A;    // "ziku" + code + ending (".dat" appended) in the folder dat2019
  const char* archive5A;   // "QVRam" + code + "5A.dat": archive name and accepted 5A image
  int pageWidth;   // the panel's pixels
  int pageHeight;
  bool vertical;   // may be configured in vertical mode
  int datasheet;   // row of the data-sheet texts, -1: none
};

// What the wizard's first page shows of a model.
struct ModelDatasheet {
  const char* size;
  const char* resolution;
  const char* colour;
  const char* memory;
  const char* power;
  const char* com1;
  const char* com2;
  const char* usb;
  int largestScreens;  // display text only; GetModelItemLimit is the enforced limit
};

// The row of a model index, or nullptr outside 0..40.
const PanelModel* PanelModelAt(int index);
// The model of a position in a model list and back: positions 0 to 5 are models 9, 0, 1,
// 10, 2 and 11, positions 6 to 11 models 3 to 8, later positions the model of that index.
// -1 outside the list.
int ModelIndexFromListPosition(int position);
int ListPositionFromModelIndex(int index);

// The stored page size of a new project of the model: the panel's pixels plus one, width
// and height exchanged in vertical mode (displayMode 1). False outside the table.
bool PanelPageSize(int index, int displayMode, int* screenWidth, int* screenHeight);
// Models 3, 7, 8 and 10.
bool VerticalModeAllowed(int index);
// The data-sheet texts of a model; null for a model without them (11, 31 to 39) and
// outside the table.
const ModelDatasheet* ModelDatasheetOf(int index);

// Display name of a model index; empty outside the table.
std::string ModelDisplayName(int index);
// Hardware code of a row of the code columns (0 for rows 41..63 and outside).
int HardwareCode3A(int row);
int HardwareCode5A(int row);

// File names built from the codes; empty when the model has no such file.
std::string Source3AName(int index);
std::string Archive3AName(int index);
std::string Download3AName(int index);
std::string Source5AName(int index);
std::string Archive5AName(int index);

// "[code] " followed by "name " for every model that uses the code in either generation.
std::string ModelNameForHardwareCode(int code);

// Which hardware codes the model check takes for a model.
enum class PanelModelMatch {
  // The editor's download: the model's index, or the model's 3A or 5A code.
  kIndexOrListedCodes,
  // The batch program, on a production line: the model's index alone.
  kIndexOnly,
};

// The model check of the download and the batch program: a panel is accepted when the
// hardware code H it reports equals the project's model index, or (kIndexOrListedCodes)
// the model's 3A code, or its 5A code. A code column of 0 matches H = 0, so the models
// without codes of their own (rows 0, 1, 4 to 6, 9, 11, 15) take a panel that reports 0,
// and a panel that reports the model's index is taken whatever the model's codes are:
// panels of those models identify themselves that way. False for an index outside the
// code columns (0..63).
bool IsPanelOfModel(int modelIndex, int hardwareCode, PanelModelMatch match);

// Hardware codes of the colour text panels, which this download refuses.
bool IsColourTextPanel(int hardwareCode);

// The model code of a model index that the batch download's connect request and the
// flash-disk image carry: the model's old-generation hardware code where the panels
// expect it: 3, 15, 17 give 3; 7, 12, 13, 14, 16 give 7; 18 gives 8; 19 gives 30; 20, 21
// give 31; 22 gives 33; 23 gives 35; 24 gives 36; 25 gives 51; 26 gives 251; any other
// index is given as it is (its low 8 bits).
uint8_t ModelConnectCode(int modelIndex);

}  // namespace kv::transfer
