// A document's notifications reaching the events of its control, in order, with their
// arguments, and error reports going to the control or the trace output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/control/vx_control_events.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/script/vx_script_builtins.h"

using namespace vx;

namespace {

std::string Num(double v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Utf8(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Records every event as one line of text.
struct Recorder : VxControlEvents {
    VxPoint cursor{0, 0};
    std::vector<std::string> log;
    const void* sheet = nullptr;
    const void* unit = nullptr;

    std::string Obj(const void* p) const { return p == nullptr ? "null" : p == sheet ? "sheet" : p == unit ? "unit" : "?"; }
    void Add(std::string s) { log.push_back(std::move(s)); }
    VxPoint CursorClientPosition() const override { return cursor; }
    void OnMouseMove(double x, double y) override { Add("OnMouseMove(" + Num(x) + "," + Num(y) + ")"); }
    void OnSelectChange() override { Add("OnSelectChange"); }
    void OnAddSheet(VxSheet* s) override { Add("OnAddSheet(" + Obj(s) + ")"); }
    void OnDeleteSheet(VxSheet* s) override { Add("OnDeleteSheet(" + Obj(s) + ")"); }
    void OnAddUnit(VxUnit* u) override { Add("OnAddUnit(" + Obj(u) + ")"); }
    void OnDeleteUnit(VxUnit* u) override { Add("OnDeleteUnit(" + Obj(u) + ")"); }
    void OnLinkChanged(VxUnit* u) override { Add("OnLinkChanged(" + Obj(u) + ")"); }
    void OnLButtonDown(double x, double y) override { Add("OnLButtonDown(" + Num(x) + "," + Num(y) + ")"); }
    void OnModifyChange(bool m) override { Add(std::string("OnModifyChange(") + (m ? "true" : "false") + ")"); }
    void OnError(std::u16string_view text) override { Add("OnError(" + Utf8(text) + ")"); }
    void OnLButtonUp(double x, double y) override { Add("OnLButtonUp(" + Num(x) + "," + Num(y) + ")"); }
    void OnOrgChanged() override { Add("OnOrgChanged"); }
    void OnRButtonDown(double x, double y) override { Add("OnRButtonDown(" + Num(x) + "," + Num(y) + ")"); }
    void OnClick() override { Add("OnClick"); }
    void OnDblClick() override { Add("OnDblClick"); }
    void OnZoomChange(double z) override { Add("OnZoomChange(" + Num(z) + ")"); }
    void OnSheetChange(VxSheet* s) override { Add("OnSheetChange(" + Obj(s) + ")"); }
    void OnKeyDown(int32_t key) override { Add("OnKeyDown(" + std::to_string(key) + ")"); }
    void OnMouseWheel(bool forward) override { Add(std::string("OnMouseWheel(") + (forward ? "true" : "false") + ")"); }
    void OnCommand(VxUnit* u, std::u16string_view text) override { Add("OnCommand(" + Obj(u) + "," + Utf8(text) + ")"); }
    void OnOrgChanging() override { Add("OnOrgChanging"); }
};

}  // namespace

TEST(ControlEventsTest, NotificationsFireTheirEventsWithArguments) {
    VxDocument doc(true);
    doc.SetRange({0, 0, 400, 300});
    Recorder rec;
    VxAttachControlEvents(doc, &rec);
    VxSheet* sheet = doc.AddSheet(nullptr);
    doc.SetActiveSheet(sheet);
    VxUnit unit(&doc);
    rec.sheet = sheet;
    rec.unit = &unit;
    VxCommandNotice command{&unit, u"start"};
    rec.log.clear();

    struct Case { int32_t code; int32_t intArg; void* ptr; const char* expected; };
    const Case cases[] = {
        {1025, 0, &doc, "OnModifyChange(true)"},
        {1025, 0, nullptr, "OnModifyChange(false)"},
        {1026, 0, nullptr, "OnZoomChange(1)"},
        {1027, 0, nullptr, "OnSheetChange(sheet)"},
        {1028, 0, nullptr, "OnDblClick"},
        {1030, 13, nullptr, "OnKeyDown(13)"},
        {1031, 0, nullptr, "OnSelectChange"},
        {1032, 0, &unit, "OnLinkChanged(unit)"},
        {1032, 0, nullptr, "OnLinkChanged(null)"},
        {1033, 5, nullptr, nullptr},
        {1034, 0, &command, "OnCommand(unit,start)"},
        {1034, 0, nullptr, nullptr},
        {1035, 0, nullptr, nullptr},
        {1036, 0, &unit, nullptr},
        {1037, 0, nullptr, "OnOrgChanged"},
        {1038, 0, nullptr, "OnClick"},
        {1039, 0, nullptr, "OnOrgChanged"},
        {1041, 0, sheet, "OnAddSheet(sheet)"},
        {1042, 0, nullptr, "OnDeleteSheet(null)"},
        {1043, 0, &unit, "OnAddUnit(unit)"},
        {1044, 0, &unit, nullptr},  // no document window
        {1047, 1, nullptr, "OnMouseWheel(true)"},
        {1047, 0, nullptr, "OnMouseWheel(false)"},
        {1048, 0, nullptr, "OnOrgChanging"},
        {1024, 0, nullptr, nullptr},
        {1049, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        rec.log.clear();
        EXPECT_EQ(VxOnHostNotification(&doc, c.code, c.intArg, c.ptr), 0);
        std::vector<std::string> want;
        if (c.expected) want.push_back(c.expected);
        EXPECT_EQ(rec.log, want) << "code " << c.code;
    }
    VxAttachControlEvents(doc, nullptr);
    rec.log.clear();
    doc.Notify(kNotifyClick);
    EXPECT_TRUE(rec.log.empty()) << "a detached document raises nothing";
}

TEST(ControlEventsTest, MouseEventsCarryTheCursorInSheetCoordinates) {
    // The range starts at (50, 60) and ends at y = 360.
    struct Case { const char* name; double zoom; VxPoint scroll; int32_t coordinate; VxPoint cursor; const char* expected; };
    const Case cases[] = {
        {"plain", 1, {0, 0}, 0, {-20, -20}, "(30,40)"},
        {"zoomed and scrolled", 2, {10, 20}, 0, {30, 20}, "(70,80)"},
        {"y counted upwards", 1, {0, 0}, 1, {-20, 100}, "(30,260)"},
    };
    const std::pair<int32_t, const char*> codes[] = {
        {1040, "OnMouseMove"}, {1045, "OnLButtonDown"}, {1046, "OnLButtonUp"}, {1029, "OnRButtonDown"}};
    for (const Case& c : cases) {
        VxDocument doc(true);
        doc.SetRange({50, 60, 450, 360});
        doc.SetZoom(c.zoom);
        doc.SetScrollPosition(c.scroll);
        doc.SetCoordinate(c.coordinate);
        Recorder rec;
        rec.cursor = c.cursor;
        VxAttachControlEvents(doc, &rec);
        for (const auto& [code, event] : codes) {
            rec.log.clear();
            doc.Notify(code);
            ASSERT_EQ(rec.log.size(), 1u) << c.name;
            EXPECT_EQ(rec.log[0], std::string(event) + c.expected) << c.name;
        }
    }
}

TEST(ControlEventsTest, OrderingOfModifiedAndSelectionEvents) {
    VxDocument doc(true);
    Recorder rec;
    VxAttachControlEvents(doc, &rec);
    VxSheet* sheet = doc.AddSheet(nullptr);
    doc.SetActiveSheet(sheet);
    auto* unit = new VxUnit(&doc);
    sheet->AppendUnit(unit);
    doc.ClearModified();
    rec.log.clear();

    doc.SetModified();
    doc.SetModified();
    doc.ClearModified();
    doc.ClearModified();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"OnModifyChange(true)", "OnModifyChange(false)"}));

    rec.log.clear();
    doc.BeginUpdate();
    doc.BeginUpdate();
    sheet->Select(unit);
    sheet->Deselect(unit);
    doc.Notify(kNotifySelectChange);
    doc.EndUpdate();
    EXPECT_TRUE(rec.log.empty()) << "no selection event while a lock is held";
    doc.EndUpdate();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"OnSelectChange"})) << "releasing the last lock delivers one";
    rec.log.clear();
    sheet->Select(unit);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"OnSelectChange"})) << "outside an update at once";
}

TEST(ControlEventsTest, ErrorsGoToTheControlOrElseToTheTraceOutput) {
    static std::vector<std::u16string> traced;
    traced.clear();
    SetTraceHandler([](std::u16string_view text) { traced.emplace_back(text); });
    VxDocument doc(false);
    Recorder rec;
    VxAttachControlEvents(doc, &rec);
    ReportErrorCode(&doc, kErrCannotOpenFile);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"OnError(cannot open file.)"}));
    EXPECT_TRUE(traced.empty());

    VxDocument form(false);  // opened by a script: no control
    EXPECT_EQ(ReportErrorCode(&form, kErrNoSuchUnit), kErrNoSuchUnit);
    ReportError(nullptr, u"plain");
    VxAttachControlEvents(doc, nullptr);
    ReportErrorCode(&doc, -1999);  // no text: the report is still made
    EXPECT_EQ(traced, (std::vector<std::u16string>{u"no specified unit in the sheet.", u"plain", u""}));
    EXPECT_EQ(rec.log.size(), 1u);
    SetTraceHandler(nullptr);
}
