// The three pages of the new-project wizard (CNewWizard): 115 "新项目" (name, folder,
// panel model and display mode, the model's specification), 116 "通信连接" (link 1's
// device, port and address interval, with the device's wiring picture) and 117 "添加新画面"
// (name and colour of the first screen). Nothing changes before Finish, which hands the
// choice to CreateNewProject; Next on page 1 remembers the folder and the model's
// list position in the settings file.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/property_sheet.h"
#include "project/tables.h"

namespace kv {

class CNewWizard;
class CSmView;

inline constexpr int kPageNewProject = 115;
inline constexpr int kPageNewLink = 116;
inline constexpr int kPageFirstScreen = 117;

// Page 115.
inline constexpr int kIdProjectName = 1025;
inline constexpr int kIdProjectFolder = 1026;
inline constexpr int kIdBrowseFolder = 1028;
inline constexpr int kIdModelList = 1020;
inline constexpr int kIdDisplayMode = 1021;
inline constexpr int kIdCustomWidth = 1408;
inline constexpr int kIdCustomHeight = 1029;
inline constexpr int kIdCustomWidthLabel = 1406;
inline constexpr int kIdCustomHeightLabel = 1407;
inline constexpr int kIdSpecSize = 1121;
inline constexpr int kIdSpecResolution = 1122;
inline constexpr int kIdSpecColour = 1120;
inline constexpr int kIdSpecMemory = 1123;
inline constexpr int kIdSpecPower = 1124;
inline constexpr int kIdSpecCom1 = 1125;
inline constexpr int kIdSpecCom2 = 1126;
inline constexpr int kIdSpecUsb = 1127;
inline constexpr int kIdSpecScreens = 1325;
// Page 116.
inline constexpr int kIdLinkNumber = 1025;
inline constexpr int kIdLinkName = 1015;
inline constexpr int kIdConnectionKind = 1020;
inline constexpr int kIdMakerList = 1021;
inline constexpr int kIdDeviceModelList = 1022;
inline constexpr int kIdPortList = 1041;
inline constexpr int kIdIntervalList = 1032;
inline constexpr int kIdWiringPicture = 1399;
// Page 117.
inline constexpr int kIdScreenName = 1025;
inline constexpr int kIdSolidColour = 1017;
inline constexpr int kIdScreenColour = 1068;

// What the wizard chose.
struct NewProjectChoice {
  std::string path;  // the project file to make, UTF-8
  int model = 0;     // row of the panel model table
  int displayMode = 0;
  project::LinkSettings link1;
  std::string screenName;  // UTF-8
  int32_t backColor = 0;
};

// The wizard's finish: the tables of a new project with the choice's model, links and
// first screen, the canvas's one sheet named and bordered, the tree filled, the file
// saved, and the project open and unmodified. A failed save (the save says why) leaves
// the editor without a project and the tables as they were; false then.
bool CreateNewProject(CSmView& view, const NewProjectChoice& choice);

// The wizard's pages for the view, in order.
std::vector<std::unique_ptr<ui::PropertyPage>> MakeNewProjectPages(CNewWizard& wizard, CSmView& view);


}  // namespace kv
