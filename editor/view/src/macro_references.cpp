// The macro references of parts and macro lists: the compile's check, the macro-use rows,
// the search and the renumberings.
#include "view/macro_references.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "common/format.h"
#include "common/gbk.h"
#include "compiler/part_properties.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "project/screen_refs.h"

namespace kv::view {

using project::ShiftIndexAfterDelete;

namespace {

// Ties a part kind to the property lines holding its macro flag and macro number, and to the label
// shown in reports. A kind without a row in the table below is treated as having no macro, so the
// check, the use list and the macro renumberings pass it by.
struct MacroKind {
  int32_t kind;
  MacroLines lines;
  const char* text;
};
constexpr MacroKind kMacroKinds[] = {
    {1, {78, 79}, "位按钮"},     {2, {57, 58}, "字按钮"},     {3, {51, 52}, "画面按钮"},
    {4, {46, 47}, "功能按钮"},   {6, {552, 553}, "多态按钮"}, {12, {70, 71}, "数值输入"},
    {13, {49, 50}, "ASC输入"},   {78, {134, 135}, "多功能键"}, {kKindTimer, {0, 1}, "定时器"},
};

// Null means the kind carries no macro; callers skip such a part.
const MacroKind* Find(int32_t kind) {
  for (const MacroKind& k : kMacroKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// A line as a decimal number: leading blanks, a sign and digits; 0 without digits.
int Number(const std::string& text) {
  errno = 0;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  // strtol saturates on overflow and the clamp then narrows to int, so "99999999999" gives INT_MAX
  // instead of a wrapped number that could pass for a real index.
  return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

std::string SheetName(const vx::VxSheet& sheet) { return Utf16ToUtf8(sheet.Name()); }

// Every part of every sheet, in sheet and unit order.
template <typename F>
void ForEachPart(vx::VxDocument& document, F&& visit) {
  for (int i = 0; i < document.GetSheetCount(); ++i) {
    vx::VxSheet* sheet = document.GetSheet(i);
    // A null sheet ends the whole walk, while a null unit is merely skipped.
    if (sheet == nullptr) return;
    for (int j = 0; j < sheet->UnitCount(); ++j)
      if (vx::VxUnit* unit = sheet->UnitAt(j)) visit(i, *sheet, j, *unit, compiler::PartKind(*unit));
  }
}

// Reads a part into the editor's image, lets `change` edit it, and stores it back when
// `change` says so. A damaged part is left as it is.
template <typename F>
void EditPart(vx::VxUnit& unit, F&& change) {
  // The image is fetched without naming a part, so its lines stand for this unit until another
  // part is read. `change` must not read a second part while it works.
  parts::PartPropertyImage& image = parts::PropertyImage();
  if (parts::ReadPartProperties(unit, image) != parts::PartListRead::kRead) return;
  if (change(image)) parts::WritePartProperties(unit, image);
}

std::string Text(int v) { return std::to_string(v); }

bool IsTimerWithMacro(const parts::PartPropertyImage& image) { return Number(image[9]) == 0; }

}  // namespace

// Each error gives one output line and one usage row, added together and in the same order, so the
// nth error line belongs to the nth row. A return of 0 means no errors or a cancelled run; rows
// added before the cancel stay in `usage`.
int CheckMacroReferences(vx::VxDocument& document, UsageTable& usage, const MacroCheckOutput& out) {
  if (out.clear) out.clear();
  usage.SetCount(0);
  int errors = 0;
  auto error = [&](int screen, int part, const std::string& line) {
    if (out.line) out.line(line);
    UsageRow row;
    row.screen = screen;
    row.part = part;
    row.checkCode = 0;
    usage.Append(row);
    ++errors;
  };
  // ForEachPart cannot be broken off, so after a cancel this flag makes the remaining visits
  // return at once.
  bool stopped = false;
  ForEachPart(document, [&](int i, vx::VxSheet& sheet, int j, vx::VxUnit& unit, int32_t kind) {
    if (stopped) return;
    if (out.cancelled && out.cancelled()) {
      stopped = true;
      errors = 0;
      return;
    }
    const MacroKind* k = Find(kind);
    if (k == nullptr) return;
    const auto lines = compiler::ReadPartProperties(unit);
    if (!lines) return;  // the validation reports a damaged part
    const int32_t flag = compiler::PropertyNumber(*lines, size_t(k->lines.flag));
    const int32_t number = compiler::PropertyNumber(*lines, size_t(k->lines.number));
    if (kind == kKindTimer) {
      if (compiler::PropertyNumber(*lines, 9) == 0 && number == -1)
        error(i, j, "error: " + SheetName(sheet) + "-定时器-没有选择宏指令");
    } else if (flag == 1 && number == -1) {
      error(i, j, "error: " + SheetName(sheet) + "-" + k->text + "-宏指令名称为空");
    }
  });
  return errors;
}

// Appends to the rows already in `usage` without clearing them. `place` tells the sources apart: 0
// is a part, 1 the global macro list, 2 the initial macro list. List rows carry screen 0 and part
// 0 as fillers, so test `place` before using either.
void CollectMacroUses(vx::VxDocument& document, const project::ProjectTables& tables, UsageTable& usage) {
  auto add = [&](int screen, int part, int place, const std::string& category, const std::string& number) {
    UsageRow row;
    row.screen = screen;
    row.part = part;
    row.checkCode = 0;
    row.place = place;
    row.category = gbk::FromUtf8(category);
    row.registerType = "1";
    row.number = number;
    usage.Append(row);
  };
  ForEachPart(document, [&](int i, vx::VxSheet&, int j, vx::VxUnit& unit, int32_t kind) {
    const MacroKind* k = Find(kind);
    if (k == nullptr) return;
    parts::PartPropertyImage& image = parts::PropertyImage();
    if (parts::ReadPartProperties(unit, image) != parts::PartListRead::kRead) return;
    // This refers into the shared image, so the row has to be added before the next part is read.
    const std::string& number = image[size_t(k->lines.number)];
    if (kind == kKindTimer) {
      if (IsTimerWithMacro(image) && Number(number) != -1) add(i, j, 0, k->text, number);
    } else if (Number(image[size_t(k->lines.flag)]) == 1 && Number(number) != -1) {
      add(i, j, 0, k->text, number);
    }
  });
  // The stored count is held to the list's 64 entries, so a count of 200 reads 64 and a negative
  // one reads none.
  if (tables.globalMacros.hasGlobalMacros == 1)
    for (int e = 0; e < std::clamp(tables.globalMacros.count, 0, 64); ++e)
      add(0, 0, 1, "全局宏", Text(tables.globalMacros.entries[size_t(e)].macroIndex));
  if (tables.initMacros.hasInitMacros == 1)
    for (int e = 0; e < std::clamp(tables.initMacros.count, 0, 16); ++e)
      add(0, 0, 2, "初始化宏", Text(tables.initMacros.entries[size_t(e)].macroIndex));
}

void SearchMacroUses(vx::VxDocument& document, const project::ProjectTables& tables, UsageTable& usage,
                     const std::string& name, bool exactCase, std::array<int32_t, kUsageLineMapSize>& lineMap,
                     const std::function<void(const std::string&)>& line) {
  usage.SetCount(1);
  int lineNumber = 1, matches = 0;
  CollectMacroUses(document, tables, usage);
  line("Searching for the Macro name '" + name + "'...");
  // Numbers at or above the compiled count are passed over, and the clamp keeps the index inside
  // the macro table.
  const int compiled = std::clamp(tables.macros.compiledCount, 0, project::kMacroSlots);
  for (int k = 1; k < usage.Count(); ++k) {
    const UsageRow& row = usage.Row(k);
    const int macro = Number(row.number);
    if (macro < 0 || macro >= compiled) continue;
    const std::string& macroName = tables.macros.entries[size_t(macro)].name;
    // The sizes are compared first because strcasecmp stops at the first zero byte.
    const bool same = exactCase ? macroName == name
                                : macroName.size() == name.size() && strcasecmp(macroName.c_str(), name.c_str()) == 0;
    if (!same) continue;
    const std::string category = gbk::ToUtf8(row.category);
    if (row.place == 0) {
      const vx::VxSheet* sheet = document.GetSheet(row.screen);
      line("位置: " + (sheet ? SheetName(*sheet) : std::string()) + "-" + category);
    } else {
      line("位置: " + category);
    }
    // Matches beyond the map's size are still printed and counted, but get no entry.
    if (lineNumber < kUsageLineMapSize) lineMap[size_t(lineNumber)] = k;
    ++lineNumber;
    ++matches;
  }
  if (matches == 0) line(Format("找不到任何关于 %s 信息.", name.c_str()));
  else line(Format("搜索结束，共计找到 (%d) 处在使用.", matches));
}

void RenumberScreenPartsAfterDelete(vx::VxDocument& document, int d) {
  ForEachPart(document, [&](int, vx::VxSheet&, int, vx::VxUnit& unit, int32_t kind) {
    if (kind == 3) {
      EditPart(unit, [&](parts::PartPropertyImage& image) {
        const int v = Number(image[46]);
        if (d < v) {
          image[46] = Text(Number(image[46]) - 1);
          image[47] = Text(Number(image[47]) - 1);
        } else if (d == v) {
          image[46] = image[47] = "0";
        }
        return true;
      });
    } else if (kind == 78) {
      EditPart(unit, [&](parts::PartPropertyImage& image) {
        const int n = std::clamp(Number(image[45]), 0, 8);
        bool changed = false;
        for (int i = 0; i < n; ++i) {
          if (Number(image[size_t(46 + 6 * i)]) != 3 || image[size_t(51 + 6 * i)] != "2") continue;
          std::string& target = image[size_t(49 + 6 * i)];
          target = Text(ShiftIndexAfterDelete(d, Number(target)));
          changed = true;
        }
        return changed;
      });
    }
  });
}

namespace {

// Removes the entries of macro m and lowers the later numbers; returns the new count.
template <size_t N>
int32_t DropMacroEntries(std::array<project::MacroSlotRef, N>& entries, int32_t count, int m) {
  // Compacts in place: `kept` never passes `e`, so no unread entry is overwritten. Dropping macro
  // 2 from 1, 2, 5 leaves 1, 4, resets the third slot and returns 2.
  const int n = std::clamp<int>(count, 0, int(N));
  int kept = 0;
  for (int e = 0; e < n; ++e) {
    project::MacroSlotRef ref = entries[size_t(e)];
    if (ref.macroIndex == m) continue;
    ref.macroIndex = ShiftIndexAfterDelete(m, ref.macroIndex);
    entries[size_t(kept++)] = ref;
  }
  for (int e = kept; e < n; ++e) entries[size_t(e)] = {};
  return kept;
}

// Every part that names a macro (a timer only while its function type is 0) edited by
// `change`, and stored back when it says so.
template <typename F>
void EditMacroParts(vx::VxDocument& document, F&& change) {
  ForEachPart(document, [&](int, vx::VxSheet&, int, vx::VxUnit& unit, int32_t kind) {
    const MacroKind* k = Find(kind);
    if (k == nullptr) return;
    EditPart(unit, [&](parts::PartPropertyImage& image) {
      // With another function type the timer's number line is not taken as a macro number, so it
      // is left alone.
      if (kind == kKindTimer && !IsTimerWithMacro(image)) return false;
      return change(image, k->lines);
    });
  });
}

template <size_t N>
void RaiseMacroEntries(std::array<project::MacroSlotRef, N>& entries, int32_t count, int k) {
  for (int e = 0; e < std::clamp<int>(count, 0, int(N)); ++e)
    if (entries[size_t(e)].macroIndex > k) ++entries[size_t(e)].macroIndex;
}

}  // namespace

void RenumberMacroRefsAfterDelete(vx::VxDocument& document, project::ProjectTables& tables, int m) {
  // The caller must have lowered compiledCount already; otherwise deleting the last macro would
  // leave the flags set.
  const bool noneLeft = tables.macros.compiledCount <= 0;
  EditMacroParts(document, [&](parts::PartPropertyImage& image, const MacroLines& lines) {
    std::string& number = image[size_t(lines.number)];
    const int v = Number(number);
    // With m = 3, a 2 stays, a 3 becomes -1 and a 7 becomes 6. An unset -1 lies below m and stays.
    number = v < m ? Text(v) : v == m ? "-1" : Text(v - 1);
    if (noneLeft) image[size_t(lines.flag)] = "0";
    return true;
  });
  if (tables.globalMacros.hasGlobalMacros == 1)
    tables.globalMacros.count = DropMacroEntries(tables.globalMacros.entries, tables.globalMacros.count, m);
  if (tables.initMacros.hasInitMacros == 1)
    tables.initMacros.count = DropMacroEntries(tables.initMacros.entries, tables.initMacros.count, m);
}

void RenumberMacroRefsAfterInsert(vx::VxDocument& document, project::ProjectTables& tables, int index) {
  EditMacroParts(document, [&](parts::PartPropertyImage& image, const MacroLines& lines) {
    std::string& number = image[size_t(lines.number)];
    const int v = Number(number);
    // A reference equal to `index` stays, so the new macro takes the place after it: with index 2,
    // a 2 stays and a 3 becomes 4. Returning false spares the write.
    if (v <= index) return false;
    number = Text(v + 1);
    return true;
  });
  if (tables.globalMacros.hasGlobalMacros == 1)
    RaiseMacroEntries(tables.globalMacros.entries, tables.globalMacros.count, index);
  if (tables.initMacros.hasInitMacros == 1) RaiseMacroEntries(tables.initMacros.entries, tables.initMacros.count, index);
}

void ClearMacroRefsIfNone(vx::VxDocument& document, const project::ProjectTables& tables) {
  if (tables.macros.compiledCount > 0 || tables.macros.uncompiledCount > 0) return;
  ForEachPart(document, [&](int, vx::VxSheet&, int, vx::VxUnit& unit, int32_t kind) {
    const MacroKind* k = Find(kind);
    if (k == nullptr || kind == kKindTimer) return;
    EditPart(unit, [&](parts::PartPropertyImage& image) {
      image[size_t(k->lines.flag)] = "0";
      return true;
    });
  });
}

}  // namespace kv::view
