// Every text the driver installers Faldrin and Halvorn show: the outcomes of the four
// operations (the message boxes' first line), the details that follow them, the dialogs'
// captions and labels, and the switches' complaints. Texts are UTF-8.
#pragma once

namespace kv::installers::text {

// The caption of every message box of the installers.
inline constexpr char kMessageCaption[] = "提示";

// Outcomes of the panel's access rule.
inline constexpr char kPanelAlready[] = "HMI驱动已经安装过，无须重复安装！";
inline constexpr char kPanelInstalled[] = "HMI驱动安装成功！";
inline constexpr char kPanelInstallFailed[] = "HMI驱动安装失败！";
inline constexpr char kPanelRemoved[] = "HMI驱动卸载成功！";
inline constexpr char kPanelRemoveFailed[] = "HMI驱动卸载失败！";
// Outcomes of the cable's serial-port access.
inline constexpr char kCableInstalled[] = "PLC驱动安装成功！";
inline constexpr char kCableInstallFailed[] = "PLC驱动安装失败！";
inline constexpr char kCableRemoved[] = "PLC驱动卸载成功！";
inline constexpr char kCableRemoveFailed[] = "PLC驱动卸载失败！";
// Outcomes of the project file type.
inline constexpr char kFileTypeRegistered[] = "工程文件类型已注册。";
inline constexpr char kFileTypeFailed[] = "工程文件类型注册失败！";

// Details. The functions of driver_setup.cpp put the names in.
inline constexpr char kRuleWritten[] = "已写入访问规则 ";
inline constexpr char kRuleStaged[] = "（在 DESTDIR 中，未重新加载 udev 规则）";
inline constexpr char kRuleApplied[] = "，已连接的HMI无须重新拔插。";
inline constexpr char kRuleFound[] = "访问规则已存在：";
inline constexpr char kRuleRemoved[] = "已删除访问规则 ";
inline constexpr char kRuleAbsent[] = "没有需要删除的访问规则：";
inline constexpr char kNotOurs[] = " 已存在，但内容不是本程序写入的，未作改动。请检查该文件，删除后再试。";
inline constexpr char kIsLink[] = " 是一个符号链接，未作改动（不会通过链接写入或删除文件）。";
inline constexpr char kNotAFile[] = " 不是普通文件，未作改动。";
inline constexpr char kDestNotFolder[] = "DESTDIR 不是文件夹：";
inline constexpr char kCannotMakeFolder[] = "无法创建文件夹 ";
inline constexpr char kCannotRead[] = "无法读取 ";
inline constexpr char kCannotWrite[] = "无法写入 ";
inline constexpr char kCannotRemove[] = "无法删除 ";
inline constexpr char kNeedRoot[] = "需要管理员权限。请以管理员身份运行：";
inline constexpr char kNeedRootOr[] = "或";
inline constexpr char kReloadFailed[] = "规则已写入，但以下命令未能执行，请重新拔插下载线：";
inline constexpr char kUserInGroup[] = " 已在 dialout 组中，可以访问下载线的串口。";
inline constexpr char kUserAdded[] = " 已加入 dialout 组。请注销并重新登录后生效。";
inline constexpr char kUserStaged[] = "安装到 DESTDIR 时不修改用户组。请在目标系统上以管理员身份运行：";
inline constexpr char kRootNeedsNoGroup[] = "root 用户无须加入 dialout 组即可访问串口。";
inline constexpr char kNoSuchUser[] = "找不到用户：";
inline constexpr char kNoUser[] = "无法确定要授权的用户。";
inline constexpr char kNoDialout[] = "本系统没有 dialout 组。";
inline constexpr char kUsermodFailed[] = "以下命令执行失败：";
inline constexpr char kGroupsKept[] = "用户组未作改动。如需把用户移出 dialout 组，请以管理员身份运行：";
inline constexpr char kUserLabel[] = "用户 ";

// The switches of Faldrin.
inline constexpr char kUsage[] = "用法：Faldrin [/s | /u]\n  /s  安装HMI驱动和PLC驱动\n  /u  卸载HMI驱动和PLC驱动\n"
                                 "不带参数时打开对话框。";
inline constexpr char kUnknownSwitch[] = "未知的参数：";
inline constexpr char kBothSwitches[] = "/s 和 /u 不能同时使用，未作任何改动。";
inline constexpr char kNoDisplay[] = "没有可用的图形显示（DISPLAY 或 WAYLAND_DISPLAY 未设置）。"
                                     "请在桌面中运行，或使用 /s 或 /u 在命令行中安装或卸载。";
inline constexpr char kHalvornNoSwitches[] = "Halvorn 不接受参数。命令行安装请使用：Faldrin /s";
inline constexpr char kHalvornNoDisplay[] = "没有可用的图形显示（DISPLAY 或 WAYLAND_DISPLAY 未设置）。"
                                            "命令行安装请使用：Faldrin /s";

// Faldrin's dialog 102 and about box 100.
inline constexpr char kMakerName[] = "Kestrun";
inline constexpr char kFaldrinCaption[] = "Kestrun —— USB驱动管理";
inline constexpr char kPanelGroup[] = "HMI组态驱动";
inline constexpr char kCableGroup[] = "PLC驱动";
inline constexpr char kInstallButton[] = "安装驱动";
inline constexpr char kRemoveButton[] = "卸载驱动";
inline constexpr char kFaldrinAboutCaption[] = "关于 Faldrin";
inline constexpr char kFaldrinAboutMenu[] = "关于 Faldrin(&A)...";
inline constexpr char kFaldrinAboutName[] = "Faldrin，1.0 版";
inline constexpr char kFaldrinAboutLine[] = "Kestrun 组态软件的HMI和下载线访问设置";
inline constexpr char kAboutOk[] = "确定";

// Halvorn's dialog 102 and about box 100.
inline constexpr char kHalvornCaption[] = "Kestrun —— HMI驱动安装工具V1.0";
inline constexpr char kStateLabel[] = "当前状态:";
inline constexpr char kHalvornReady[] = "请点击按钮开始自动安装USB驱动！";
inline constexpr char kHalvornButton[] = "一键安装";
inline constexpr char kHalvornLink[] = "查看安装说明（README）";
inline constexpr char kHalvornAboutCaption[] = "关于 Halvorn";
inline constexpr char kHalvornAboutMenu[] = "关于 Halvorn(&A)...";
inline constexpr char kHalvornAboutName[] = "Halvorn 1.0 版";
inline constexpr char kHalvornAboutLine[] = "一键安装 Kestrun HMI 的 USB 访问规则";

// Steps of the panel install, shown by Halvorn's status line as they start.
inline constexpr char kStepFolder[] = "正在检查规则文件夹...";
inline constexpr char kStepExisting[] = "正在检查已有的访问规则...";
inline constexpr char kStepWrite[] = "正在写入访问规则...";
inline constexpr char kStepReload[] = "正在重新加载 udev 规则...";
inline constexpr char kStepTrigger[] = "正在为已连接的HMI应用规则...";

}  // namespace kv::installers::text
