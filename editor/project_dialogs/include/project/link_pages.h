// The pages of the two link sheets (COM1连接设置, COM2连接设置): the general page 346
// "一般" (name, PLC maker and model, port, address interval, high-speed option, comm
// time), the parameter page 347 "参数" (serial settings, stations, comm time, retries,
// address mode) and the wiring page 671 "接线" (the chosen model's wiring picture).
// The pages edit the link the frame's link cursor names; they read and write each other's
// controls through the sheet, which makes all three at opening. Nothing is stored before
// OK, which the general page checks and applies for all three.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "editor/shell/device_table.h"
#include "project/new_project.h"
#include "widgets/new_wizard.h"

namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kPageLinkGeneral = 346;
inline constexpr int kPageLinkParameters = 347;
inline constexpr int kPageWiring = 671;

// Controls of the general page.
inline constexpr int kIdLinkNumber = 1025;
inline constexpr int kIdLinkName = 1015;
inline constexpr int kIdConnectionKind = 1020;
inline constexpr int kIdMaker = 1021;
inline constexpr int kIdModel = 1022;
inline constexpr int kIdPort = 1041;
inline constexpr int kIdAddressInterval = 1032;
inline constexpr int kIdHighSpeed = 1412;
inline constexpr int kIdGeneralCommTime = 1315;
inline constexpr int kIdGeneralCommTimeSpin = 1415;
inline constexpr int kIdWiringButton = 1400;
// Our own: the note on the settings a change of PLC changed or kept.
inline constexpr int kIdPlcChangeNote = 1417;
// Controls of the parameter page.
inline constexpr int kIdBaudRate = 1020;
inline constexpr int kIdDataBits = 1021;
inline constexpr int kIdParity = 1022;
inline constexpr int kIdStopBits = 1024;
inline constexpr int kIdPanelStation = 1025;
inline constexpr int kIdPlcStation = 1015;
inline constexpr int kIdCommTime = 1016;
inline constexpr int kIdPanelStationSpin = 1213;
inline constexpr int kIdPlcStationSpin = 1134;
inline constexpr int kIdCommTimeSpin = 1109;
inline constexpr int kIdRetries = 1041;
inline constexpr int kIdAddressMode = 1032;
// The wiring page's placeholder text, never shown.
inline constexpr int kIdNoWiring = 1399;

class CComProperty : public CPropPageBase {
 public:
  explicit CComProperty(SettingsHost& frame, const DeviceTable& devices = g_deviceTable);
  // OK: checks both data pages in order and stores the link; false keeps the sheet open
  // with nothing stored.
  bool OnApply() override;
  // The model list of one maker, item `selection` selected.
  void FillModelList(int maker, int selection);
  // Takes the defaults of one model: the interval list follows at once, the parameter
  // page's serial settings when the caller copies them.
  void ApplyModelDefaults(int maker, int model);
  // The wiring page shows the chosen model's picture.
  void RefreshWiring();
  // The model number of a position of the model list; -1 for none.
  int32_t ModelAt(int position) const;

 protected:
  bool OnInitDialog() override;

 private:
  void OnSelchangeMaker();
  void OnSelchangeModel();
  void OnWiring();
  void OnChangeCommTime();
  // The parameter page after a change of PLC: ChangePlcSettings from what it shows, and the note.
  void TakeNewPlc();
  kv::ui::Dialog* ParameterPage() const;
  // A refusal of a parameter-page edit: the message, that page shown, the edit focused
  // with its text selected.
  bool RefuseParameter(int id, const char* message);

  SettingsHost& frame_;
  const DeviceTable& devices_;
  std::vector<DeviceModelItem> models_;  // the model list's items
  SerialDefaults defaults_;
  SerialDefaults shown_;  // the defaults of the PLC the lists showed before the last change
};

class CComProperty2 : public CPropPageBase {
 public:
  explicit CComProperty2(SettingsHost& frame);

 protected:
  bool OnInitDialog() override;

 private:
  void OnChangeCommTime();

  SettingsHost& frame_;
};

class CDiagramDlg : public CPropPageBase {
 public:
  explicit CDiagramDlg(const DeviceTable& devices = g_deviceTable);
  // The picture of the maker and model the general page has chosen; nothing chosen, or no
  // device of them, keeps the path before.
  void LoadWiringPicture();
  const std::string& PicturePath() const { return picturePath_; }

 protected:
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  const DeviceTable& devices_;
  std::string picturePath_;
  QImage picture_;  // the picture at the path, as it was read when chosen
};

// The link sheet of link 0 (COM1) or 1 (COM2), run modally: its result.
int RunLinkSheet(SettingsHost& frame, int link);
inline int RunLink1Sheet(SettingsHost& frame) { return RunLinkSheet(frame, 0); }
inline int RunLink2Sheet(SettingsHost& frame) { return RunLinkSheet(frame, 1); }

}  // namespace kv::project
