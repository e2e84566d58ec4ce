// The link sheets' pages and their runner.
#include "project/tables.h"
#include "project/link_pages.h"
#include "project/plc_change.h"

#include <optional>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>

#include "common/file_io.h"
#include "common/format.h"
#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/spin_button.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdStatic;
using kv::ui::Notify;
namespace cs = kv::ui::cs;

// 64 shifted by 20 bits is 67108864 bytes, or 64 MiB. A larger limit must still fit an int,
// because LoadWiringPicture passes the size to Qt as one.
constexpr size_t kWiringPictureLimit = size_t(64) << 20;
// A link stores the position in this list and not the number shown: position 3 stands for 8.
// Inserting or reordering entries would change the meaning of stored links.
constexpr const char* kIntervals[] = {"1", "2", "4", "8", "16", "24", "32", "40", "48", "56", "64"};

// The high-speed box and the note at the bottom have no text here: the first gets a caption with
// the link's name in OnInitDialog, the second is written by TakeNewPlc after a change of PLC.
kv::ui::DialogTemplate GeneralTemplate() {
  return {kPageLinkGeneral,
          "一般",
          280,
          220,
          {
              {ControlKind::Static, kIdStatic, {10, 12, 60, 10}, "连接编号："},
              {ControlKind::Edit, kIdLinkNumber, {74, 10, 60, 13}, "", cs::kReadOnly},
              {ControlKind::Static, kIdStatic, {10, 32, 60, 10}, "连接名称："},
              {ControlKind::Edit, kIdLinkName, {74, 30, 120, 13}, ""},
              {ControlKind::Static, kIdStatic, {10, 52, 60, 10}, "连接种类："},
              {ControlKind::ComboBox, kIdConnectionKind, {74, 50, 120, 60}, ""},
              {ControlKind::Static, kIdStatic, {10, 72, 60, 10}, "设备服务："},
              {ControlKind::ComboBox, kIdMaker, {74, 70, 90, 80}, ""},
              {ControlKind::ComboBox, kIdModel, {168, 70, 100, 80}, ""},
              {ControlKind::Static, kIdStatic, {10, 92, 60, 10}, "连 接 口："},
              {ControlKind::ComboBox, kIdPort, {74, 90, 120, 60}, ""},
              {ControlKind::Static, kIdStatic, {10, 112, 80, 10}, "PLC连续地址间隔："},
              {ControlKind::ComboBox, kIdAddressInterval, {94, 110, 60, 80}, ""},
              {ControlKind::Static, kIdStatic, {10, 132, 60, 10}, "通讯速度："},
              {ControlKind::CheckBox, kIdHighSpeed, {74, 130, 200, 12}, ""},
              {ControlKind::Static, kIdStatic, {10, 152, 60, 10}, "通讯时间："},
              {ControlKind::Edit, kIdGeneralCommTime, {74, 150, 40, 13}, "", cs::kNumber},
              {ControlKind::Static, kIdStatic, {126, 152, 30, 10}, "(ms)"},
              {ControlKind::Button, kIdWiringButton, {210, 172, 60, 14}, "接线图"},
              {ControlKind::Static, kIdPlcChangeNote, {10, 170, 196, 46}, ""},
          }};
}

// The communication time appears here and on the general page. Each page copies its edit to the
// other, and OnApply reads the one on this page.
kv::ui::DialogTemplate ParameterTemplate() {
  return {kPageLinkParameters,
          "参数",
          280,
          196,
          {
              {ControlKind::GroupBox, kIdStatic, {6, 4, 268, 104}, "通信参数"},
              {ControlKind::Static, kIdStatic, {14, 20, 60, 10}, "波 特 率："},
              {ControlKind::ComboBox, kIdBaudRate, {78, 18, 70, 80}, ""},
              {ControlKind::Static, kIdStatic, {14, 40, 60, 10}, "数 据 位："},
              {ControlKind::ComboBox, kIdDataBits, {78, 38, 70, 60}, ""},
              {ControlKind::Static, kIdStatic, {14, 60, 60, 10}, "校    检："},
              {ControlKind::ComboBox, kIdParity, {78, 58, 70, 60}, ""},
              {ControlKind::Static, kIdStatic, {14, 80, 60, 10}, "停 止 位："},
              {ControlKind::ComboBox, kIdStopBits, {78, 78, 70, 60}, ""},
              {ControlKind::GroupBox, kIdStatic, {6, 112, 268, 78}, "其他"},
              {ControlKind::Static, kIdStatic, {14, 126, 60, 10}, "触摸屏地址："},
              {ControlKind::Edit, kIdPanelStation, {78, 124, 40, 13}, "", cs::kNumber},
              {ControlKind::Static, kIdStatic, {140, 126, 60, 10}, "PLC  地 址："},
              {ControlKind::Edit, kIdPlcStation, {204, 124, 40, 13}, "", cs::kNumber},
              {ControlKind::Static, kIdStatic, {14, 146, 60, 10}, "通 信 时间："},
              {ControlKind::Edit, kIdCommTime, {78, 144, 40, 13}, "", cs::kNumber},
              {ControlKind::Static, kIdStatic, {129, 146, 10, 10}, "ms"},
              {ControlKind::Static, kIdStatic, {140, 146, 60, 10}, "重 试 次数："},
              {ControlKind::ComboBox, kIdRetries, {204, 144, 40, 80}, ""},
              {ControlKind::Static, kIdStatic, {14, 166, 60, 10}, "地 址 模式："},
              {ControlKind::ComboBox, kIdAddressMode, {78, 164, 70, 60}, ""},
              {ControlKind::Button, kIdWiringButton, {204, 164, 60, 14}, "接线图"},
          }};
}

kv::ui::DialogTemplate WiringTemplate() {
  return {kPageWiring, "接线", 280, 196, {{ControlKind::Static, kIdNoWiring, {0, 0, 60, 10}, "暂无数据"}}};
}

// Takes a list written in braces at the call; the template below takes a named array and deduces
// its length, so no count has to be kept beside the table.
void AddItems(kv::ui::Dialog& page, int id, std::initializer_list<const char*> items) {
  for (const char* item : items) page.AddItemString(id, item);
}
template <size_t N>
void AddItems(kv::ui::Dialog& page, int id, const char* const (&items)[N]) {
  for (const char* item : items) page.AddItemString(id, item);
}

// The value of an edit read as a decimal number: an empty or unreadable text is 0.
long EditValue(const kv::ui::Dialog& page, int id) {
  // In CComProperty::OnApply the 0 has two effects: an empty station edit passes as station 0,
  // while an empty communication time fails its lower limit of 5.
  bool ok = false;
  const long value = page.ItemInt(id, &ok);
  return ok ? value : 0;
}

// A cursor other than 1 means the first link, so the index stays within the two links the sheet
// can edit. The result is a reference into the project table, not a copy.
LinkSettings& EditedLink(const SettingsHost& frame) { return Tables().links[frame.LinkCursor() == 1 ? 1 : 0]; }

}  // namespace

// ---------------------------------------------------------------------------------------
// The general page

CComProperty::CComProperty(SettingsHost& frame, const DeviceTable& devices)
    : CPropPageBase(GeneralTemplate()), frame_(frame), devices_(devices) {
  // A new maker or model brings new serial defaults, so both handlers reach over to the parameter
  // page as well as to this page's own lists.
  OnNotify(kIdMaker, Notify::SelChange, [this] { OnSelchangeMaker(); });
  OnNotify(kIdModel, Notify::SelChange, [this] { OnSelchangeModel(); });
  OnCommand(kIdWiringButton, [this] { OnWiring(); });
  OnNotify(kIdGeneralCommTime, Notify::Changed, [this] { OnChangeCommTime(); });
}

// Shows the link under the frame's cursor, which RunLinkSheet sets beforehand. The lists are
// filled before their selections are set, because a selection is a position in its list.
bool CComProperty::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  const LinkSettings& link = EditedLink(frame_);
  const SystemSettings& system = Tables().system;
  for (const std::string& maker : DeviceMakerNames(devices_)) AddItemString(kIdMaker, gbk::ToUtf8(maker));
  const bool second = frame_.LinkCursor() == 1;
  // The port box gets a single entry, named after the link being edited, so the user cannot move a
  // link to the other port here.
  AddItemString(kIdPort, second ? "COM2连接" : "COM1连接");
  CheckItem(kIdHighSpeed, (second ? system.highSpeedLink2 : system.highSpeedLink1) == 1 ? 1 : 0);
  AddItems(*this, kIdConnectionKind, {"直接连接(串口)"});
  AddItems(*this, kIdAddressInterval, kIntervals);
  SetItemText(kIdHighSpeed, Format("启用 %s 串口高速通讯 （部分PLC不支持）", gbk::ToUtf8(link.linkName).c_str()));
  kv::ui::AddSpinButton(*this, kIdGeneralCommTimeSpin, kIdGeneralCommTime, 5, 255, {114, 150, 10, 13});
  SetItemInt(kIdGeneralCommTime, link.commTimeMs);
  SetItemSel(kIdMaker, link.deviceMaker);
  SetItemText(kIdLinkNumber, gbk::ToUtf8(link.linkNumber));
  SetItemText(kIdLinkName, gbk::ToUtf8(link.linkName));
  SetItemSel(kIdConnectionKind, link.connectionKind);
  SetItemSel(kIdPort, link.port);
  SetItemSel(kIdAddressInterval, link.addressInterval);
  FillModelList(link.deviceMaker, link.deviceModel);
  // shown_ is the yardstick by which TakeNewPlc tells a setting the user chose from one left at
  // its default. If the device table has no defaults for the stored device, the link's own
  // settings serve instead.
  SerialDefaults stored;
  stored.baudRate = link.baudRate, stored.dataBits = link.dataBits, stored.parity = link.parity;
  stored.stopBits = link.stopBits, stored.plcStation = link.plcStation, stored.panelStation = link.panelStation;
  shown_ = TakeSerialDefaults(devices_, link.deviceMaker, link.deviceModel).value_or(stored);
  return true;
}

// Refills the box and models_ together in the same order, which is what lets ModelAt turn a
// position in the box into a model number.
void CComProperty::FillModelList(int maker, int selection) {
  ResetItemContent(kIdModel);
  models_ = DeviceModelNames(devices_, maker);
  for (const DeviceModelItem& model : models_) AddItemString(kIdModel, gbk::ToUtf8(model.name));
  SetItemSel(kIdModel, selection);
}

// Gives -1 for no selection and for a position beyond the list, so callers may pass what ItemSel
// returned without testing it first.
int32_t CComProperty::ModelAt(int position) const {
  return position >= 0 && size_t(position) < models_.size() ? models_[size_t(position)].model : -1;
}

// Looks up the defaults but does not yet touch the serial settings; TakeNewPlc does that. Without
// an entry for the model, defaults_ keeps the last ones found. The address interval is set to the
// new model's default even if the user had picked another.
void CComProperty::ApplyModelDefaults(int maker, int model) {
  const std::optional<SerialDefaults> found = TakeSerialDefaults(devices_, maker, model);
  if (found) defaults_ = *found;
  SetItemSel(kIdAddressInterval, DefaultAddressInterval(devices_, maker, model));
  RefreshWiring();
}

// The settings the user chose on the parameter page are kept, those left at the former
// PLC's defaults take the new PLC's, and the note under the device lists says which.
void CComProperty::TakeNewPlc() {
  // The current values are read from the parameter page's controls and not from the project, so
  // changes made there and not yet applied take part in the comparison.
  kv::ui::Dialog* parameters = ParameterPage();
  if (parameters == nullptr) return;
  SerialDefaults current;
  current.baudRate = parameters->ItemSel(kIdBaudRate);
  current.dataBits = parameters->ItemSel(kIdDataBits);
  current.parity = parameters->ItemSel(kIdParity);
  current.stopBits = parameters->ItemSel(kIdStopBits);
  current.panelStation = int32_t(EditValue(*parameters, kIdPanelStation));
  current.plcStation = int32_t(EditValue(*parameters, kIdPlcStation));
  const PlcChange change = ChangePlcSettings(current, shown_, defaults_);
  // Moved on after the comparison, since ChangePlcSettings needs the former defaults. With a
  // former default at position 3 and a new one at 5, a box still at 3 goes to 5 and one set to 4
  // stays; the next change is then measured against 5.
  shown_ = defaults_;
  parameters->SetItemSel(kIdBaudRate, change.settings.baudRate);
  parameters->SetItemSel(kIdDataBits, change.settings.dataBits);
  parameters->SetItemSel(kIdParity, change.settings.parity);
  parameters->SetItemSel(kIdStopBits, change.settings.stopBits);
  parameters->SetItemInt(kIdPanelStation, change.settings.panelStation);
  parameters->SetItemInt(kIdPlcStation, change.settings.plcStation);
  SetItemText(kIdPlcChangeNote, change.note);
}

// The model positions belong to one maker, so the list is refilled and starts at its first model.
// The defaults for that model must be fetched before TakeNewPlc puts them on the parameter page.
void CComProperty::OnSelchangeMaker() {
  const int maker = ItemSel(kIdMaker);
  FillModelList(maker, 0);
  ApplyModelDefaults(maker, ModelAt(ItemSel(kIdModel)));
  TakeNewPlc();
}

void CComProperty::OnSelchangeModel() {
  ApplyModelDefaults(ItemSel(kIdMaker), ModelAt(ItemSel(kIdModel)));
  TakeNewPlc();
  RefreshWiring();
}

// Page 2 is the wiring page by the order of AddPage in RunLinkSheet. Without a sheet, or with
// another kind of page in that place, nothing happens.
void CComProperty::RefreshWiring() {
  if (auto* wiring = Sheet() != nullptr ? dynamic_cast<CDiagramDlg*>(Sheet()->Page(2)) : nullptr)
    wiring->LoadWiringPicture();
}

void CComProperty::OnWiring() {
  if (Sheet() != nullptr && Sheet()->PageCount() > 2) Sheet()->SetActivePage(2);
}

// Copies the time to the parameter page while this page is the active one. That page has the same
// test, so its edit does not send the text back and the two cannot chase each other.
void CComProperty::OnChangeCommTime() {
  if (Sheet() == nullptr || Sheet()->ActivePage() != this) return;
  if (kv::ui::Dialog* parameters = ParameterPage()) parameters->SetItemText(kIdCommTime, ItemText(kIdGeneralCommTime));
}

// Null without a sheet, so callers test the result. The 1 is the parameter page's place in the
// order of AddPage in RunLinkSheet.
kv::ui::Dialog* CComProperty::ParameterPage() const { return Sheet() != nullptr ? Sheet()->Page(1) : nullptr; }

// Reports a bad value on the parameter page and takes the user to it. The page is turned before
// the edit gets the focus, as the edit is not visible until then. The result is false in each
// case, so OnApply can return it directly.
bool CComProperty::RefuseParameter(int id, const char* message) {
  ShowShellMessage(message, mb::kOk | mb::kIconExclamation);
  kv::ui::Dialog* parameters = ParameterPage();
  if (parameters == nullptr) return false;
  Sheet()->SetActivePage(1);
  parameters->FocusItem(id);
  if (auto* edit = parameters->ItemAs<QLineEdit>(id)) edit->selectAll();
  return false;
}

// Applies both setting pages at once, reading the parameter page's controls from here. Everything
// is checked before the first write, so a refusal leaves the link in the project unchanged.
bool CComProperty::OnApply() {
  kv::ui::Dialog* parameters = ParameterPage();
  if (parameters == nullptr) return false;
  if (ItemSel(kIdModel) < 0) {
    ShowShellMessage("型号不能为空", mb::kOk | mb::kIconError);
    return false;
  }
  if (CutNameAtIllegalCharacter(*this, kIdLinkName, "不能输入非法字符:小于号(<)和双引号(\") ")) return false;
  const std::string name = ItemText(kIdLinkName);
  // The limit is in bytes of the stored GBK text, where a Chinese character takes two, so the name
  // is converted before it is measured. Ten Chinese characters take 20 bytes, as do twenty Latin
  // letters.
  const std::string storedName = gbk::FromUtf8(name);
  if (storedName.size() > kLinkNameBytes) {
    ShowShellMessage("连接名称最多20个字节(10个汉字)!", mb::kOk | mb::kIconExclamation);
    FocusItem(kIdLinkName);
    if (auto* edit = ItemAs<QLineEdit>(kIdLinkName)) edit->selectAll();
    return false;
  }
  // The ranges are tested on the long values, before the casts to 32 bits further down, so a huge
  // number cannot wrap into the allowed range. They match the spins set up in
  // CComProperty2::OnInitDialog.
  const long commTime = EditValue(*parameters, kIdCommTime);
  if (commTime < 5 || commTime > 255) return RefuseParameter(kIdCommTime, "通信时间在5-255之内!");
  const long panelStation = EditValue(*parameters, kIdPanelStation);
  if (panelStation < 0 || panelStation > 255) return RefuseParameter(kIdPanelStation, "触摸屏地址0-255之内!");
  const long plcStation = EditValue(*parameters, kIdPlcStation);
  if (plcStation < 0 || plcStation > 255) return RefuseParameter(kIdPlcStation, "PLC地址0-255之内!");

  const int index = frame_.LinkCursor() == 1 ? 1 : 0;
  LinkSettings& link = Tables().links[size_t(index)];
  link.linkNumber = gbk::FromUtf8(ItemText(kIdLinkNumber));
  link.linkName = storedName;
  link.connectionKind = ItemSel(kIdConnectionKind);
  link.deviceMaker = ItemSel(kIdMaker);
  // The stored value is the model number from the device table, not the position in the box. The
  // test for an empty selection above rules out a stored -1 from an unselected box.
  link.deviceModel = ModelAt(ItemSel(kIdModel));
  link.port = ItemSel(kIdPort);
  link.addressInterval = ItemSel(kIdAddressInterval);
  link.baudRate = parameters->ItemSel(kIdBaudRate);
  link.dataBits = parameters->ItemSel(kIdDataBits);
  link.parity = parameters->ItemSel(kIdParity);
  link.stopBits = parameters->ItemSel(kIdStopBits);
  link.panelStation = int32_t(panelStation);
  link.plcStation = int32_t(plcStation);
  link.commTimeMs = int32_t(commTime);
  link.retries = parameters->ItemSel(kIdRetries);
  link.addressMode = parameters->ItemSel(kIdAddressMode);
  (index == 1 ? Tables().system.highSpeedLink2 : Tables().system.highSpeedLink1) = ItemCheck(kIdHighSpeed) != 0 ? 1 : 0;
  // Each link has its own set of address types, which depends on the device, so the edited link's
  // set is loaded again from the values just stored.
  if (index == 0) LoadLink1AddressTypes(link.deviceMaker, link.deviceModel);
  else LoadLink2AddressTypes(link.deviceMaker, link.deviceModel);
  frame_.FillLinkNodes();
  // The link nodes are refilled first, and the edited link's node is then selected. The child
  // count is tested because the tree need not hold a node for this link.
  if (QTreeWidgetItem* node = frame_.LinkNode(); node != nullptr && index < node->childCount())
    frame_.ProjectTree()->setCurrentItem(node->child(index));
  frame_.SetProjectModified();
  return CPropPageBase::OnApply();
}

// ---------------------------------------------------------------------------------------
// The parameter page

CComProperty2::CComProperty2(SettingsHost& frame) : CPropPageBase(ParameterTemplate()), frame_(frame) {
  // Page 2 is the wiring page, as on the general page's own button.
  OnCommand(kIdWiringButton, [this] {
    if (Sheet() != nullptr) Sheet()->SetActivePage(2);
  });
  OnNotify(kIdCommTime, Notify::Changed, [this] { OnChangeCommTime(); });
}

// The combo boxes store positions, so their lists are filled before the link's values are
// selected. The page only shows the link; its values go back to the project through
// CComProperty::OnApply.
bool CComProperty2::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  const LinkSettings& link = EditedLink(frame_);
  AddItems(*this, kIdBaudRate, project::kBaudRateTexts);
  AddItems(*this, kIdDataBits, project::kDataBitsTexts);
  AddItems(*this, kIdParity, project::kParityTexts);
  AddItems(*this, kIdStopBits, project::kStopBitsTexts);
  AddItems(*this, kIdRetries, {"0", "1", "2", "3", "4", "5"});
  AddItems(*this, kIdAddressMode, {"标准模式", "扩展模式"});
  SetItemSel(kIdBaudRate, link.baudRate);
  SetItemSel(kIdDataBits, link.dataBits);
  SetItemSel(kIdParity, link.parity);
  SetItemSel(kIdStopBits, link.stopBits);
  SetItemInt(kIdPanelStation, link.panelStation);
  SetItemInt(kIdPlcStation, link.plcStation);
  SetItemInt(kIdCommTime, link.commTimeMs);
  SetItemSel(kIdRetries, link.retries);
  SetItemSel(kIdAddressMode, link.addressMode);
  kv::ui::AddSpinButton(*this, kIdPanelStationSpin, kIdPanelStation, 0, 255, {118, 124, 10, 13});
  kv::ui::AddSpinButton(*this, kIdPlcStationSpin, kIdPlcStation, 0, 255, {244, 124, 10, 13});
  kv::ui::AddSpinButton(*this, kIdCommTimeSpin, kIdCommTime, 5, 255, {118, 144, 10, 13});
  return true;
}

// The counterpart of CComProperty::OnChangeCommTime. It copies the time to page 0 while this page
// is active, so setting the text from the other side does not start a loop.
void CComProperty2::OnChangeCommTime() {
  if (Sheet() == nullptr || Sheet()->ActivePage() != this) return;
  if (kv::ui::Dialog* general = Sheet()->Page(0)) general->SetItemText(kIdGeneralCommTime, ItemText(kIdCommTime));
}

// ---------------------------------------------------------------------------------------
// The wiring page

CDiagramDlg::CDiagramDlg(const DeviceTable& devices) : CPropPageBase(WiringTemplate()), devices_(devices) {}

// The picture is chosen from the general page's selections, so that page's lists should be filled
// by the time this runs; until then LoadWiringPicture returns without a picture.
bool CDiagramDlg::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  ShowItem(kIdNoWiring, false);
  LoadWiringPicture();
  return true;
}

// Finds the picture for the device now selected on the general page, applied or not. It returns
// early when there is no general page, no selection or no such device, and then the picture loaded
// before stays.
void CDiagramDlg::LoadWiringPicture() {
  kv::ui::Dialog* general = Sheet() != nullptr ? Sheet()->Page(0) : nullptr;
  if (general == nullptr) return;
  const int maker = general->ItemSel(kIdMaker);
  const int position = general->ItemSel(kIdModel);
  if (maker < 0 || position < 0) return;
  const auto* page = dynamic_cast<const CComProperty*>(general);
  // The box gives a position, while the device table is searched by model number, so ModelAt on
  // the general page translates between them.
  const DeviceRecord* device = page != nullptr ? FindDevice(devices_, maker, page->ModelAt(position)) : nullptr;
  if (device == nullptr) return;
  // Without the model's picture and without unknow.bmp nothing is drawn.
  picturePath_ = WiringPicturePath(gbk::FromUtf8(general->ItemString(kIdMaker, maker)),
                                   std::string(FieldText(device->driverName)));
  // Read through the bounded reader: a picture that cannot be read draws nothing.
  picture_ = QImage();
  // picture_ was emptied just above, so a missing, oversized or undecodable file leaves it null
  // and paintEvent draws no picture, instead of the former model's wiring. Naming the BMP format
  // keeps Qt from guessing it from the content.
  std::string bytes;
  if (!picturePath_.empty() && ReadFileBounded(picturePath_, bytes, kWiringPictureLimit) == FileStatus::kOk)
    picture_.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP");
  update();
}

// The picture goes over the base page's painting, in its own size from the top left corner.
// Whatever exceeds the page is clipped, not scaled.
void CDiagramDlg::paintEvent(QPaintEvent* event) {
  CPropPageBase::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.drawImage(0, 0, picture_);
}

// ---------------------------------------------------------------------------------------
// The runner

int RunLinkSheet(SettingsHost& frame, int link) {
  // Set before the pages are made, because they find their link through the frame's cursor, both
  // when they load and when they apply. A value other than 1 selects the first link.
  frame.SetLinkCursor(link == 1 ? 1 : 0);
  kv::ui::PropertySheet sheet(0, link == 1 ? "触摸屏 —— COM2连接设置" : "触摸屏 —— COM1连接设置");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic("link");
  CComProperty general(frame);
  CComProperty2 parameters(frame);
  CDiagramDlg wiring;
  // The order is fixed: the pages reach each other by number, with general as 0, parameters as 1
  // and wiring as 2. A page inserted between them would break those lookups.
  sheet.AddPage(&general);
  sheet.AddPage(&parameters);
  sheet.AddPage(&wiring);
  return sheet.DoModal();
}

}  // namespace kv::project
