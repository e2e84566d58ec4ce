// The new-project wizard's pages.
#include "view/new_project_wizard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "common/file_io.h"
#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/dialog_service.h"
#include "project/new_project.h"
#include "project/page_names.h"
#include "transfer/panel_models.h"
#include "view/sm_view.h"
#include "widgets/new_wizard.h"

namespace kv {

namespace {

namespace fs = std::filesystem;
using ui::ControlKind;
using ui::kIdStatic;
using ui::Notify;
namespace cs = ui::cs;

constexpr int kPageWidth = 345;  // dialog units; page 116 holds the 500-pixel picture
constexpr int kPageHeight = 235;
// A position in the model list, not a model index.
constexpr int kDefaultPosition = 6;
constexpr size_t kFileNameBytes = 255;
constexpr int kWiringWidth = 500;
constexpr int kWiringHeight = 240;
// The interval travels as a position in this list, not as its value: position 6 stands for "32".
constexpr const char* kIntervals[] = {"1", "2", "4", "8", "16", "24", "32", "40", "48", "56", "64"};

ui::DialogTemplate ProjectTemplate() {
  ui::DialogTemplate t{kPageNewProject, "新项目", kPageWidth, kPageHeight, {}};
  auto add = [&](ControlKind kind, int id, ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  add(ControlKind::GroupBox, kIdStatic, {7, 4, 331, 96}, "工程属性");
  add(ControlKind::Static, kIdStatic, {16, 20, 44, 10}, "工程名称");
  add(ControlKind::Edit, kIdProjectName, {64, 18, 200, 13}, "");
  add(ControlKind::Static, kIdStatic, {16, 38, 44, 10}, "位    置");
  add(ControlKind::Static, kIdProjectFolder, {64, 38, 200, 10}, "", cs::kSunken);
  add(ControlKind::Button, kIdBrowseFolder, {270, 36, 56, 14}, "浏览...");
  add(ControlKind::Static, kIdStatic, {16, 58, 44, 10}, "型号选择");
  add(ControlKind::ComboBox, kIdModelList, {64, 56, 130, 120}, "");
  add(ControlKind::Static, kIdStatic, {202, 58, 40, 10}, "显示模式");
  add(ControlKind::ComboBox, kIdDisplayMode, {246, 56, 80, 60}, "");
  add(ControlKind::Static, kIdCustomWidthLabel, {16, 80, 44, 10}, "自定义宽度:", cs::kHidden);
  add(ControlKind::Edit, kIdCustomWidth, {64, 78, 50, 13}, "", cs::kHidden);
  add(ControlKind::Static, kIdCustomHeightLabel, {124, 80, 44, 10}, "自定义高度:", cs::kHidden);
  add(ControlKind::Edit, kIdCustomHeight, {172, 78, 50, 13}, "", cs::kHidden);
  add(ControlKind::GroupBox, kIdStatic, {7, 106, 331, 124}, "型号参数");
  const std::pair<int, const char*> rows[] = {
      {kIdSpecSize, "型号尺寸"}, {kIdSpecResolution, "分辨率"}, {kIdSpecColour, "色彩"},
      {kIdSpecMemory, "用户内存"}, {kIdSpecPower, "供电电源"},   {kIdSpecCom1, "COM1"},
      {kIdSpecCom2, "COM2"},     {kIdSpecUsb, "USB"},          {kIdSpecScreens, "最大画面数"},
  };
  // Nine rows, 12 units apart, run from 120 to 216. The last ends at 226, inside the group box
  // that closes at 230, so another row would need a taller box.
  int y = 120;
  for (const auto& [id, label] : rows) {
    add(ControlKind::Static, kIdStatic, {16, y, 60, 10}, label);
    add(ControlKind::Static, id, {80, y, 250, 10}, "");
    y += 12;
  }
  return t;
}

// The picture area shows its text until UpdateWiringPicture gives it a pixmap.
ui::DialogTemplate LinkTemplate() {
  return {kPageNewLink, "通信连接", kPageWidth, kPageHeight,
          {
              {ControlKind::Static, kIdStatic, {10, 10, 60, 10}, "连接编号："},
              {ControlKind::Edit, kIdLinkNumber, {72, 8, 60, 13}, "", cs::kReadOnly},
              {ControlKind::Static, kIdStatic, {150, 10, 60, 10}, "连接名称："},
              {ControlKind::Edit, kIdLinkName, {212, 8, 120, 13}, ""},
              {ControlKind::Static, kIdStatic, {10, 28, 60, 10}, "连接种类："},
              {ControlKind::ComboBox, kIdConnectionKind, {72, 26, 120, 60}, ""},
              {ControlKind::Static, kIdStatic, {10, 46, 60, 10}, "设备服务："},
              {ControlKind::ComboBox, kIdMakerList, {72, 44, 120, 120}, "", cs::kVScroll},
              {ControlKind::ComboBox, kIdDeviceModelList, {200, 44, 132, 120}, "", cs::kVScroll},
              {ControlKind::Static, kIdStatic, {10, 64, 60, 10}, "连 接 口："},
              {ControlKind::ComboBox, kIdPortList, {72, 62, 60, 60}, ""},
              {ControlKind::Static, kIdStatic, {150, 64, 80, 10}, "PLC连续地址间隔："},
              {ControlKind::ComboBox, kIdIntervalList, {232, 62, 60, 120}, ""},
              {ControlKind::Static, kIdWiringPicture, {6, 82, 333, 150}, "暂无接线图", cs::kCenter | cs::kSunken},
          }};
}

ui::DialogTemplate ScreenTemplate() {
  return {kPageFirstScreen, "添加新画面", kPageWidth, kPageHeight,
          {
              {ControlKind::Static, kIdStatic, {20, 20, 50, 10}, "画面名称："},
              {ControlKind::Edit, kIdScreenName, {74, 18, 150, 13}, ""},
              {ControlKind::GroupBox, kIdStatic, {14, 44, 220, 60}, "背景"},
              {ControlKind::Radio, kIdSolidColour, {24, 60, 60, 10}, "单色", cs::kGroup},
              {ControlKind::Static, kIdStatic, {24, 80, 44, 10}, "背景色："},
              {ControlKind::ColorPicker, kIdScreenColour, {74, 77, 50, 15}, ""},
          }};
}

// ---------------------------------------------------------------------------------------
// 115 "新项目"

class NewProjectPage : public CPropPageBase {
 public:
  // The page keeps references to the wizard and the view, so both must outlive it.
  NewProjectPage(CNewWizard& wizard, CSmView& view) : CPropPageBase(ProjectTemplate()), wizard_(wizard), view_(view) {
    OnNotify(kIdModelList, Notify::SelChange, [this] { OnSelchangeModel(); });
    OnCommand(kIdBrowseFolder, [this] { OnBrowse(); });
  }
  // The project file Next agreed to (UTF-8).
  const std::string& ProjectPath() const { return path_; }
  // The combo box yields a list position, which need not equal the model index; the transfer table
  // translates it.
  int Model() const { return transfer::ModelIndexFromListPosition(ItemSel(kIdModelList)); }
  // Anything but position 1, no selection included, counts as horizontal.
  int DisplayMode() const { return ItemSel(kIdDisplayMode) == 1 ? 1 : 0; }

 protected:
  bool OnInitDialog() override {
    CPropPageBase::OnInitDialog();
    SetItemText(kIdCustomWidth, "800");
    SetItemText(kIdCustomHeight, "600");
    CAppSettings& settings = view_.Frame().settings;
    folder_ = settings.GetLastDir();
    std::error_code ec;
    // The remembered folder may have been removed since, so the default takes over. The error_code
    // form reports trouble without throwing.
    if (!fs::is_directory(folder_, ec)) folder_ = CAppSettings::DefaultLastDir();
    SetItemText(kIdProjectFolder, folder_);
    // Models are added in position order, so a combo box index is the list position that Model()
    // and the saved setting rely on.
    for (int position = 0; position < transfer::kPanelModelCount; ++position)
      AddItemString(kIdModelList, transfer::ModelDisplayName(transfer::ModelIndexFromListPosition(position)));
    int position = settings.GetHardSel();
    // A saved position that no longer leads to a model falls back to position 6.
    if (transfer::ModelIndexFromListPosition(position) < 0) position = kDefaultPosition;
    SetItemSel(kIdModelList, position);
    // Called by hand so the datasheet rows match the model chosen just above.
    OnSelchangeModel();
    AddItemString(kIdDisplayMode, "水平");
    AddItemString(kIdDisplayMode, "垂直");
    SetItemSel(kIdDisplayMode, 0);
    SetItemText(kIdProjectName, "工程1");
    return true;
  }

  // Returning -1 keeps the wizard on this page. path_ and the saved settings change after the
  // checks have passed, so a refused Next leaves both alone.
  int OnWizardNext() override {
    if (DisplayMode() == 1 && !transfer::VerticalModeAllowed(Model())) {
      Refuse(kIdDisplayMode, "该型号HMI不允许以垂直模式组态");
      return -1;
    }
    const std::string name = ItemText(kIdProjectName);
    if (name.empty()) {
      Refuse(kIdProjectName, "请输入工程名称");
      return -1;
    }
    // The 6 is the length of ".qvhmi", so a name may take 249 bytes. The count is in UTF-8 bytes:
    // 83 Chinese characters of three bytes each just fit.
    if (!project::IsPlainFileName(name) || name.size() + 6 > kFileNameBytes) {
      Refuse(kIdProjectName, "工程名称有误，请重新输入！");
      return -1;
    }
    std::error_code ec;
    // Creating a file in a folder needs both write and search permission on it.
    if (!fs::is_directory(folder_, ec) || ::access(folder_.c_str(), W_OK | X_OK) != 0) {
      Refuse(kIdBrowseFolder, "工程文件夹有误，请重新选择！");
      return -1;
    }
    const std::string path = (fs::path(folder_) / (name + ".qvhmi")).string();
    // lstat does not follow a symbolic link, so even a link to a missing file counts as an
    // existing name and brings up the question.
    struct stat st {};
    // The file is not deleted here: Finish's save replaces it, so Cancel keeps it.
    if (::lstat(path.c_str(), &st) == 0 &&
        ShowShellMessage("文件已存在，是否覆盖？", mb::kYesNo | mb::kIconExclamation) != DialogButton::Yes) {
      FocusItem(kIdProjectName);
      if (auto* edit = ItemAs<QLineEdit>(kIdProjectName)) edit->selectAll();
      return -1;
    }
    // The last page reads this through ProjectPath(); while it is empty, Finish is refused.
    path_ = path;
    CAppSettings& settings = view_.Frame().settings;
    settings.SetLastDir(folder_);
    // Saves the list position, which is the form OnInitDialog expects back.
    settings.SetHardSel(ItemSel(kIdModelList));
    // The link page comes next and can go back to this one; its own OnWizardBack turns the button
    // off again.
    wizard_.EnableBackButton();
    return CPropPageBase::OnWizardNext();
  }

 private:
  void OnSelchangeModel() {
    // The simulator's custom size is not offered: its edits stay hidden.
    for (int id : {kIdCustomWidth, kIdCustomHeight, kIdCustomWidthLabel, kIdCustomHeightLabel}) ShowItem(id, false);
    // Without a datasheet the rows are blanked, so no values of the previous model linger.
    const transfer::ModelDatasheet* s = transfer::ModelDatasheetOf(Model());
    const std::pair<int, const char*> texts[] = {
        {kIdSpecSize, s ? s->size : ""},   {kIdSpecResolution, s ? s->resolution : ""},
        {kIdSpecColour, s ? s->colour : ""}, {kIdSpecMemory, s ? s->memory : ""},
        {kIdSpecPower, s ? s->power : ""}, {kIdSpecCom1, s ? s->com1 : ""},
        {kIdSpecCom2, s ? s->com2 : ""},   {kIdSpecUsb, s ? s->usb : ""},
    };
    for (const auto& [id, text] : texts) SetItemText(id, text);
    SetItemText(kIdSpecScreens, s ? std::to_string(s->largestScreens) : "");
  }

  // A cancelled dialog keeps the present folder. Whether the chosen one is usable is tested at
  // Next.
  void OnBrowse() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.initialFolder = folder_;
    const FileDialogResult chosen = Dialogs().FileDialog(request);
    if (!chosen.accepted || chosen.path().empty()) return;
    folder_ = chosen.path();
    SetItemText(kIdProjectFolder, folder_);
  }

  CNewWizard& wizard_;
  CSmView& view_;
  std::string folder_;
  std::string path_;
};

// ---------------------------------------------------------------------------------------
// 116 "通信连接"

class NewLinkPage : public CPropPageBase {
 public:
  // A new maker must refill the model list before the interval is looked up, because the lookup
  // uses the selected model. FillModelList refreshes the picture itself, so the maker's handler
  // has no call for it, unlike the model's.
  explicit NewLinkPage(CNewWizard& wizard) : CPropPageBase(LinkTemplate()), wizard_(wizard) {
    OnNotify(kIdMakerList, Notify::SelChange, [this] {
      FillModelList(ItemSel(kIdMakerList));
      TakeDefaultInterval();
    });
    OnNotify(kIdDeviceModelList, Notify::SelChange, [this] {
      TakeDefaultInterval();
      UpdateWiringPicture();
    });
  }

  // No selection comes back as a negative number and is raised to 0. Maker, port and interval are
  // list positions, while the model is the number kept in models_. The name leaves here as GBK.
  project::LinkChoice Choice() const {
    project::LinkChoice c;
    c.name = gbk::FromUtf8(ItemText(kIdLinkName));
    c.connectionKind = std::max(0, ItemSel(kIdConnectionKind));
    c.maker = std::max(0, ItemSel(kIdMakerList));
    c.model = std::max(0, DeviceModel());
    c.port = std::max(0, ItemSel(kIdPortList));
    c.addressInterval = std::max(0, ItemSel(kIdIntervalList));
    return c;
  }
  // The picture shown, empty when none is.
  const std::string& WiringPath() const { return wiringPath_; }

 protected:
  bool OnInitDialog() override {
    CPropPageBase::OnInitDialog();
    // The device table's names are GBK and the controls take UTF-8.
    for (const std::string& maker : project::DeviceMakerNames(g_deviceTable))
      AddItemString(kIdMakerList, gbk::ToUtf8(maker));
    SetItemSel(kIdMakerList, 0);
    SetItemText(kIdLinkNumber, "1");
    SetItemText(kIdLinkName, "COM1连接");
    AddItemString(kIdConnectionKind, "直接连接(串口)");
    SetItemSel(kIdConnectionKind, 0);
    AddItemString(kIdPortList, "COM1");
    SetItemSel(kIdPortList, 0);
    for (const char* interval : kIntervals) AddItemString(kIdIntervalList, interval);
    SetItemSel(kIdIntervalList, 6);
    if (QWidget* area = Item(kIdWiringPicture)) {
      // A page wider than 500 pixels gives the picture its fixed 500 by 240; a narrower one keeps
      // the area's width and takes half of it as height, so 400 gives 200. Scaled contents then
      // fit the pixmap to the area.
      if (width() > kWiringWidth) area->resize(kWiringWidth, kWiringHeight);
      else area->resize(area->width(), area->width() / 2);
      if (auto* label = dynamic_cast<QLabel*>(area)) label->setScaledContents(true);
    }
    // Comes after the area is sized, since filling the list also loads the first picture.
    FillModelList(0);
    return true;
  }

  int OnWizardBack() override {
    // The page before this one is the first, with nothing to go back to.
    wizard_.DisableBackButton();
    return CPropPageBase::OnWizardBack();
  }

  int OnWizardNext() override {
    // The limit applies to GBK bytes, so the name is converted before it is measured: a common
    // Chinese character takes two bytes there but three in UTF-8. A name that cannot be converted
    // is refused with the same message.
    const std::optional<std::string> name = gbk::FromUtf16Checked(Utf8ToUtf16(ItemText(kIdLinkName)));
    if (!name || name->size() > project::kLinkNameBytes) {
      Refuse(kIdLinkName, "连接名称不能超过20个字节!");
      return -1;
    }
    // The next page is the last one, so Finish takes over from Next.
    wizard_.ShowFinishButton();
    return CPropPageBase::OnWizardNext();
  }

 private:
  // models_ runs parallel to the combo box, so the selected position leads to the device's model
  // number; -1 means there is none.
  int DeviceModel() const {
    const int sel = ItemSel(kIdDeviceModelList);
    return sel >= 0 && sel < int(models_.size()) ? models_[size_t(sel)].model : -1;
  }

  void FillModelList(int maker) {
    ResetItemContent(kIdDeviceModelList);
    // models_ and the combo box must be refilled together, as DeviceModel() looks up one by the
    // position in the other. The picture follows last, once a model is selected.
    models_ = project::DeviceModelNames(g_deviceTable, maker);
    for (const project::DeviceModelItem& m : models_) AddItemString(kIdDeviceModelList, gbk::ToUtf8(m.name));
    SetItemSel(kIdDeviceModelList, 0);
    UpdateWiringPicture();
  }

  void TakeDefaultInterval() {
    // The default is given as a position in kIntervals and depends on the current maker and model.
    SetItemSel(kIdIntervalList, project::DefaultAddressInterval(g_deviceTable, ItemSel(kIdMakerList), DeviceModel()));
  }

  // The picture is read when its path changes.
  void UpdateWiringPicture() {
    // Every early return below leaves both the picture and wiringPath_ as they were, so the last
    // picture loaded stays on show.
    const int maker = ItemSel(kIdMakerList), model = DeviceModel();
    if (maker < 0 || model < 0) return;
    const DeviceRecord* record = FindDevice(g_deviceTable, maker, model);
    if (record == nullptr) return;
    const std::string path = project::WiringPicturePath(gbk::FromUtf8(ItemString(kIdMakerList, maker)),
                                               std::string(FieldText(record->driverName)));
    if (path.empty() || path == wiringPath_) return;
    std::string bytes;
    QImage image;
    // Reads at most 64 MiB (64 shifted left by 20 bits), which also keeps the size within the int
    // that loadFromData takes.
    if (ReadFileBounded(path, bytes, 64u << 20) != FileStatus::kOk ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())))
      return;
    // Set once the image has decoded, so WiringPath() names a picture that really loaded, and a
    // path that failed is tried again at the next selection.
    wiringPath_ = path;
    if (auto* label = ItemAs<QLabel>(kIdWiringPicture)) label->setPixmap(QPixmap::fromImage(image));
  }

  CNewWizard& wizard_;
  std::vector<project::DeviceModelItem> models_;
  std::string wiringPath_;
};

// ---------------------------------------------------------------------------------------
// 117 "添加新画面"

class FirstScreenPage : public CPropPageBase {
 public:
  FirstScreenPage(CNewWizard& wizard, CSmView& view, const NewProjectPage& project, const NewLinkPage& link)
      : CPropPageBase(ScreenTemplate()), wizard_(wizard), view_(view), project_(project), link_(link) {}

 protected:
  bool OnInitDialog() override {
    CPropPageBase::OnInitDialog();
    SetItemColor(kIdScreenColour, kv::draw::Color(project::kNewScreenColor));
    CheckItem(kIdSolidColour, 1);
    SetItemText(kIdScreenName, "画面1");
    FocusItem(kIdScreenName);
    if (auto* edit = ItemAs<QLineEdit>(kIdScreenName)) edit->selectAll();
    // As in MFC, false tells the dialog code that the page has placed the focus itself; here it is
    // on the name, selected for overtyping.
    return false;
  }

  int OnWizardBack() override {
    // Undoes the ShowFinishButton of the link page, which is the page being returned to.
    wizard_.ShowNextButton();
    return CPropPageBase::OnWizardBack();
  }

  // Checks the screen name, gathers the choices of the three pages and creates the project. The
  // result of CreateNewProject is the page's answer, so a failed save is not reported as finished.
  bool OnWizardFinish() override {
    const std::string name = ItemText(kIdScreenName);
    // PageNameRefusal returns the message to show, and an empty text when the name is acceptable.
    if (const std::string refusal = project::PageNameRefusal(name); !refusal.empty()) return Refuse(kIdScreenName, refusal);
    if (const vx::VxDocument* document = view_.CanvasDocument();
        document != nullptr && project::PageNameTaken(project::SheetNames(*document), name))
      return Refuse(kIdScreenName, "画面名称不能相同!");
    NewProjectChoice choice;
    choice.path = project_.ProjectPath();
    choice.model = project_.Model();
    choice.displayMode = project_.DisplayMode();
    choice.link1 = project::NewLink1(g_deviceTable, link_.Choice());
    choice.screenName = name;
    // Keeps the low 24 bits and drops the top byte: 0xFF336699 becomes 0x336699.
    choice.backColor = int32_t(ItemColor(kIdScreenColour) & 0xFFFFFF);
    if (choice.path.empty() || choice.model < 0) return false;
    return CreateNewProject(view_, choice);
  }

 private:
  CNewWizard& wizard_;
  CSmView& view_;
  const NewProjectPage& project_;
  const NewLinkPage& link_;
};

}  // namespace

// Fills the global tables, the canvas and the frame from the choice, then saves. It returns false
// with nothing changed if there is no active sheet or the model has no page size, and also when
// the save fails.
bool CreateNewProject(CSmView& view, const NewProjectChoice& choice) {
  vx::VxControl& canvas = view.Canvas();
  CMainFrame& frame = view.Frame();
  vx::VxSheet* sheet = canvas.ActiveSheet();
  int w = 0, h = 0;
  if (sheet == nullptr || !transfer::PanelPageSize(choice.model, choice.displayMode, &w, &h)) return false;
  project::ProjectTables& t = project::Tables();
  // Taken before the first change, because `t` refers to the global tables themselves; a failed
  // save puts this copy back.
  const auto before = std::make_unique<project::ProjectTables>(t);
  t.links = {choice.link1, project::NewLink2()};
  // The first screen: the canvas's one sheet.
  const std::u16string name = Utf8ToUtf16(choice.screenName);
  // An unchanged name is left alone; StoreName steps in when SetName turns the name down.
  if (sheet->Name() != name && !sheet->SetName(name)) sheet->StoreName(name);
  canvas.SetBackColor(choice.backColor);
  canvas.SetPattern(1);
  canvas.SetPicture(u"");
  // The whole screen table is cleared first, so no entries of a previous project remain behind
  // screen 0.
  t.screens.fill({});
  project::ScreenTableEntry& first = t.screens[0];
  first.backgroundKind = 0;
  first.backColor = choice.backColor;
  first.pageKind = 0;
  first.width = w;
  first.height = h;
  // The path is kept in three places, here, in the system settings and in the frame, and they have
  // to agree.
  g_projectPath = choice.path;
  project::SystemSettings& system = t.system;
  system.projectPath = choice.path;
  system.panelModel = choice.model;
  system.displayMode = choice.displayMode;
  // Same size as screen 0 above; both come from PanelPageSize.
  system.screenWidth = w;
  system.screenHeight = h;
  // After the links: the alarm areas take link 1's PLC station.
  project::ResetProjectTables();
  frame.projectPath = choice.path;
  frame.projectFormatVersion = 3;
  frame.pageCursor = 0;
  // The tree is filled after the tables, so its nodes come from the new project.
  frame.FillScreenNodes();
  frame.FillWindowNodes();
  frame.frameState = kFrameProjectOpen;
  canvas.SetZoom(1.0);
  view.AddScreenBorder(w, h);
  frame.ExpandProjectTree();
  frame.FillLinkNodes();
  // Must follow the assignment of t.links, since maker and model are read from there.
  LoadLink1AddressTypes(t.links[0].deviceMaker, t.links[0].deviceModel);
  LoadLink2AddressTypes(t.links[1].deviceMaker, t.links[1].deviceModel);
  if (!view.WriteProject()) {
    // The old tables go back after ResetProject, so whatever the reset does to them does not last.
    view.ResetProject();
    t = *before;
    return false;
  }
  // These two globals change after a successful save, so a failed one does not disturb them.
  g_projectFolder = GetDirectoryFromPath(choice.path);
  g_lastOpenedPath = choice.path;
  view.HideRecordHints();
  view.SetModified(false);
  return true;
}


// Builds the pages in wizard order. The screen page holds references to the other two; moving the
// unique_ptrs does not move the pages, so the references stay good as long as the caller keeps all
// three alive together.
std::vector<std::unique_ptr<ui::PropertyPage>> MakeNewProjectPages(CNewWizard& wizard, CSmView& view) {
  auto project = std::make_unique<NewProjectPage>(wizard, view);
  auto link = std::make_unique<NewLinkPage>(wizard);
  auto screen = std::make_unique<FirstScreenPage>(wizard, view, *project, *link);
  std::vector<std::unique_ptr<ui::PropertyPage>> pages;
  pages.push_back(std::move(project));
  pages.push_back(std::move(link));
  pages.push_back(std::move(screen));
  return pages;
}

}  // namespace kv
