// Where the project records travel in the document: the Description and Hint of every
// sheet (screen records; the system settings in the Hint of sheet 0) and of the hidden
// border units "Lock1" to "Lock4" of sheet 0:
//   Lock1  Description: bit alarms           Hint: analog alarms
//   Lock2  Description: recipes              Hint: project lock text
//   Lock3  Description: history collector    Hint: format stamp
//   Lock4  Description: transfers and macro lists   Hint: macro table
// A border unit missing from sheet 0 means nothing is written there and nothing read.
// The engine keeps the texts as UTF-16; they are converted once, here.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "project/record_codec.h"

namespace vx {
class VxDocument;
class VxUnit;
}  // namespace vx

namespace kv::project {

// The first unit of sheet 0, in index order, named exactly `name` (case counts); null
// when there is none, or no sheet.
vx::VxUnit* FindBorderUnit(const vx::VxDocument& document, std::u16string_view name);

// A unit's texts as GBK (a character GBK cannot hold reads as '?'); "" for null.
std::string DescriptionText(const vx::VxUnit* unit);
std::string HintText(const vx::VxUnit* unit);
// Stores a record; the record's texts were checked by its writer, so nothing is lost.
void SetDescriptionText(vx::VxUnit& unit, std::string_view gbk);
void SetHintText(vx::VxUnit& unit, std::string_view gbk);

// Builds a record with `write` and stores it in the Description (or the Hint) of the
// border unit `name` of sheet 0; without the unit nothing is built or stored. A refused
// record stores nothing.
enum class RecordPlace { Description, Hint };
std::optional<RecordError> StoreRecord(vx::VxDocument& document, std::u16string_view name, RecordPlace place,
                                       const std::function<std::optional<RecordError>(std::string&)>& write);

// Format versions of a project, by the stamp in the Hint of "Lock3".
inline constexpr const char* kFormatStamps[] = {"Kestrun QVDraw1.0 2014.10",
                                                "Kestrun QVDraw3.0 2015.03",
                                                "Kestrun QVDraw3.0 2015.04"};
inline constexpr int kCurrentFormatVersion = 3;

// The version of a stamp text: every known stamp found in it sets its version, in the
// order 1, 2, 3, so the last match decides. An empty text is a project of the current
// layout (3); nullopt for a text without any stamp, which the open refuses.
std::optional<int> FormatVersionOfStamp(std::string_view stamp);

// Stamps the project with the current version ("Lock3") and stores the lock text
// ("Lock2"); a missing unit is skipped.
void SaveProjectStamps(vx::VxDocument& document, std::string_view projectLock);
// The lock text from "Lock2" ("" without the unit).
std::string LoadProjectLock(const vx::VxDocument& document);

}  // namespace kv::project
