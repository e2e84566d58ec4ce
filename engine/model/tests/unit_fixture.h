// A design document with one active sheet, and a helper that inserts a unit into the sheet
// through the change hub so that its later changes are recorded for undo.
#pragma once

#include <gtest/gtest.h>

#include "engine/document/vx_document.h"
#include "engine/document/vx_undo.h"
#include "engine/model/vx_element.h"

namespace vx::testing {

class SheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
    }

    template <class T>
    T* Insert(T* unit) {
        VxChange insert(sheet, kChangeInsertUnit);
        insert.unitArg = unit;
        doc.NotifyChange(insert);
        doc.UndoBuffer()->Reset();
        return unit;
    }

    VxDocument doc{true};
    VxSheet* sheet = nullptr;
};

}  // namespace vx::testing
