// Border units, unit texts and format stamps of the project records.
#include "project/record_places.h"

#include "common/gbk.h"
#include "engine/document/vx_document.h"

namespace kv::project {

// Keeps record texts in the Description and Hint of named units on sheet 0, converting between the
// records' GBK and the units' UTF-16. StoreRecord looks up the unit, lets the caller's function
// build the text and stores it when nothing was refused; a missing unit counts as success with
// nothing saved. Where two units share a name, the first in sheet order is used for reading and
// writing alike.
vx::VxUnit* FindBorderUnit(const vx::VxDocument& document, std::u16string_view name) {
  const vx::VxSheet* sheet = document.GetSheet(0);
  if (!sheet) return nullptr;
  for (int i = 0; i < sheet->UnitCount(); ++i) {
    vx::VxUnit* u = sheet->UnitAt(i);
    if (u && u->Name() == name) return u;
  }
  return nullptr;
}

std::string DescriptionText(const vx::VxUnit* unit) {
  return unit ? gbk::FromUtf16(unit->Description()) : std::string();
}

std::string HintText(const vx::VxUnit* unit) { return unit ? gbk::FromUtf16(unit->Hint()) : std::string(); }

void SetDescriptionText(vx::VxUnit& unit, std::string_view gbk) { unit.SetDescription(gbk::ToUtf16(gbk)); }

void SetHintText(vx::VxUnit& unit, std::string_view gbk) { unit.SetHint(gbk::ToUtf16(gbk)); }

std::optional<RecordError> StoreRecord(vx::VxDocument& document, std::u16string_view name, RecordPlace place,
                                       const std::function<std::optional<RecordError>(std::string&)>& write) {
  vx::VxUnit* unit = FindBorderUnit(document, name);
  if (!unit) return std::nullopt;
  std::string text;
  // Leaving before the setter keeps the unit's former text when a field was refused.
  if (auto error = write(text)) return error;
  place == RecordPlace::Hint ? SetHintText(*unit, text) : SetDescriptionText(*unit, text);
  return std::nullopt;
}

std::optional<int> FormatVersionOfStamp(std::string_view stamp) {
  // No stamp at all counts as the current version, while a text without a known stamp gives
  // nullopt.
  if (stamp.empty()) return kCurrentFormatVersion;
  std::optional<int> version;
  // There is no break, so the highest version wins if the text contains several stamps. Version v
  // lies at index v - 1.
  for (int v = 1; v <= 3; ++v)
    if (stamp.find(kFormatStamps[v - 1]) != std::string_view::npos) version = v;
  return version;
}

void SaveProjectStamps(vx::VxDocument& document, std::string_view projectLock) {
  // The two units are independent: if one is missing, the other is still written.
  if (vx::VxUnit* lock3 = FindBorderUnit(document, u"Lock3"))
    SetHintText(*lock3, kFormatStamps[kCurrentFormatVersion - 1]);
  if (vx::VxUnit* lock2 = FindBorderUnit(document, u"Lock2")) SetHintText(*lock2, projectLock);
}

std::string LoadProjectLock(const vx::VxDocument& document) {
  return HintText(FindBorderUnit(document, u"Lock2"));
}

}  // namespace kv::project
