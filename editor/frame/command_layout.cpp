// The command layout table of the editor.
#include "editor/frame/command_layout.h"

#include <algorithm>
#include <string>

namespace kv {

namespace {

using kv::ui::MenuItem;

// Rows in menu order; the rows of the bars and the toolbox's context commands follow.
// Owners: the view (project, editing, pages, settings dialogs), the compile and download
// commands (33024, 33025, 33119, 32814, 33106, 33128), the part insertion (53042 and on),
// the help commands (57670, 33166, 33177, 33182 to 33184) and the frame (查看, 设置 links and
// sheets, recent projects).
constexpr CommandRow kRows[] = {
    // 文件
    {32790, "新建工程(&N)...\tCtrl+N", "新建工程", false, "document-new"},
    {57601, "打开工程(&O)...\tCtrl+O", "打开工程", false, "document-open"},
    {57602, "关闭(&C)", "关闭工程"},
    {32791, "保存(&S)\tCtrl+S", "保存工程", false, "document-save"},
    {32856, "另存为", "另存为"},
    {57616, "", "打开该文档"},
    {57617, "", "打开该文档"},
    {57618, "", "打开该文档"},
    {57619, "", "打开该文档"},
    {32812, "退出(&Q)", "退出"},
    // 编辑
    {57643, "撤消(&U)\tCtrl+Z", "撤消", false, "edit-undo"},
    {57644, "恢复(&R)\tCtrl+Shift+Z", "恢复", false, "edit-redo"},
    {57635, "剪切(&T)\tCtrl+X", "剪切", false, "edit-cut"},
    {57634, "复制(&C)\tCtrl+C", "复制", false, "edit-copy"},
    {33035, "多重复制(&D)\tCtrl+D", "多重复制"},
    {57637, "粘贴(&P)\tCtrl+V", "粘贴", false, "edit-paste"},
    {32792, "删除(&D)\tDel", "删除", false, "edit-delete"},
    {33186, "替换地址", "替换地址"},
    {32835, "全选(&A)\tCtrl+A", "全选"},
    {33154, "反向选择", "反向选择"},
    {32780, "上对齐", "上对齐", false, "kestrun-align-top"},
    {32781, "下对齐", "下对齐", false, "kestrun-align-bottom"},
    {32837, "垂直居中", "垂直居中", false, "kestrun-align-middle"},
    {2778, "左对齐", "左对齐", false, "kestrun-align-left"},
    {32779, "右对齐", "右对齐", false, "kestrun-align-right"},
    {32840, "水平居中", "水平居中", false, "kestrun-align-center"},
    {33160, "水平等间距", "水平等间距", false, "kestrun-space-horizontal"},
    {33161, "垂直等间距", "垂直等间距", false, "kestrun-space-vertical"},
    {3101, "宽度相同", "宽度相同", false, "kestrun-same-width"},
    {3102, "高度相同", "高度相同", false, "kestrun-same-height"},
    {3103, "高度宽度相同", "高度宽度相同", false, "kestrun-same-size"},
    {670, "拿到最上层(&F)", "拿到最上层", false, "kestrun-bring-to-front"},
    {672, "拿到上一层", "拿到上一层", false, "kestrun-bring-forward"},
    {671, "放到最下层(&B)", "放到最下层", false, "kestrun-send-to-back"},
    {673, "放到下一层", "放到下一层", false, "kestrun-send-backward"},
    {674, "自由旋转", "自由旋转", false, "object-rotate-right"},
    {675, "水平翻转", "水平翻转", false, "object-flip-horizontal"},
    {676, "垂直翻转", "垂直翻转", false, "object-flip-vertical"},
    {32776, "组合", "组合", false, "kestrun-group"},
    {32777, "取消组合", "取消组合", false, "kestrun-ungroup"},
    // 查看
    {32783, "图象放大", "图象放大", false, "zoom-in"},
    {32787, "图象复原", "图象复原", false, "zoom-original"},
    {32784, "图象缩小", "图象缩小", false, "zoom-out"},
    {32785, "平移视图", "平移视图", false, "kestrun-pan"},
    {32782, "网格", "网格", true, "kestrun-grid"},
    {32955, "4", "", true},
    {32956, "5", "", true},
    {32957, "6", "", true},
    {32958, "7", "", true},
    {32959, "8", "", true},
    {32960, "9", "", true},
    {32961, "10", "", true},
    {32962, "11", "", true},
    {32963, "12", "", true},
    {32964, "13", "", true},
    {32965, "14", "", true},
    {32966, "15", "", true},
    {32967, "16", "", true},
    {32987, "边框刻度", "边框刻度", true, "kestrun-ruler"},
    {33111, "标准工具栏", "显示或隐藏标准工具栏", true},
    {33113, "绘图工具栏", "显示或隐藏绘图工具栏", true},
    {33126, "调试工具栏", "显示或隐藏调试工具栏", true},
    {33116, "标准状态栏", "显示或隐藏状态栏", true},
    {53040, "信息输出栏", "信息输出窗口", true},
    {53041, "工程管理器", "显示或关闭工程管理器", true},
    {33112, "工具栏", "显示或关闭工具栏", true},
    {33179, "复位工具栏", "复位工作区"},
    // 画面
    {32771, "新建画面", "新建画面", false, "kestrun-screen-new"},
    {32851, "画面属性(&P)", "画面属性"},
    {32852, "删除画面(&D)", "删除画面"},
    {33180, "修复画面(&R)", "修复画面"},
    {33185, "地址标签(&F2)", "地址标签"},
    {32938, "上一幅画面", "上一幅画面", false, "go-previous"},
    {32939, "下一幅画面", "下一幅画面", false, "go-next"},
    // 设置
    {32853, "参数设定(&P)", "参数设定"},
    {53080, "数位报警", "数位报警"},
    {53079, "类比报警", "类比报警"},
    {32866, "配方设定(&R)", "配方设定"},
    {33037, "文件保护(&M)", "文件保护"},
    {33174, "COM1连接", "COM1连接"},
    {33175, "COM2连接", "COM2连接"},
    {33173, "系统参数(&O)", "系统参数"},
    {38000, "编译选项(&C)", "编译选项"},
    {33172, "人机状态(&S)", "人机状态"},
    {33171, "PLC控制(&K)", "PLC控制"},
    {33170, "时钟设置(&T)", "时钟设置"},
    {33016, "打开属性设置", "打开属性设置", false, "document-properties"},
    {33109, "地址查找", "地址查找", false, "edit-find"},
    {33110, "地址使用一览表", "地址使用一览表", false, "kestrun-address-list"},
    {33162, "宏指令查找", "宏指令查找"},
    {33164, "宏指令管理器", "宏指令管理器"},
    {33131, "宏指令编辑器", "宏指令编辑器"},
    {33155, "全局宏", "全局宏"},
    {33156, "初始化宏", "初始化宏"},
    // 下载
    {33024, "编译(&C)", "编译", false, "kestrun-compile"},
    {33025, "离线模拟(&M)", "离线模拟", false, "kestrun-simulate-offline"},
    {33119, "在线模拟", "在线模拟", false, "kestrun-simulate-online"},
    {32814, "USB下载(&D)", "USB下载", false, "kestrun-download"},
    {33106, "编译下载(A)", "编译下载当前工程到HMI", false, "kestrun-compile-download"},
    {33128, "上载", "上载", false, "kestrun-upload"},
    // 帮助
    {57670, "帮助文档", "帮助文档"},
    {33166, "一键安装驱动", "一键安装驱动"},
    {33177, "更新固件", "更新固件"},
    {33181, "拷贝驱动文件", "拷贝驱动文件"},
    {33176, "软件更新", "软件更新"},
    {33182, "网盘资料", "网盘资料"},
    {33183, "试机例程下载", "试机例程下载"},
    {33184, "官方网站", "官方网站"},
    {33167, "公司动态", "公司动态"},
    {33168, "最新产品", "打开产品选型表"},
    {57664, "关于软件(&A)...", "显示程序信息、版本号和版权"},
    // Bars only
    {32804, "打开图库(&O)", "打开图库", false, "kestrun-gallery-open"},
    {32935, "生成图库(&N)", "将当前画面图形保存为图库控件", false, "kestrun-gallery-make"},
    {32805, "ON", "状态1", true, "kestrun-state-on"},
    {32806, "OFF", "状态0", true, "kestrun-state-off"},
    {33129, "状态", "切换控件状态"},
    {33087, "锁定", "锁定", false, "changes-prevent"},
    {33088, "解锁", "解锁", false, "changes-allow"},
    // The insert commands of the view's context menu (the part insertion binds them)
    {53042, "位按钮", "位按钮"},
    {53043, "字按钮", "字按钮"},
    {53044, "画面按钮", "画面按钮"},
    {53045, "功能按钮", "功能按钮"},
    {53046, "位指示灯", "位指示灯"},
    {53047, "多态指示灯", "多态指示灯"},
    {53048, "多态按钮", "多态按钮"},
    {53049, "数值显示", "数值显示"},
    {53050, "数值输入显示", "数值输入显示"},
    {53051, "ASC字显示", "ASC字显示"},
    {53052, "ASC字输入", "ASC字输入"},
    {53053, "柱状图", "柱状图"},
    {53054, "时间显示", "时间显示"},
    {53055, "日期显示", "日期显示"},
    {53056, "星期显示", "星期显示"},
    {53057, "静态图片", "静态图片"},
    {53058, "图片显示器", "图片显示器"},
    {53059, "GIF显示器", "GIF显示器"},
    {53060, "趋势图", "趋势图"},
    {53061, "XY趋势图", "XY趋势图"},
    {53062, "动态圆", "动态圆"},
    {53063, "动态矩阵", "动态矩阵"},
    {53064, "报警控件", "报警控件"},
    {53065, "报警动态条", "报警动态条"},
    {53066, "历史报警对话框", "历史报警对话框"},
    {53067, "图形移动", "图形移动"},
    {53068, "仪表", "仪表"},
    {53069, "历史记录显示器", "历史记录显示器"},
    {53070, "消息显示", "消息显示"},
    {53071, "多功能键", "多功能键"},
    {53072, "流动块", "流动块"},
    {53073, "历史趋势图", "历史趋势图"},
    {53074, "定时器", "新建定时器"},
    {53076, "滑动模拟量开关", "滑动模拟量开关"},
};

// The caption stays empty on purpose: the text shown is that of the id's row in kRows, so a
// caption is changed there and not in the menus.
MenuItem Cmd(int id) { return {"", id, {}}; }
// An item with neither caption, id nor children stands for a separator line.
MenuItem Sep() { return {}; }
// A submenu is told from a command by its id 0 and its own caption. The items are taken by value
// and moved on, so a caller's named list such as gridSizes is copied and stays usable.
MenuItem Sub(const char* caption, std::vector<MenuItem> items) { return {caption, 0, std::move(items)}; }

// Each entry is id, kind, caption and tooltip. The ids run on from 15001 but the kinds follow no
// such order, so neither can be computed from the other. These ids have no row in kRows:
// FindCommandRow(15001) gives null, and the caption and tooltip here are the ones to declare the
// command with.
constexpr ToolboxItem kBasicShapes[] = {
    {15001, 51, "直线", "绘制直线"},   {15002, 52, "折线", "折线"},
    {15003, 55, "曲线/圆弧", "曲线/圆弧"}, {15004, 59, "自由直线", "自由直线"},
    {15005, 60, "直线连接", "直线连接"}, {15006, 61, "曲线连接线", "曲线连接线"},
    {15007, 50, "矩形", "矩形"},       {15008, 53, "椭圆(圆)", "椭圆(圆)"},
    {15009, 54, "多边型", "多边型"},   {15010, 56, "静态文字", "静态文字"},
    {15011, 58, "表格", "表格"},       {15012, 5, "刻度", "刻度"},
};

// The ids are those of the insert commands in kRows, but the texts are kept separately and may
// differ: 53047 is "多态指示灯" there and "多状态灯" here. A renamed part therefore needs a look at both
// tables. The kind, not the id, selects the picture: ToolboxIconPath(14) names "14.png" for the
// item 53046.
constexpr ToolboxItem kStandardParts[] = {
    {53042, 1, "位按钮", "新建立位按钮"},     {53043, 2, "字按钮", "字按钮"},
    {53044, 3, "画面按钮", "画面按钮"},       {53045, 4, "功能按钮", "功能按钮"},
    {53046, 14, "位指示灯", "位指示灯"},      {53047, 15, "多状态灯", "多状态灯"},
    {53048, 6, "多态按钮", "多态按钮"},       {53049, 16, "数值显示", "数值显示"},
    {53050, 12, "数值输入", "数值输入"},      {53051, 17, "ASC码显示", "ASC码显示"},
    {53052, 13, "ASC码输入", "ASC码输入"},    {53053, 28, "柱状图", "柱状图"},
    {53054, 20, "时间显示", "时间显示"},      {53055, 21, "日期显示", "日期显示"},
    {53056, 22, "星期显示", "星期显示"},      {53057, 57, "静态图片", "静态图片"},
    {53058, 26, "图片显示器", "图片显示器"},  {53059, 25, "GIF动画", "GIF动画"},
    {53060, 31, "趋势图", "趋势图"},          {53061, 30, "XY曲线图", "XY曲线图"},
    {53062, 23, "动态圆", "动态圆"},          {53063, 24, "动态矩形", "动态矩形"},
    {53064, 32, "报警显示器", "报警显示器"},  {53065, 33, "动态报警条", "动态报警条"},
    {53066, 34, "历史报警", "历史报警"},      {53067, 27, "图形移动", "图形移动"},
    {53068, 19, "仪表", "仪表"},              {53069, 77, "历史数据显示器", "历史数据显示器"},
    {53070, 7, "消息显示", "消息显示"},       {53071, 78, "多功能键", "多功能键"},
    {53072, 79, "流动块", "流动块"},          {53073, 80, "历史趋势图", "历史趋势图"},
    {53074, 81, "定时器", "定时器"},          {53075, 29, "罐体控件", "罐体控件"},
    {53076, 82, "滑动模拟量开关", "滑动模拟量开关"},
};

// The groups only refer to the two arrays above, which live as long as the process, so the spans
// handed out by ToolboxGroups stay valid.
constexpr ToolboxGroup kToolboxGroups[] = {
    {"基本图形", kBasicShapes},
    {"标准控件", kStandardParts},
};

}  // namespace

// The span looks into the constant table, so callers may keep it, and pointers to its rows,
// without copying.
std::span<const CommandRow> CommandRows() { return kRows; }

// A linear search from the top, which would return the first of two rows with the same id, so a
// duplicate further down would be ignored. The id 0 used for separators in the bars and drop-downs
// has no row and gives null, as do the drawing tools' ids from 15001 on. The pointer leads into
// the constant table and never dangles.
const CommandRow* FindCommandRow(int id) {
  for (const CommandRow& row : kRows)
    if (row.id == id) return &row;
  return nullptr;
}

// The texts are copied out of the table's string views into strings the command owns. The caption
// keeps its "\t" and shortcut part. The row's icon name is not carried over: whoever wants the
// picture has to take row.icon and ask CommandIcon for it.
kv::ui::Command DeclaredCommand(const CommandRow& row) {
  return {.id = row.id,
          .caption = std::string(row.caption),
          .tooltip = std::string(row.tooltip),
          .checkable = row.checkable};
}

// The tree is built on the first call and shared from then on, so the reference stays valid and
// later calls cost nothing. It holds ids alone for its commands and nothing here checks them
// against kRows: an id added to a menu needs a row there too. One command may stand in two places,
// as 675 and 676 do under both "旋转" and "镜像".
const std::vector<MenuItem>& MainMenu() {
  static const std::vector<MenuItem> menus = [] {
    std::vector<MenuItem> gridSizes;
    // The grid widths are thirteen consecutive ids whose captions in kRows are the id less 32951:
    // 32955 shows 4 and 32967 shows 16. A further width has to continue this run, and the bound
    // here has to move with it.
    for (int id = 32955; id <= 32967; ++id) gridSizes.push_back(Cmd(id));
    // The order of this list is the order of the menus in the bar.
    return std::vector<MenuItem>{
        Sub("文件(&F)", {Cmd(32790), Cmd(57601), Cmd(57602), Sep(), Cmd(32791), Cmd(32856), Sep(), Cmd(57616),
                         Cmd(57617), Cmd(57618), Cmd(57619), Sep(), Cmd(32812)}),
        Sub("编辑(&E)",
            {Cmd(57643), Cmd(57644), Sep(), Cmd(57635), Cmd(57634), Cmd(33035), Cmd(57637), Cmd(32792), Sep(),
             Cmd(33186), Cmd(32835), Cmd(33154), Sep(),
             Sub("对齐", {Cmd(32780), Cmd(32781), Cmd(32837), Cmd(2778), Cmd(32779), Cmd(32840), Sep(), Cmd(33160),
                          Cmd(33161)}),
             Sub("层次", {Cmd(670), Cmd(672), Cmd(671), Cmd(673)}), Sub("旋转", {Cmd(674), Cmd(675), Cmd(676)}),
             Sub("镜像", {Cmd(675), Cmd(676)}), Sub("组合", {Cmd(32776), Cmd(32777)})}),
        Sub("查看(&L)", {Sub("图象比例", {Cmd(32783), Cmd(32787), Cmd(32784)}), Cmd(32785), Sep(), Cmd(32782),
                         Sub("网格宽度", gridSizes), Cmd(32987), Sep(), Cmd(33111), Cmd(33113), Cmd(33126), Cmd(33116),
                         Cmd(53040), Cmd(53041), Sep(), Cmd(33179)}),
        Sub("画面(&P)", {Cmd(32771), Cmd(32851), Cmd(32852), Cmd(33180), Sep(), Cmd(33185), Sep(), Cmd(32938),
                         Cmd(32939)}),
        Sub("设置(&S)", {Cmd(32853), Sub("报警设定(&A)", {Cmd(53080), Cmd(53079)}), Cmd(32866), Cmd(33037), Sep(),
                         Cmd(33174), Cmd(33175), Cmd(33173), Cmd(38000), Cmd(33172), Cmd(33171), Cmd(33170), Sep(),
                         Cmd(33016), Cmd(33109), Cmd(33110), Sep(), Cmd(33162), Cmd(33164), Cmd(33131), Cmd(33155),
                         Cmd(33156)}),
        Sub("下载(&D)", {Cmd(33024), Sep(), Cmd(33025), Cmd(33119), Sep(), Cmd(32814), Cmd(33106), Cmd(33128)}),
        Sub("帮助(&H)", {Cmd(57670), Sep(), Cmd(33166), Cmd(33177), Cmd(33181), Cmd(33176), Sep(), Cmd(33182), Cmd(33183),
                         Cmd(33184), Cmd(33167), Cmd(33168), Sep(), Cmd(57664)}),
    };
  }();
  return menus;
}

// Built once, like the menus, with ids that refer to rows of kRows and 0 for a separator: the
// debug bar's {33024, 0, 33025, ...} is one button, a line, then the next group. On the standard
// bar 670, 2778, 3101 and 674 each stand for a whole family of commands, whose other members come
// from SplitButtonItems. Taking one of these four off the bar also takes away its drop-down.
const std::vector<CommandBarLayout>& CommandBarLayouts() {
  static const std::vector<CommandBarLayout> bars = {
      {kBarStandard,
       "常用",
       {32790, 57601, 32771, 32791, 0, 57643, 57644, 57635, 57634, 57637, 32792, 670, 32776, 32777, 2778, 3101, 674,
        32782, 32987, 32783, 32787, 32784, 32785}},
      {kBarProperties,
       "属性",
       {32804, 32935, 0, 32805, 32806, 33129, 32938, 32939, 33016, 33087, 33088, 33109, 33110}},
      {kBarDebug, "调试", {33024, 0, 33025, 33119, 0, 33128, 32814, 33106}},
  };
  return bars;
}

// The list is made anew for each call and belongs to the caller. An empty result is the sign of a
// plain button, so a new split button needs both a case here and its id in a bar's list above.
std::vector<int> SplitButtonItems(int command) {
  switch (command) {
    // The same commands in the same order as the "层次" submenu of MainMenu; the two lists are
    // written separately and have to be changed together. The same holds for 674 with "旋转" and for
    // 2778 with "对齐".
    case 670: return {670, 672, 671, 673};
    case 674: return {674, 675, 676};
    // The button's own command is the fourth entry here, not the first as in the other cases, so
    // the first entry can't be taken for the button's default. The 0 is a separator before the two
    // spacing commands.
    case 2778: return {32780, 32781, 32837, 2778, 32779, 32840, 0, 33160, 33161};
    // These three commands are in no menu of MainMenu, so within these layouts the drop-down is
    // the only place that offers 3102 and 3103.
    case 3101: return {3101, 3102, 3103};
    default: return {};
  }
}

// The order of the groups is that of kToolboxGroups, and each group's items come in the order of
// its array.
std::span<const ToolboxGroup> ToolboxGroups() { return kToolboxGroups; }

}  // namespace kv
