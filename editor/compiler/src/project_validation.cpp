// The project validation: the rule table of each part kind and of the project-wide
// settings, and the walk over the sheets.
#include "compiler/project_validation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "address/register_letters.h"
#include "common/gbk.h"
#include "compiler/compile_run.h"
#include "compiler/part_properties.h"
#include "editor/shell/address_libs.h"
#include "engine/api/document.h"
#include "engine/api/model.h"

namespace kv::compiler {
namespace {

using Lines = std::vector<std::string>;

// A condition on a line's value: `line` equals (or, with `equal` false, differs from)
// `value`; line -1 always holds.
struct LineTest {
  int line = -1;
  int32_t value = 1;
  bool equal = true;
  bool Holds(const Lines& lines) const {
    return line < 0 || (PropertyNumber(lines, size_t(line)) == value) == equal;
  }
};

// An address of a part examined while both tests hold: its link, kind and number lines.
struct FieldRule {
  // Tests left out of a rule keep the default line -1 and hold, so a rule such as {{Is(52)}, ...}
  // depends on one line.
  std::array<LineTest, 2> when;
  int link, kind, number;
  const char* literal;  // follows the sheet's name
};

// Both helpers compare with 1 unless told otherwise, since most tests here look at a switch line.
constexpr LineTest Is(int line, int32_t value = 1) { return {line, value, true}; }
constexpr LineTest Not(int line, int32_t value = 1) { return {line, value, false}; }
constexpr std::array<LineTest, 2> kAlways{};

constexpr FieldRule kBitButton[] = {
    {kAlways, 68, 71, 72, "-位按钮-写入地址输入有误"},
    {{Is(66), Is(67)}, 68, 71, 72, "-位按钮-监视地址输入有误"},
    {{Is(66), Not(67)}, 73, 76, 77, "-位按钮-监视地址输入有误"},
};
constexpr FieldRule kWordButton[] = {{kAlways, 52, 55, 56, "-字按钮-写入地址输入有误"}};
constexpr FieldRule kMultiStateButton[] = {
    {kAlways, 531, 534, 535, "-多态按钮-写入地址输入有误"},
    {{Is(530)}, 531, 534, 535, "-多态按钮-监视地址输入有误"},
    {{Not(530)}, 525, 528, 529, "-多态按钮-监视地址输入有误"},
};
constexpr FieldRule kMessageDisplay[] = {{kAlways, 17, 20, 21, "-消息显示-监视地址输入有误"}};
// The control and notification bits are listed here, with `advanced` false in kKinds, because this
// kind keeps them on lines of its own: 19, 22 and 23, which hold the write address here, overlap
// the range the shared check reads.
constexpr FieldRule kNumericInput[] = {
    {kAlways, 19, 22, 23, "-数值输入与显示-写入地址输入有误"},
    {{Is(24)}, 19, 22, 23, "-数值输入与显示-监视地址输入有误"},
    {{Not(24)}, 25, 28, 29, "-数值输入与显示-监视地址输入有误"},
    {{Is(40), Is(41)}, 42, 45, 46, "-数值输入与显示-高级页面-最小值地址输入有误"},
    {{Is(40), Is(41)}, 47, 50, 51, "-数值输入与显示-高级页面-最大值地址输入有误"},
    {{Is(52)}, 53, 56, 57, "-数值输入与显示-高级页面-控制位地址输入有误"},
    {{Is(61)}, 62, 65, 66, "-数值输入与显示-高级页面-通知位地址输入有误"},
};
constexpr FieldRule kAsciiInput[] = {
    {kAlways, 34, 37, 38, "-ASC字输入与显示-写入地址输入有误"},
    {{Is(45), Is(46)}, 34, 37, 38, "-ASC字输入与显示-监视地址输入有误"},
    {{Is(45), Not(46)}, 39, 42, 43, "-ASC字输入与显示-监视地址输入有误"},
};
constexpr FieldRule kBitLamp[] = {{kAlways, 20, 23, 24, "-位指示灯-监视地址输入有误"}};
constexpr FieldRule kMultiStateLamp[] = {{kAlways, 525, 528, 529, "-多态指示灯-写入地址输入有误"}};
constexpr FieldRule kNumericDisplay[] = {
    {kAlways, 16, 19, 20, "-数值显示-监视地址输入有误"},
    {{Is(25), Is(26)}, 35, 38, 39, "-数值显示-高级页面-低限值地址输入有误"},
    {{Is(25), Is(26)}, 40, 43, 44, "-数值显示-高级页面-高限值地址输入有误"},
};
constexpr FieldRule kAsciiDisplay[] = {{kAlways, 16, 19, 20, "-ASC字显示-监视地址输入有误"}};
constexpr FieldRule kMeter[] = {{kAlways, 18, 21, 22, "-仪表-监视地址输入有误"}};
constexpr FieldRule kCircle[] = {{kAlways, 13, 16, 17, "-动态圆-监视地址输入有误"}};
constexpr FieldRule kRectangle[] = {{kAlways, 13, 16, 17, "-动态矩阵-监视地址输入有误"}};
constexpr FieldRule kPictureDisplay[] = {{{Not(10, 2)}, 15, 18, 19, "-图片显示器-监视地址输入有误"}};
constexpr FieldRule kGraphicMove[] = {{kAlways, 525, 528, 529, "-图形移动-监视地址输入有误"}};
constexpr FieldRule kBarGraph[] = {
    {kAlways, 12, 15, 16, "-柱状图-监视地址输入有误"},
    {{Is(24), Is(25)}, 28, 31, 32, "-柱状图-范围页面-低限值地址输入有误"},
    {{Is(24), Is(25)}, 33, 36, 37, "-柱状图-范围页面-高限值地址输入有误"},
};
constexpr FieldRule kXyGraph[] = {
    {kAlways, 45, 48, 49, "-XY-曲线图-读取之触发位地址输入有误"},
    {kAlways, 50, 53, 54, "-XY-曲线图-读取地址输入有误"},
    {kAlways, 62, 65, 66, "-XY-曲线图-清除之触发位地址输入有误"},
};
constexpr FieldRule kTrendGraph[] = {
    {kAlways, 45, 48, 49, "-趋势图-读取之触发位地址输入有误"},
    {kAlways, 50, 53, 54, "-趋势图-读取地址输入有误"},
    {kAlways, 62, 65, 66, "-趋势图-清除之触发位地址输入有误"},
};
// The key's control bit follows its actions.
constexpr FieldRule kKeyControlBit[] = {{{Is(10)}, 11, 14, 15, "-多功能键-高级页面-控制位地址输入有误"}};
constexpr FieldRule kFlowBlock[] = {{kAlways, 16, 19, 20, "-流动块-触控地址输入有误"}};
constexpr FieldRule kTimer[] = {{{Is(2)}, 4, 7, 8, "-定时器-触控地址输入有误"}};

// One row drives the whole check of a kind. The flags switch on checks whose line numbers are
// written in Validation::Part, so a kind that stores those fields elsewhere needs its own field
// rules instead.
struct KindRules {
  int32_t kind;
  // Used in the damaged-part text and the shared page texts; field rules carry their full wording
  // in `literal`.
  const char* label;
  std::span<const FieldRule> fields;
  bool actions;     // the multi-function key's action list, before its fields
  bool advanced;    // the advanced page's control and notification bits
  bool visibility;  // the visibility page's control bit
};

// ORDER: the kinds' rules as the validation applies them.
constexpr KindRules kKinds[] = {
    {1, "位按钮", kBitButton, false, true, true},
    {2, "字按钮", kWordButton, false, true, true},
    {3, "画面按钮", {}, false, true, true},
    {4, "功能按钮", {}, false, true, true},
    {6, "多态按钮", kMultiStateButton, false, true, true},
    {7, "消息显示", kMessageDisplay, false, false, true},
    {12, "数值输入与显示", kNumericInput, false, false, true},
    {13, "ASC字输入与显示", kAsciiInput, false, true, true},
    {14, "位指示灯", kBitLamp, false, false, true},
    {15, "多态指示灯", kMultiStateLamp, false, false, true},
    {16, "数值显示", kNumericDisplay, false, false, true},
    {17, "ASC字显示", kAsciiDisplay, false, false, true},
    {19, "仪表", kMeter, false, false, true},
    {23, "动态圆", kCircle, false, false, true},
    {24, "动态矩阵", kRectangle, false, false, true},
    {26, "图片显示器", kPictureDisplay, false, false, true},
    {27, "图形移动", kGraphicMove, false, false, true},
    {28, "柱状图", kBarGraph, false, false, true},
    {30, "XY-曲线图", kXyGraph, false, false, true},
    {31, "趋势图", kTrendGraph, false, false, true},
    {32, "报警显示器", {}, false, false, true},
    {33, "动态报警条", {}, false, false, true},
    {34, "历史报警显示器", {}, false, false, true},
    {77, "历史数据显示器", {}, false, false, true},
    {78, "多功能键", kKeyControlBit, true, false, true},
    {79, "流动块", kFlowBlock, false, false, true},
    {80, "历史趋势图", {}, false, false, true},
    {81, "定时器", kTimer, false, false, false},
};

// Null means the kind has no rules, and Part then passes over the unit without reading its
// properties.
const KindRules* FindRules(int32_t kind) {
  for (const KindRules& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// The action list of the multi-function key: the count on line 45, action k's type on
// line 46 + 6k and its address from line 94 + 5k; at most 8.
constexpr int kKeyCountLine = 45;
constexpr int kKeyMaxActions = 8;

// An unlisted type gives an empty label, so its error line ends after the key's name.
std::string_view ActionLabel(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
      {"0", "置位线圈地址输入有误"}, {"1", "复位线圈地址输入有误"}, {"2", "线圈置位地址输入有误"},
      {"4", "设置数据地址输入有误"}, {"5", "用户输入地址输入有误"}, {"6", "线圈点动地址输入有误"},
  };
  for (const auto& [t, label] : kLabels)
    if (t == type) return label;
  return {};
}

constexpr const char* kMissingChecker = "error: [10007] 缺少文件，请重新安装软件!";

// An address as the user writes it: "2/" before an address of link 2, then the register
// kind and the number; "(空)" when either is empty.
std::string AddressText(int32_t link, const std::string& kind, const std::string& number) {
  // Link 2 with "D" and "100" gives "2/D100", and link 1 gives "D100". The joined text is
  // converted from GBK because the error list takes UTF-8.
  if (kind.empty() || number.empty()) return "(空)";
  return std::string(link == 2 ? "2/" : "") + gbk::ToUtf8(kind + number);
}

// " - " with a part's name on its screen and its place, which tell two parts of one kind apart.
std::string PartText(vx::VxUnit& unit) {
  char place[48];
  std::snprintf(place, sizeof place, " (%d, %d)", int(std::lround(unit.Left())), int(std::lround(unit.Top())));
  return " - " + Utf16ToUtf8(unit.Name()) + place;
}

class Validation {
 public:
  Validation(vx::VxDocument& document, const ProjectView& project, AddressChecker& checker,
             const ValidationHooks& hooks)
      : document_(document), project_(project), checker_(checker), hooks_(hooks) {}

  // Parts come first in sheet and unit order, then the project-wide settings. The result is the
  // number of errors counted, including the part of a walk that was cut short.
  int Run() {
    for (int s = 0; s < document_.GetSheetCount() && !ended_; ++s) {
      vx::VxSheet* sheet = document_.GetSheet(s);
      // A null sheet ends the sheet loop only; the project-wide settings are still examined.
      if (!sheet) break;
      sheetName_ = Utf16ToUtf8(sheet->Name());
      for (int u = 0; u < sheet->UnitCount() && !ended_; ++u) {
        vx::VxUnit* unit = sheet->UnitAt(u);
        if (!unit) break;
        // Asked before each unit, if the hook is set. Cancelling returns the count so far and
        // skips the project-wide checks.
        if (hooks_.cancelled && hooks_.cancelled()) return errors_;
        Part(*unit, s, u);
      }
    }
    if (!ended_) ProjectWide();
    return errors_;
  }

 private:
  // Place 0 marks an error of a part, located by sheet and unit; place 1 marks one without a part.
  // The count rises even when no report hook is set.
  void Report(std::string line, int32_t place, int sheet = 0, int unit = 0, std::string where = {}) {
    ++errors_;
    ValidationError e;
    e.line = std::move(line);
    e.where = std::move(where);
    e.row.screen = sheet;
    e.row.part = unit;
    e.row.checkCode = 0;
    e.row.place = place;
    // Place 1 errors carry sheet 0 and unit 0 as defaults, so looking up a name for them would
    // wrongly point at the first part.
    if (place == 0)
      if (vx::VxSheet* s = document_.GetSheet(sheet))
        if (vx::VxUnit* u = s->UnitAt(unit)) e.row.unit = Utf16ToUtf8(u->Name());
    if (hooks_.report) hooks_.report(e);
  }

  // Whether an address is right; a check that could not be made ends the walk with its
  // one line. A link whose PLC has no register letters at all (a device table row of a
  // family the panel cannot address) is named once, and its addresses are not listed.
  bool Valid(int32_t link, const std::string& kind, const std::string& number) {
    // An incomplete address is wrong whatever its link is, so this comes before the register
    // letter test and the checker.
    if (kind.empty() || number.empty()) return false;
    // The link table is indexed from 0 by links 1 and 2. Other link numbers go straight to the
    // checker.
    if (link == 1 || link == 2) {
      const project::LinkSettings& settings = project_.Tables().links[size_t(link - 1)];
      if (!address::HasRegisterLetters(settings.deviceMaker, settings.deviceModel)) {
        if (!noLetters_[size_t(link - 1)])
          Report("error: 连接" + std::to_string(link) + "的PLC类型" + std::to_string(settings.deviceMaker) + "(型号" +
                     std::to_string(settings.deviceModel) + ")没有寄存器字母，它的地址无法编译",
                 1);
        noLetters_[size_t(link - 1)] = true;
        // Counts as valid so that the caller adds no address error on top of the one line about
        // the link.
        return true;
      }
    }
    const AddressCheck check = checker_.Check(link, kind.c_str(), number.c_str());
    // The checker itself failed, so nothing can be said about the address. One line is reported,
    // `ended_` stops the remaining checks, and true keeps the caller from blaming the address.
    if (check.report.Failed()) {
      if (!ended_) Report(kMissingChecker, 1);
      ended_ = true;
      return true;
    }
    return check.Accepted();
  }

  bool ValidLines(const Lines& lines, int link, int kind, int number) {
    // A line beyond the list becomes an empty string, which Valid refuses, so a short list shows
    // up as an address error.
    auto line = [&](int n) { return size_t(n) < lines.size() ? lines[size_t(n)] : std::string(); };
    return Valid(PropertyNumber(lines, size_t(link)), line(kind), line(number));
  }

  // Applies the row for the unit's kind in a fixed order: key actions, field rules, advanced page,
  // visibility page. Errors are listed in that order.
  void Part(vx::VxUnit& unit, int s, int u) {
    const KindRules* rules = FindRules(PartKind(unit));
    if (!rules) return;
    const std::optional<Lines> read = ReadPartProperties(unit);
    const std::string head = "error: " + sheetName_;
    // Without lines no rule can be tested, so a damaged part gives exactly one error.
    if (!read) {
      Report(head + "-" + rules->label + "-" + kDamagedPartText, 0, s, u, PartText(unit));
      return;
    }
    const Lines& lines = *read;
    auto check = [&](int link, int kind, int number, const std::string& text) {
      // ValidLines can end the walk itself, so `ended_` is looked at before and after it.
      if (!ended_ && !ValidLines(lines, link, kind, number) && !ended_) {
        auto line = [&](int n) { return size_t(n) < lines.size() ? lines[size_t(n)] : std::string(); };
        Report(text, 0, s, u,
               PartText(unit) + " - " + AddressText(PropertyNumber(lines, size_t(link)), line(kind), line(number)));
      }
    };
    if (rules->actions) {
      // A stored count of 12 is cut to 8, and a negative or non-numeric one gives 0, so the line
      // numbers below stay within the action list.
      const int count = std::clamp(PropertyNumber(lines, kKeyCountLine), 0, kKeyMaxActions);
      for (int k = 0; k < count; ++k) {
        const size_t typeLine = size_t(46 + 6 * k);
        const std::string type = typeLine < lines.size() ? lines[typeLine] : std::string();
        if (type == "3") continue;  // a screen jump has no address
        check(94 + 5 * k, 97 + 5 * k, 98 + 5 * k, head + "-多功能键" + std::string(ActionLabel(type)));
      }
    }
    for (const FieldRule& f : rules->fields)
      if (f.when[0].Holds(lines) && f.when[1].Holds(lines)) check(f.link, f.kind, f.number, head + f.literal);
    const std::string page = head + "的" + rules->label;
    if (rules->advanced) {
      if (PropertyNumber(lines, 10) == 1) check(16, 19, 20, page + "-高级页面-控制位地址-输入有误");
      const bool multiState = rules->kind == 6;
      if (PropertyNumber(lines, multiState ? 541 : 15) == 1) {
        if (multiState)
          check(547, 550, 551, page + "-高级页面-通知位地址-输入有误");
        else
          check(21, 24, 25, page + "-高级页面-通知位地址-输入有误");
      }
    }
    if (rules->visibility && PropertyNumber(lines, 1) == 1) check(5, 8, 9, page + "-显现页面-控制位地址-输入有误");
  }

  // `examined` tells whether the setting is in use; an unused one is never looked at, even if its
  // address is empty. Once the walk has ended the call does nothing, so ProjectWide can run
  // through its list without testing.
  void Setting(bool examined, const project::StoredAddress& a, const char* line) {
    if (examined && !ended_ && !Valid(a.link, a.type, a.number) && !ended_)
      Report(line, 1, 0, 0, " - " + AddressText(a.link, a.type, a.number));
  }

  void ProjectWide() {
    for (size_t m = 0; m < project_.CompiledMacros().size(); ++m)
      for (const project::MacroVariable& v : project_.MacroVariables(m))
        Setting(true, {v.link, 0, v.station, v.number, v.type}, "error: 宏指令编译器-变量地址输入有误");

    const project::DataTransferList& transfers = project_.Tables().transfers;
    // The stored count is held between 0 and the number of entries: -1 examines none, and a count
    // above the array's size stops at its end.
    const size_t count = std::min(size_t(std::max(transfers.count, 0)), transfers.entries.size());
    for (size_t i = 0; i < count; ++i) {
      const project::DataTransferEntry& e = transfers.entries[i];
      // The trigger address matters only in mode 2, while source and target are needed in each
      // mode.
      Setting(e.mode == 2, e.triggerAddress, "error: 资料传输-触发地址输入有误");
      Setting(true, e.sourceAddress, "error: 资料传输-源地址输入有误");
      Setting(true, e.targetAddress, "error: 资料传输-目的地址输入有误");
    }

    const project::RecipeTable& r = project_.Tables().recipes;
    if (project_.RecipesEnabled()) {
      Setting(r.writeToPlc == 1, r.writeAddress, "error: 配方-配方写出地址输入有误");
      // With the reuse flag at 1 the write address is examined in place of the read address. If
      // both directions are on, one bad address gives two errors.
      Setting(r.readFromPlc == 1, r.readSameAsWrite == 1 ? r.writeAddress : r.readAddress,
              "error: 配方-配方读取地址输入有误");
    }

    // The alarm addresses are examined without a switch, so a complete address counts as in use.
    // Without this test an empty one would be refused by Valid and reported.
    auto filled = [](const project::StoredAddress& a) { return !a.type.empty() && !a.number.empty(); };
    const project::StoredAddress& bits = project_.Tables().bitAlarms.readAddress;
    Setting(filled(bits), bits, "error: 数位报警登录-读取地址输入有误");
    const project::StoredAddress& zones = project_.Tables().analogAlarms.readAddress;
    Setting(filled(zones), zones, "error: 类比报警登录-读取地址输入有误");

    const project::ClockSettings& c = project_.Tables().clock;
    // Switch 0 goes with addresses 0 and 1, and switch 1 with addresses 2 and 3. The second of
    // each pair is the trigger bit, examined only if that direction also has start mode 1.
    const bool write = c.clockSwitches[0] == 1, sync = c.clockSwitches[1] == 1;
    Setting(write, c.clockAddresses[0], "error: 时钟-写时间到PLC-写入地址输入有误");
    Setting(write && c.directions[0].clockStartMode == 1, c.clockAddresses[1],
            "error: 时钟-写时间到PLC-触发位地址输入有误");
    Setting(sync, c.clockAddresses[2], "error: 时钟-与PLC时间同步-读取地址输入有误");
    Setting(sync && c.directions[1].clockStartMode == 1, c.clockAddresses[3],
            "error: 时钟-与PLC时间同步-触发位地址输入有误");

    static constexpr const char* kStatus[] = {"error: HIM状态-当前画面序号地址输入有误",
                                              "error: HIM状态-当前配方序号地址输入有误",
                                              "error: HIM状态-当前用户等级地址输入有误"};
    // Texts and table items are paired by index, so the order of kStatus must follow that of
    // hmiStatus; kControl and plcControl are tied the same way.
    for (size_t i = 0; i < std::size(kStatus); ++i) {
      const project::PlcItem& item = project_.Tables().hmiStatus[i];
      Setting(item.enabled == 1, item.address, kStatus[i]);
    }
    static constexpr const char* kControl[] = {
        "error: PLC控制-控制画面切换地址输入有误", "error: PLC控制-控制更改配方地址输入有误",
        "error: PLC控制-控制写入配方地址输入有误", "error: PLC控制-控制当前权限等级地址输入有误"};
    for (size_t i = 0; i < std::size(kControl); ++i) {
      const project::PlcItem& item = project_.Tables().plcControl[i];
      Setting(item.enabled == 1, item.address, kControl[i]);
    }

    const project::HistoryCollector& h = project_.Tables().collector;
    // Nothing about the collector is examined unless it exists. The read address is then required,
    // while the trigger and notification bits depend on their own modes.
    if (project_.CollectorExists()) {
      Setting(true, h.readAddress, "error: 历史数据收集器-读取地址输入有误");
      Setting(h.samplingMode == 1, h.triggerBit, "error: 历史数据收集器-取样方式-触发-触发地址输入有误");
      Setting(h.notifyWhenFull == 1, h.notifyBit, "error: 历史数据收集器-取满处理-通知-通知地址输入有误");
    }
  }

  // These references are borrowed, so the document, project, checker and hooks must outlive the
  // object. ValidateProject keeps to this by running a temporary within one call.
  vx::VxDocument& document_;
  const ProjectView& project_;
  AddressChecker& checker_;
  const ValidationHooks& hooks_;
  std::string sheetName_;
  int errors_ = 0;
  bool ended_ = false;  // the check library is missing
  std::array<bool, 2> noLetters_{};  // the link's family has been named for having no letters
};

}  // namespace

int ValidateProject(vx::VxDocument& document, const ProjectView& project, AddressChecker& checker,
                    const ValidationHooks& hooks) {
  return Validation(document, project, checker, hooks).Run();
}

int ValidateCompile(CompileRun& run) {
  // Clearing first leaves the list with the errors of this validation alone.
  run.ClearErrors();
  // The checker receives a pointer into this array, so the array is declared first and lives
  // longer.
  const LinkRecords links = run.Project().Links();
  AddressChecker checker(links.data());
  ValidationHooks hooks;
  // The fixed text and the location are joined for display, while the row carries the screen and
  // part numbers separately.
  hooks.report = [&run](const ValidationError& e) { run.ListError(e.line + e.where, e.row); };
  hooks.cancelled = [&run] { return run.CancelRequested(); };
  return ValidateProject(run.Document(), run.Project(), checker, hooks);
}

}  // namespace kv::compiler
