// Host notifications through the one callback, their events, and the error texts.
#include <gtest/gtest.h>

#include <set>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/script/vx_script_engine.h"

using namespace vx;

namespace {
// Notes in the order they arrive, each as its code and pointer argument. The tests share this
// list, so each one clears it after its setup and before it counts. The pointers are only compared
// with null, never followed.
std::vector<std::pair<int32_t, void*>> g_notes;
// Drops the document and the third argument, since the tests look only at the code and the
// pointer.
int32_t Record(VxDocument*, int32_t code, int32_t, void* ptr) {
    g_notes.push_back({code, ptr});
    return 0;
}
// The comparison yields 0 or 1, so n grows by one per matching note. The result covers the time
// since the last g_notes.clear().
int Count(int32_t code) {
    int n = 0;
    for (auto& [c, p] : g_notes) n += c == code;
    return n;
}
// These stand at namespace scope so that the handlers of the last test, lambdas without captures,
// can assign to them.
std::u16string g_reported;
std::u16string g_traced;
}  // namespace

TEST(HostNotificationTest, ModifiedFlagReportsEachChangeOnce) {
    VxDocument doc(true);
    doc.SetHostCallback(&Record);
    g_notes.clear();
    doc.SetModified();
    doc.SetModified();
    ASSERT_EQ(Count(kNotifyModifyChange), 1);
    // The pointer argument carries the new state: non-null once the document is modified, null
    // once the flag is cleared.
    EXPECT_NE(g_notes.back().second, nullptr);
    doc.ClearModified();
    doc.ClearModified();
    // One note for setting plus one for clearing. The repeated calls leave the flag as it was and
    // add nothing.
    EXPECT_EQ(Count(kNotifyModifyChange), 2);
    EXPECT_EQ(g_notes.back().second, nullptr);
}

TEST(HostNotificationTest, SelectChangeOnlyAtUpdateLockZero) {
    VxDocument doc(true);
    doc.SetHostCallback(&Record);
    VxSheet* sheet = doc.AddSheet(nullptr);
    doc.BeginUpdate();
    doc.EndUpdate();
    g_notes.clear();
    EXPECT_EQ(Count(kNotifySelectChange), 0) << "no active sheet, no 1031";
    // Activating a sheet sends no select change by itself, as the count is still 0 after the first
    // EndUpdate. The lock then runs 0, 1, 2, 1, 0, and only the last step reports.
    doc.SetActiveSheet(sheet);
    doc.BeginUpdate();
    doc.BeginUpdate();
    doc.EndUpdate();
    EXPECT_EQ(Count(kNotifySelectChange), 0) << "level 2 to 1";
    doc.EndUpdate();
    EXPECT_EQ(Count(kNotifySelectChange), 1) << "level 1 to 0";
    doc.EndUpdate();  // unmatched: nothing, and the lock does not go negative
    EXPECT_EQ(doc.UpdateLock(), 0);
    EXPECT_EQ(Count(kNotifySelectChange), 1);
}

TEST(HostNotificationTest, SelectingOutsideAnUpdateReportsAtOnce) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    doc.SetActiveSheet(sheet);
    auto* a = new VxUnit(&doc);
    auto* b = new VxUnit(&doc);
    sheet->AppendUnit(a);
    sheet->AppendUnit(b);
    // The callback is installed after the sheet and units are in place, so the notes come from the
    // selection calls alone.
    doc.SetHostCallback(&Record);
    g_notes.clear();
    sheet->Select(a);
    EXPECT_EQ(Count(kNotifySelectChange), 1);
    doc.BeginUpdate();
    sheet->Select(b);
    sheet->Deselect(a);
    EXPECT_EQ(Count(kNotifySelectChange), 1) << "nothing inside the update";
    doc.EndUpdate();
    EXPECT_EQ(Count(kNotifySelectChange), 2) << "one for the whole update";
    // b is still selected from the update above, so this call changes something and reports at
    // once, while the repeat finds an empty selection.
    sheet->ClearSelection();
    EXPECT_EQ(Count(kNotifySelectChange), 3);
    sheet->ClearSelection();
    EXPECT_EQ(Count(kNotifySelectChange), 3) << "nothing was selected";
}

TEST(HostNotificationTest, SheetsToolsAndRenamesReachTheCallback) {
    VxDocument doc(true);
    doc.SetHostCallback(&Record);
    g_notes.clear();
    VxSheet* a = doc.AddSheet(nullptr);
    VxSheet* b = doc.AddSheet(nullptr);
    EXPECT_NE(a->Name(), b->Name());
    EXPECT_EQ(a->Name(), u"sheet1");
    EXPECT_EQ(Count(kNotifyAddSheet), 2);
    // The first AddSheet sets the modified flag. The second finds it already set, so two new
    // sheets give two add notes but a single modify note.
    EXPECT_EQ(Count(kNotifyModifyChange), 1);
    // Names are compared without regard to case, so "SHEET1" collides with the generated "sheet1"
    // and no sheet is returned.
    EXPECT_EQ(doc.AddSheet(u"SHEET1"), nullptr) << "a taken sheet name";
    doc.MoveSheet(0, 5);
    EXPECT_EQ(doc.GetSheet(0), a) << "a target out of range moves nothing";
    doc.MoveSheet(0, 1);
    EXPECT_EQ(doc.GetSheet(1), a);
    // The test asks for no deletion, yet one such note has arrived by now while a and b both
    // remain in the document. A host should not read this code as the loss of one of them.
    EXPECT_EQ(Count(kNotifyDeleteSheet), 1);
    doc.SetTool(118);
    doc.SetTool(118);
    EXPECT_EQ(Count(kNotifyToolChanged), 2) << "always, also for the same tool";
    EXPECT_FALSE(b->SetName(u"Sheet1")) << "another sheet bears the name";
    EXPECT_TRUE(b->SetName(u"main"));
    // Only the accepted name is reported; the refused "Sheet1" sends no rename note.
    EXPECT_EQ(Count(kNotifyUnitRenamed), 1);
    EXPECT_EQ(doc.SheetByName(u"MAIN"), b);
    EXPECT_FALSE(doc.SetGridSize(3));
    EXPECT_FALSE(doc.SetGridSize(33));
    EXPECT_FALSE(doc.SetGridSize(8));
    EXPECT_TRUE(doc.SetGridSize(16));
    // Two sheets take indexes 0 and 1, so 2 is the first index past the end. Both bad indexes give
    // null.
    EXPECT_EQ(doc.GetSheet(2), nullptr);
    EXPECT_EQ(doc.GetSheet(-1), nullptr);
}

TEST(HostNotificationTest, EachNotificationBecomesItsEvent) {
    struct Case { int32_t code; VxControlEvent event; };
    // The codes are written as numbers, so renumbering a constant fails here. 1037 and 1039 share
    // one event, 1033, 1035 and 1036 lie within the range but have none, and 1024 and 1049 sit
    // just outside it.
    const Case cases[] = {
        {1025, kEventModifyChange}, {1026, kEventZoomChange}, {1027, kEventSheetChange}, {1028, kEventDblClick},
        {1029, kEventRButtonDown}, {1030, kEventKeyDown}, {1031, kEventSelectChange}, {1032, kEventLinkChanged},
        {1033, kEventNone}, {1034, kEventCommand}, {1035, kEventNone}, {1036, kEventNone},
        {1037, kEventOrgChanged}, {1038, kEventClick}, {1039, kEventOrgChanged}, {1040, kEventMouseMove},
        {1041, kEventAddSheet}, {1042, kEventDeleteSheet}, {1043, kEventAddUnit}, {1044, kEventDeleteUnit},
        {1045, kEventLButtonDown}, {1046, kEventLButtonUp}, {1047, kEventMouseWheel}, {1048, kEventOrgChanging},
        {1024, kEventNone}, {1049, kEventNone}, {-1, kEventNone},
    };
    for (const Case& c : cases) EXPECT_EQ(EventForNotification(c.code), c.event) << c.code;
    EXPECT_STREQ(ControlEventName(kEventSelectChange), "OnSelectChange");
    EXPECT_STREQ(ControlEventName(kEventOrgChanging), "OnOrgChanging");
    EXPECT_STREQ(ControlEventName(kEventError), "OnError");
    // An id without a name gives null, not an empty string, so a caller has to check before using
    // the result as text.
    EXPECT_EQ(ControlEventName(0), nullptr);
    EXPECT_EQ(ControlEventName(22), nullptr);
}

TEST(EngineErrorTest, EveryCodeHasItsText) {
    std::set<std::u16string> texts;
    for (int32_t code = -1101; code >= -1186; --code) {
        std::u16string_view text = ErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_LE(text.size(), 255u) << code;
        texts.insert(std::u16string(text));
        // LoadText takes the positive number: LoadText(1101) equals ErrorText(-1101).
        EXPECT_EQ(LoadText(-code), text) << code;
    }
    // The set drops repeats, and -1101 down to -1186 is 86 codes, so a size of 86 means that all
    // the texts differ.
    EXPECT_EQ(texts.size(), 86u) << "no two codes share a text";
    struct Case { int32_t code; const char16_t* text; };
    // The last four rows have no text: one code on either side of the range, zero, and 1133, which
    // shows that the sign counts.
    const Case cases[] = {
        {-1101, u"float overflow."},
        {-1111, u"array index out of range."},
        {-1133, u"a unit is protected or programe is running, cannot modify or delete it."},
        {-1146, u"error alpha value(0-100)."},
        {-1177, u"duplicate or wrong unit name."},
        {-1186, u"error shadowalpha value(0-100)."},
        {-1100, u""},
        {-1187, u""},
        {0, u""},
        {1133, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), std::u16string_view(c.text)) << c.code;
}

// The one list of codes: each code once, in order, with one name and one text; the
// script engine's messages come from it too.
TEST(EngineErrorTest, EveryCodeHasOneNameAndOneText) {
    std::set<std::string> names;
    int32_t expected = kErrFirst;
    for (const VxErrorInfo& e : ErrorTable()) {
        // expected drops by one per entry, so a gap, a repeated code or a swapped pair fails at
        // the entry where it occurs.
        EXPECT_EQ(e.code, expected--);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(std::string(e.name).rfind("kErr", 0), 0u) << e.code;
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " names two codes";
        EXPECT_FALSE(e.text.empty()) << e.name;
        EXPECT_EQ(ErrorText(e.code), e.text) << e.name;
        EXPECT_EQ(VxScriptErrorMessage(e.code), std::u16string(e.text)) << e.name;
    }
    // The loop leaves expected one below the last code seen, so this proves that the table ends
    // exactly at kErrLast.
    EXPECT_EQ(expected, kErrLast - 1);
    // For an unknown code the script message falls back to the number, whereas ErrorText gives an
    // empty text.
    EXPECT_EQ(VxScriptErrorMessage(-1187), u"error: -1187");
    EXPECT_EQ(kErrUnitBusy, -1133);
    EXPECT_EQ(kErrShadowAlphaValue, -1186);
}

TEST(EngineErrorTest, ReportsGoToTheControlOrTheTrace) {
    SetTraceHandler([](std::u16string_view t) { g_traced = t; });
    VxDocument owned(true), loose(false);
    owned.SetErrorHandler([](VxDocument*, std::u16string_view t) { g_reported = t; });
    // The code comes back unchanged, so a caller can report and return it in one expression.
    EXPECT_EQ(ReportErrorCode(&owned, kErrCannotOpenFile), kErrCannotOpenFile);
    EXPECT_EQ(g_reported, u"cannot open file.");
    EXPECT_TRUE(g_traced.empty());
    // loose has no error handler, so its text goes to the trace, as does a report with a null
    // document.
    ReportErrorCode(&loose, kErrUnitName);
    EXPECT_EQ(g_traced, u"duplicate or wrong unit name.");
    ReportError(nullptr, u"x");
    EXPECT_EQ(g_traced, u"x");
    // The trace handler belongs to no document and would outlive this test if it were not taken
    // out.
    SetTraceHandler(nullptr);
}
