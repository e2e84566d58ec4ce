// The link's serial settings across a change of its PLC.
#include "project/plc_change.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace kv::project {

namespace {

// The member pointer lets one loop in ChangePlcSettings read and write the same field in the
// current, old, new and resulting settings.
struct Setting {
  const char* label;
  int32_t SerialDefaults::*field;
  bool followsProtocol;  // always the new PLC's value
};

// Row order is the order in which settings appear in the note. Data bits are the one row that
// takes the new PLC's value even when the user had changed it.
constexpr Setting kSettings[] = {
    {"波特率", &SerialDefaults::baudRate, false},      {"数据位", &SerialDefaults::dataBits, true},
    {"校验", &SerialDefaults::parity, false},          {"停止位", &SerialDefaults::stopBits, false},
    {"触摸屏地址", &SerialDefaults::panelStation, false}, {"PLC地址", &SerialDefaults::plcStation, false},
};

// The selection's text; a station, or an index past its list, as its number.
std::string ValueText(int32_t SerialDefaults::*field, int32_t value) {
  // The sign is tested before the cast, since a negative index turned into size_t would become a
  // huge number.
  const auto in = [value](const auto& texts) -> const char* {
    return value >= 0 && size_t(value) < std::size(texts) ? texts[value] : nullptr;
  };
  const char* text = field == &SerialDefaults::baudRate   ? in(kBaudRateTexts)
                     : field == &SerialDefaults::dataBits ? in(kDataBitsTexts)
                     : field == &SerialDefaults::parity   ? in(kParityTexts)
                     : field == &SerialDefaults::stopBits ? in(kStopBitsTexts)
                                                          : nullptr;
  return text != nullptr ? text : std::to_string(value);
}

void Append(std::string& list, const std::string& item) {
  if (!list.empty()) list += "、";
  list += item;
}

}  // namespace

// Compares three values per setting: one still equal to the old PLC's default moves to the new
// default, one that differs from it stays. With an old default of 2 and a new one of 3, a current
// 2 becomes 3 and is noted as changed, while a current 1 stays 1 and is noted as kept.
PlcChange ChangePlcSettings(const SerialDefaults& current, const SerialDefaults& before, const SerialDefaults& after) {
  PlcChange change;
  std::string changed, kept;
  for (const Setting& s : kSettings) {
    const int32_t now = current.*s.field, old = before.*s.field, next = after.*s.field;
    const bool follow = s.followsProtocol || now == old;
    change.settings.*s.field = follow ? next : now;
    // A value that already equals the new default goes into neither list, so the note stays empty
    // when nothing differs.
    if (follow && next != now) {
      Append(changed, std::string(s.label) + " " + ValueText(s.field, now) + "→" + ValueText(s.field, next));
    } else if (!follow && now != next) {
      Append(kept, std::string(s.label) + " " + ValueText(s.field, now) + "（新PLC默认 " + ValueText(s.field, next) + "）");
    }
  }
  if (!changed.empty()) change.note = "更换PLC后已改为新PLC的设置：" + changed + "。";
  if (!kept.empty()) change.note += "保留原设置：" + kept + "。";
  return change;
}

}  // namespace kv::project
