// The about box.
#include "editor/frame/about_box.h"

#include "editor/frame/versions.h"

namespace kv {

namespace {

using kv::ui::ControlKind;
using kv::ui::kIdOk;
using kv::ui::kIdStatic;
namespace cs = kv::ui::cs;

// Rectangles are left, top, width and height: the value column starts at 76 and is 152 wide, so it
// ends at 228, like the full-width lines (12 + 216) and the button (178 + 50). The captions share
// kIdStatic because no code here addresses them, while each control with an empty text has its own
// id for ToControls to fill.
kv::ui::DialogTemplate AboutTemplate() {
  return {100, "关于 软件", 240, 136,
          {
              {ControlKind::Static, kAboutProduct, {12, 10, 216, 10}, ""},
              {ControlKind::Static, kAboutNotice, {12, 24, 216, 26}, ""},
              {ControlKind::Static, kAboutMaker, {12, 52, 216, 10}, ""},
              {ControlKind::Static, kIdStatic, {12, 68, 60, 10}, "编译时间:"},
              {ControlKind::Static, kAboutBuildTime, {76, 68, 152, 10}, ""},
              {ControlKind::Static, kIdStatic, {12, 80, 60, 10}, "程序版本:"},
              {ControlKind::Static, kAboutExeVersion, {76, 80, 152, 10}, ""},
              {ControlKind::Static, kIdStatic, {12, 92, 60, 10}, "组态版本:"},
              {ControlKind::Static, kAboutSuiteVersion, {76, 92, 152, 10}, ""},
              {ControlKind::Static, kIdStatic, {12, 104, 60, 10}, "版本说明:"},
              {ControlKind::Static, kAboutSuiteVersionText, {76, 104, 152, 10}, ""},
              {ControlKind::Button, kIdOk, {178, 116, 50, 14}, "确定", cs::kDefault},
          }};
}

}  // namespace

// The base class is built from the template before the two texts are moved into the members, so
// they can only reach the controls later, through ToControls.
CAboutDlg::CAboutDlg(std::string suiteVersion, std::string suiteVersionText, QWidget* parent)
    : Dialog(AboutTemplate(), parent),
      suiteVersion_(std::move(suiteVersion)),
      suiteVersionText_(std::move(suiteVersionText)) {}

// Each id set here needs its control in AboutTemplate.
void CAboutDlg::ToControls() {
  SetItemText(kAboutProduct, "Kestrun 触摸屏组态软件");
  SetItemText(kAboutNotice, "本软件按许可协议提供。未经许可，不得复制、修改或分发本软件的全部或部分。");
  SetItemText(kAboutMaker, "Kestrun 开发组");
  SetItemText(kAboutBuildTime, GetBuildTime());
  SetItemText(kAboutExeVersion, GetExeVersion());
  SetItemText(kAboutSuiteVersion, suiteVersion_);
  SetItemText(kAboutSuiteVersionText, suiteVersionText_);
}

}  // namespace kv
