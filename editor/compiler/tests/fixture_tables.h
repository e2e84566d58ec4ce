// The project tables the compiler's tests start from.
#pragma once
#include <memory>

#include "project/tables.h"

namespace kv::compiler::test {

// Tables for a compile test: every address without a link (100), the panel's blink
// period 0.5 s and its two hidden settings 10 and 5, normal compile mode, a panel of
// 800 x 480; everything else zero or empty.
inline std::shared_ptr<project::ProjectTables> FixtureTables() {
  auto t = std::make_shared<project::ProjectTables>();
  t->system = {.screenWidth = 801, .screenHeight = 481, .blinkTenths = 5, .panelSetting5 = 10, .panelSetting6 = 5,
               .compileMode = 1};
  for (project::PlcItem& item : t->hmiStatus) item.address.link = 100;
  for (project::PlcItem& item : t->plcControl) item.address.link = 100;
  for (project::StoredAddress& a : t->clock.clockAddresses) a.link = 100;
  for (project::StoredAddress* a : {&t->recipes.writeAddress, &t->recipes.readAddress, &t->collector.readAddress,
                                    &t->collector.triggerBit, &t->collector.notifyBit, &t->bitAlarms.readAddress,
                                    &t->analogAlarms.readAddress})
    a->link = 100;
  for (project::DataTransferEntry& e : t->transfers.entries)
    for (project::StoredAddress* a : {&e.triggerAddress, &e.sourceAddress, &e.targetAddress}) a->link = 100;
  return t;
}

}  // namespace kv::compiler::test
