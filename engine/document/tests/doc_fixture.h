// A design document with one active sheet and a host callback that records every
// notification, for the document tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_system_params.h"

namespace vx::testing {

// Prepares a document for each test and records what it tells its host. RecordNote appends to the
// list behind Notes, and CountNotes counts entries by code. SetUp clears that list last, so a test
// sees only its own notifications.
struct Note {
    int32_t code;
    int32_t intArg;
    void* ptrArg;
};

// One list for the whole program, which outlives each test.
inline std::vector<Note>& Notes() {
    static std::vector<Note> notes;
    return notes;
}

inline int32_t RecordNote(VxDocument*, int32_t code, int32_t intArg, void* ptrArg) {
    Notes().push_back({code, intArg, ptrArg});
    return 0;
}

inline int CountNotes(int32_t code) {
    int n = 0;
    for (const Note& note : Notes()) n += note.code == code;
    return n;
}

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The size is global, so it is set here and again in TearDown, lest one test's value reach
        // the next.
        SystemParams().undoBufferSize = VxSystemParams::kMaxUndoBufferSize;
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        doc.ClearModified();
        doc.SetHostCallback(&RecordNote);
        Notes().clear();
    }
    void TearDown() override { SystemParams().undoBufferSize = VxSystemParams::kMaxUndoBufferSize; }

    // The sheet owns the inserted unit; callers must not delete it. The insertion leaves an undo
    // step and notifications.
    VxUnit* AddBox(double l, double t, double r, double b) {
        auto* u = new VxUnit(&doc);
        u->SetRect(l, t, r, b);
        VxChange insert(sheet, kChangeInsertUnit);
        insert.unitArg = u;
        doc.NotifyChange(insert);
        return u;
    }
    int UndoDepth() const { return doc.UndoBuffer()->UndoStack().Count(); }

    VxDocument doc{true};
    VxSheet* sheet = nullptr;
};

}  // namespace vx::testing
