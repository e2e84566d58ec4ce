// The panel models the editor supports: display names, the hardware codes a panel of each
// model reports in its two generations ("3A" and "5A"), and the names of the model's
// firmware images from the program folder through the compiled archive to the panel.
#pragma once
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
};

// The row of a model index, or nullptr outside 0..40.
const PanelModel* PanelModelAt(int index);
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

// The model check: a panel is accepted when the hardware code it reports is one of the
// project model's own codes. Codes are compared with codes only, and 0 (no code) matches
// nothing, so a panel of another model is refused whatever the project's index is.
bool IsPanelOfModel(int modelIndex, int hardwareCode);

// Hardware codes of the colour text panels, which this download refuses.
bool IsColourTextPanel(int hardwareCode);

}  // namespace kv::transfer
