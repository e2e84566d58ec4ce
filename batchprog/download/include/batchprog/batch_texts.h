// Every text the batch download program shows an operator, in one table: log lines, labels,
// button captions, message boxes and their captions. Patterns take printf arguments as
// their comments say (kv::Format fills them). The entry names the download looks for (RAM images, the date-stamp
// entry) and the per-entry progress texts are the editor's (transfer/download.h).
#pragma once
#include <string>

namespace kv::batch::text {

// The program's name: caption of its message boxes and of the main dialog's template.
inline constexpr char kProgramName[] = "Lumbervex";

// Log list 1001.
inline constexpr char kLogLine[] = "%02d:%02d:%02d  %s";  // hour, minute, second, text
inline constexpr char kBanner[] = "Lumbervex 批量下载程序";
inline constexpr char kNoPackage[] = "本程序中没有工程数据，请在组态软件中重新生成批量下载程序！";
inline constexpr char kConnecting[] = "正在连接HMI，请稍后...";
inline constexpr char kNoReply[] = "连接HMI失败，HMI没有应答！";
inline constexpr char kProjectModel[] = "工程型号: %s";  // the project's model name
inline constexpr char kPanelModel[] = "硬件型号: %s";    // the models of the panel's code
inline constexpr char kModelMismatch[] = "连接的HMI型号与工程型号不一致，不能下载！";
inline constexpr char kColourTextPanel[] = "当前硬件型号为：彩色文本HMI";
inline constexpr char kColourTextAdvice[] = "彩色文本HMI请使用其专用下载软件！";
inline constexpr char kColourTextEnd[] = " ";
inline constexpr char kConnected[] = "连接成功，开始下载...";
inline constexpr char kSkipped[] = " 跳过文件: %s";  // the entry's name in lower case
inline constexpr char kDateStamped[] = "已将当前时间写入系统参数文件.";
inline constexpr char kAborted[] = "下载中止，工程未下载完整，请重启触摸屏后重新下载！";
inline constexpr char kArchiveFault[] = "工程数据无法读取：%s";  // entry and what is wrong
inline constexpr char kFinished[] = "下载完毕，共计耗时：%u.%u秒";  // seconds, tenths

// Label 1008 beside the overall bar.
inline constexpr char kOverallLabel[] = "%u%%  %u/%u";  // percentage, entry from 0, entries
inline constexpr char kOverallDone[] = "100%";

// The format command.
inline constexpr char kFormatConnecting[] = "正在连接HMI，请稍后...";
inline constexpr char kFormatReply[] = "连接成功，正在格式化HMI...";
inline constexpr char kFormatNoReply[] = "连接HMI失败，HMI没有应答，未格式化！";
inline constexpr char kFormatIdleCaption[] = "格式化HMI";
inline constexpr char kFormatBusyCaption[] = "格式化中 %d";  // a count rising every 500 ms
inline constexpr char kFormatDone[] = "格式化完成！\r\n\r\n剩余空间：%4.2f MB";  // free MB
inline constexpr char kFormatRefused[] = "格式化失败：HMI拒绝了格式化命令，请重试！";
inline constexpr char kFormatSilent[] = "格式化失败：HMI没有应答，请检查连接后重试！";

// Message boxes (the link's own texts tell why no panel was opened).
inline constexpr char kNoPanelCaption[] = "Lumbervex - 未连接HMI";
inline constexpr char kArchiveErrorCaption[] = "Lumbervex - 工程数据错误";
inline constexpr char kFormatCaption[] = "Lumbervex - 格式化HMI";
inline constexpr char kLoginRefusedCaption[] = "Lumbervex - 密码错误";
inline constexpr char kArchiveError[] = "工程数据无法读取，请在组态软件中重新生成批量下载程序！";
inline constexpr char kLoginRefused[] = "密码已输错%d次，程序将退出！";  // wrong entries

// The login dialog 129 and the about box 100.
inline constexpr char kLoginCaption[] = "请输入软件启动密码";
inline constexpr char kLoginLabel[] = "密码:";
inline constexpr char kLoginButton[] = "登录";
inline constexpr char kLoginClose[] = "关闭";
inline constexpr char kLoginHint[] = "如果忘记密码,请联系生产厂商.";
inline constexpr char kAboutCaption[] = "关于我们";
inline constexpr char kAboutMenuEntry[] = "关于我们(&A)...";
inline constexpr char kAboutName[] = "Lumbervex 批量下载程序";
inline constexpr char kAboutVersion[] = "版本 %s";  // the program's version
inline constexpr char kAboutSuite[] = "Kestrun 组态软件套件";
inline constexpr char kAboutOk[] = "确定";

// The main dialog 102.
inline constexpr char kFormatButton[] = "格式化HMI";
inline constexpr char kStartButton[] = "开始下载";
inline constexpr char kCloseButton[] = "关闭";

}  // namespace kv::batch::text
