// The project saved and reopened: the placed part of `kind` comes back with the same lines.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/model.h"
#include "page_sheet_support.h"

namespace kv::pages::test {

inline void ExpectKeptThroughSave(PageSheets& sheets, int kind, const std::vector<std::string>& lines) {
  sheets.e_.view->SaveProject();
  sheets.e_.OpenWithCommand(sheets.path_);
  sheets.e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = sheets.Placed();
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(IdOf(*reopened), kind);
  EXPECT_EQ(Lines(*reopened), lines);
}

}  // namespace kv::pages::test
