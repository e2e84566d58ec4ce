// The form's tool, view, line and alignment commands, its deferred LoadFromFile, and the
// hooks through which the model runs unit script events, statements and expressions.
// Every change a command makes is checked on the document's undo stack (the hub's record).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/control/vx_control_events.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"

namespace vx {
namespace {

// A sheet "main" whose box has a published click handler (run with the sheet as context),
// a private double-click handler (a plain unit is no context: never runs), a move handler
// that tries to delete the box and a hide handler that tries to reload the document; the
// sheet's own click handler sees itself as a sheet.
const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\"><sheet name=\"main\">"
    "<programe><!--\r\npublic function onclick(Sender)\r\nTag = VarType(Sender)\r\nend function\r\n-->"
    "</programe>"
    "<rect name=\"box\" bounds=\"0,0,10,10\"><programe><!--\r\n"
    "published function onclick(Sender)\r\nSender.Tag = Sender.Right + 7\r\nend function\r\n"
    "private function ondblclick(Sender)\r\nSender.Tag = 1\r\nend function\r\n"
    "published function onmove(Sender)\r\nDeleteUnit(Sender)\r\nend function\r\n"
    "published function onhide(Sender)\r\nOwner.LoadFromBuffer(Owner.SaveToBuffer())\r\nend function\r\n"
    "-->\r\n</programe></rect></sheet></vx>";

// Fixture with a fresh document for each test, holding one active sheet named main. Run executes a
// script and returns its error code, while the tool, selection and undo records stay in the
// document from one Run to the next. Tests take Depth before a command and pass it to Recorded
// afterwards to see what that command added.
class FormCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        // A Depth taken before a command serves later as a start index into the undo stack. The
        // largest buffer keeps old records from being dropped, which would shift those indexes.
        SystemParams().undoBufferSize = VxSystemParams::kMaxUndoBufferSize;
        doc_ = std::make_unique<VxDocument>(true);
        main_ = doc_->AddSheet(u"main");
        doc_->SetActiveSheet(main_);
    }
    // Takes the four edges and turns them into the position and size the factory expects: 40, 40,
    // 60, 60 makes a 20 by 20 unit at 40, 40. The name is set afterwards so that scripts can reach
    // the unit as main.NAME.
    VxUnit* Make(const char16_t* cls, const char16_t* name, double l, double t, double r, double b) {
        VxUnit* unit = VxCreateUnit(*doc_, main_, cls, l, t, r - l, b - t);
        EXPECT_NE(unit, nullptr);
        unit->SetName(name);
        return unit;
    }
    // Locals and result last for one call, so a script variable does not survive into the next
    // Run; only the error code comes back, 0 for success.
    int Run(const char16_t* source) {
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(doc_.get(), u"test", nullptr, nullptr);
        return engine.Run(source, nullptr, &locals, &result);
    }
    int Depth() const { return doc_->UndoBuffer()->UndoStack().Count(); }
    // Looks from index from up to the top of the stack, so records older than the command under
    // test do not count. Passing 0 searches the whole stack.
    bool Recorded(int from, int code) const {
        const VxUndoStack& stack = doc_->UndoBuffer()->UndoStack();
        for (int i = from; i < stack.Count(); ++i)
            if (stack.At(i)->code == code) return true;
        return false;
    }

    std::unique_ptr<VxDocument> doc_;
    // Points into doc_. Tests that load another document fetch the sheet again with GetSheet(0)
    // instead of using this pointer.
    VxSheet* main_ = nullptr;
};

TEST_F(FormCommandsTest, ToolCommandsChooseTheirTool) {
    Make(u"rect", u"R", 0, 0, 10, 10);
    struct Case {
        const char* label;
        const char16_t* source;
        int32_t tool;
    };
    // The rows share one document and depend on their order. ZoomFit is expected to leave 118
    // after ZoomIn chose 170, and MoveSelection with nothing selected keeps the 123 that SplitText
    // set just before. The last row selects R first and so gets 148.
    const Case cases[] = {
        {"zoom in", u"ZoomIn()", 170},
        {"zoom fit leaves the zoom tool", u"ZoomFit()", 118},
        {"zoom out", u"ZoomOut()", 168},
        {"zoom fit width too", u"ZoomFitWidth()", 118},
        {"move sheet", u"MoveSheet()", 169},
        {"rotate", u"Rotate()", 171},
        {"change line", u"ChangeLine()", 122},
        {"add point", u"AddPoint()", 125},
        {"delete point", u"DeletePoint()", 126},
        {"split text", u"SplitText()", 123},
        {"move selection without one keeps the tool", u"MoveSelection()", 123},
        {"move selection", u"main.Selection.Add(main.R)\nMoveSelection()", 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Run(c.source), 0);
        EXPECT_EQ(doc_->Tool(), c.tool);
    }
    // Splitting cells on a locked sheet and rotating in run mode are refused.
    doc_->SetTool(118);
    // The tool was put back to 118 first, so a SplitText that went through would show as 123. The
    // refusal is silent: the script still returns 0.
    main_->SetLockedState(true);
    EXPECT_EQ(Run(u"SplitText()"), 0);
    EXPECT_EQ(doc_->Tool(), 118);
    // A document built with false runs instead of being edited. Its tool was never set, so 118 is
    // also the starting tool, and the script goes on to RETURN 1 after the refused Rotate.
    VxDocument run(false);
    run.SetActiveSheet(run.AddSheet(u"s"));
    RunScriptCases(&run, {{"rotate in run mode", u"Rotate()\nRETURN 1", 0, u"1"}});
    EXPECT_EQ(run.Tool(), 118);
}

TEST_F(FormCommandsTest, ViewAndDeviceMembersWithoutAWindow) {
    doc_->SetZoom(2);
    // The rows that lack a parameter fail before they act: ScrollToCenter(1) must not disturb the
    // scroll position left by the first row, which is checked below.
    RunScriptCases(doc_.get(), {
        {"centre on a point: no client area", u"ScrollToCenter(30, 40)", 0, u""},
        {"zoom fit keeps the zoom", u"ZoomFit()\nRETURN Zoom", 0, u"2"},
        {"no device to paint to", u"PaintTo(0)\nPaintIn(0, 100, 100)", 0, u""},
        {"no bitmap handle", u"PictureBitmap = 5\nRETURN PictureBitmap", 0, u"0"},
        {"centre without y", u"ScrollToCenter(1)", kErrTooFewParams, nullptr},
        {"align without mode", u"AlignSelection()", kErrTooFewParams, nullptr},
        {"paint in without a size", u"PaintIn(0)", kErrTooFewParams, nullptr},
    });
    // The point went to the top-left corner: the scroll position is in pixels at zoom 2.
    EXPECT_EQ(doc_->ScrollPosition().x, 60);
    // 40 * 2 = 80, as x is 30 * 2 = 60.
    EXPECT_EQ(doc_->ScrollPosition().y, 80);
    // Scrolling, zooming and the refused bitmap are not edits, so none of them may leave an undo
    // record.
    EXPECT_FALSE(doc_->CanUndo());
}

TEST_F(FormCommandsTest, LineAndAlignmentCommandsPassTheHub) {
    // A ends at 10, 0, where B starts. The merge can therefore share that point, and the result
    // has three points, 0,0 then 10,0 then 10,10, not four.
    auto* a = static_cast<VxLine*>(Make(u"line", u"A", 0, 0, 10, 0));
    auto* b = static_cast<VxLine*>(Make(u"line", u"B", 10, 0, 10, 10));
    VxUnit* box = Make(u"rect", u"BOX", 40, 40, 60, 60);
    main_->Select(a);
    main_->Select(b);
    int before = Depth();
    ASSERT_EQ(Run(u"MergeLine()"), 0);
    // A record's code names what undo will do, not what the command did. Removing A and B leaves
    // an insert record, and adding the merged line leaves a remove record.
    EXPECT_TRUE(Recorded(before, kChangeInsertUnit)) << "the removed lines come back on undo";
    EXPECT_TRUE(Recorded(before, kChangeRemoveUnit)) << "the merged line goes on undo";
    ASSERT_EQ(main_->Selection().size(), 1u);
    auto* merged = static_cast<VxLine*>(main_->Selection()[0]);
    EXPECT_EQ(merged->PointCount(), 3);
    // Split it again: its single path stays whole; the tool becomes the break tool.
    before = Depth();
    // The merged line has a single path, so there is nothing to take apart and the same object
    // must still be selected.
    ASSERT_EQ(Run(u"SplitLine()"), 0);
    EXPECT_EQ(main_->Selection()[0], merged);
    EXPECT_EQ(doc_->Tool(), 124);
    // Align the merged line and the box on the left edge, then undo.
    main_->Select(box);
    before = Depth();
    // The merged line starts at 0 and the box at 40, so mode 0 moves the box to the leftmost edge,
    // 0. The single Undo below brings it back to 40.
    ASSERT_EQ(Run(u"AlignSelection(0)"), 0);
    EXPECT_TRUE(Recorded(before, kChangeOffset));
    EXPECT_EQ(box->Left(), 0);
    ASSERT_EQ(Run(u"Undo()"), 0);
    EXPECT_EQ(box->Left(), 40);
    // Converting the box to a line replaces it by one line.
    main_->ClearSelection();
    main_->Select(box);
    // The selection was cleared first so that the box alone is converted. Afterwards the box has
    // no parent but its object is kept for the undo, which puts the very same pointer back on the
    // sheet.
    ASSERT_EQ(Run(u"ConvertToLine()"), 0);
    EXPECT_EQ(box->Parent(), nullptr);
    ASSERT_EQ(Run(u"Undo()"), 0);
    EXPECT_EQ(box->Parent(), main_);
    // Modes outside 0 to 5 change nothing.
    before = Depth();
    // Both calls return 0, so a mode out of range is ignored without an error; the unchanged depth
    // shows that not even an empty record is pushed.
    ASSERT_EQ(Run(u"AlignSelection(-1)\nAlignSelection(6)"), 0);
    EXPECT_EQ(Depth(), before);
}

TEST_F(FormCommandsTest, TableCommandsWorkFromTheFocusedCell) {
    // Builds one row of two touching cells, C1 from 0 to 50 and C2 from 50 to 100, both 20 high.
    // The column commands need cells that share an edge.
    for (const char16_t* name : {u"C1", u"C2"}) {
        auto* cell = static_cast<VxText*>(Make(u"text", name, name[1] == u'1' ? 0 : 50, 0, name[1] == u'1' ? 50 : 100, 20));
        cell->SetAutoSize(0);
        cell->put_SelectMode(1);
        // The rectangle is set again after auto size is turned off and before the text is set, so
        // the text cannot change the 50 by 20 cell that the later positions rely on.
        cell->SetRect(cell->Left(), 0, cell->Left() + 50, 20);
        cell->SetText(name);
    }
    doc_->ClearModified();
    // Without a focused cell nothing changes.
    ASSERT_EQ(Run(u"main.C1.Focused = false\nInsertCol()\nDeleteCol()\nInsertRow()\nDeleteRow()"), 0);
    EXPECT_FALSE(doc_->CanUndo());
    // The new column goes to the right of the focused cell. C2 spans 50 to 100, so the third unit
    // starts at 100.
    ASSERT_EQ(Run(u"main.C2.Focused = true\nInsertCol()"), 0);
    ASSERT_EQ(main_->UnitCount(), 3);
    EXPECT_TRUE(Recorded(0, kChangeRemoveUnit)) << "the new cell goes on undo";
    EXPECT_EQ(main_->UnitAt(2)->Left(), 100);
    // The new cell, beside the focused one, takes the focus: deleting its column takes it.
    ASSERT_EQ(Run(u"DeleteCol()"), 0);
    EXPECT_EQ(main_->UnitCount(), 2);
    // The selection carries over from row to row: the first adds C1, the second adds C2 to it. One
    // cell gives no merged unit, type 1. Two give a unit of type 2004 whose text joins both with a
    // line break, hence the expected text 2004 followed by C1 and C2.
    RunScriptCases(doc_.get(), {
        {"merge of one cell", u"main.Selection.Add(main.C1)\nRETURN VarType(MergeText())", 0, u"1"},
        {"merge of two", u"main.Selection.Add(main.C2)\nm = MergeText()\nRETURN CStr(VarType(m)) + m.Text", 0,
         u"2004C1\r\nC2"},
    });
    EXPECT_EQ(main_->UnitCount(), 1);
    // One Undo must take back the whole merge, both the changed text cell and the removed one, so
    // the count goes from 1 to 2.
    ASSERT_EQ(Run(u"Undo()"), 0);
    EXPECT_EQ(main_->UnitCount(), 2);
}

TEST_F(FormCommandsTest, PropertyListOfTheSelection) {
    const std::u16string functions =
        u"private function GetSpeed()\r\nRETURN 1\r\nend function\r\n"
        u"private function SetSpeed(v)\r\nend function\r\n";
    VxUnit* a = Make(u"element", u"EA", 0, 0, 10, 10);
    VxUnit* b = Make(u"element", u"EB", 20, 0, 30, 10);
    // EA declares Extra, which EB lacks, so it must drop out of the list for the two together.
    // Speed is declared by both, with the editor spelled Int here and int in EB.
    ASSERT_EQ(a->SetProgram(u"property Speed read GetSpeed write SetSpeed editor Int\r\n"
                            u"property Extra read GetSpeed\r\n" + functions, false), 0);
    ASSERT_EQ(b->SetProgram(u"property Speed read GetSpeed write SetSpeed editor int\r\n" + functions, false), 0);
    for (VxUnit* unit : {a, b}) {
        unit->Loaded();
        VxScriptValue colour(nullptr, VxAllocString(u"red"), kVxString, true);
        unit->SetPropertyValue(u"Colour", colour);
    }
    // Mine is set on EA alone, while Colour was set on both units. The shared list keeps Colour
    // and loses Mine.
    VxScriptValue only(nullptr, VxAllocString(u"x"), kVxString, true);
    a->SetPropertyValue(u"Mine", only);
    // A selection lists the members its units have in common. The editors Int and int count as
    // equal, and the list shows the spelling of EA, the unit selected first. The number 0 gives an
    // empty list, but a text is a parameter error.
    RunScriptCases(doc_.get(), {
        {"one element", u"RETURN GetProperties(main.EB)", 0, u"'Colour','','',false\r\n'Speed','int','',false"},
        {"the shared members of a selection", u"main.Selection.Add(main.EA)\nmain.Selection.Add(main.EB)\n"
                                              u"RETURN GetProperties(main.Selection)", 0,
         u"'Colour','','',false\r\n'Speed','Int','',false"},
        {"nothing", u"RETURN GetProperties(0)", 0, u""},
        {"a text", u"RETURN GetProperties('EA')", kErrParameterType, nullptr},
    });
}

TEST_F(FormCommandsTest, NewUnitDrawsNothingWithoutAWindow) {
    // A library document with the sheet "pump" holding one 20 x 10 shape.
    VxDocument library(true);
    VxSheet* pump = library.AddSheet(u"pump");
    library.SetActiveSheet(pump);
    ASSERT_NE(VxCreateUnit(library, pump, u"rect", 0, 0, 20, 10), nullptr);
    // The global LIB points at the local library document, so it has to be removed before this
    // test returns, or later scripts would reach a destroyed document.
    VxScriptGlobals().Add(new VxScriptValue(u"LIB", &library, kVxObjectBase + kVxClassForm, false, true));
    // Starts from a tool other than 118, so the check after the rows shows that the NewUnit calls
    // changed it.
    doc_->SetTool(170);
    const int units = main_->UnitCount();
    // Type 1 means that the script got no unit back. The rows run in order: pump is first asked
    // for while LIB is not yet a library, and the fourth row switches it on for the rows after it.
    RunScriptCases(doc_.get(), {
        {"a text is drawn with the mouse", u"RETURN VarType(NewUnit('text', 0))", 0, u"1"},
        {"so is a rectangle", u"RETURN VarType(NewUnit('rect', 1))", 0, u"1"},
        {"no library yet", u"RETURN VarType(NewUnit('pump', 1))", 0, u"1"},
        {"a library unit hangs on the cursor of a window", u"LIB.Library = true\nRETURN VarType(NewUnit('pump', 1))", 0, u"1"},
        {"parameter 0 waits for a click", u"RETURN VarType(NewUnit('pump', 0))", 0, u"1"},
        {"unknown name", u"RETURN VarType(NewUnit('nothing', 1))", 0, u"1"},
        {"without a parameter", u"NewUnit('text')", kErrTooFewParams, nullptr},
    });
    EXPECT_EQ(doc_->Tool(), 118);
    EXPECT_EQ(main_->UnitCount(), units);
    // Switched off while the library document still exists, so that later lookups of unit names do
    // not go to it.
    RunScriptCases(doc_.get(), {{"library off", u"LIB.Library = false", 0, u""}});
    VxScriptGlobals().Remove(u"LIB");
}

TEST_F(FormCommandsTest, LoadFromFileLoadsAfterTheScript) {
    char pattern[] = "/tmp/kv_form_load_XXXXXX";
    // mkdtemp writes the final name over the X characters, so pattern must be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(folder / "next.vx", std::ios::binary) << kDocument;
    const std::string own = (folder / "own.vx").string();
    // The document's own file name gives the folder against which next.vx is resolved. The file
    // own.vx is never written, because only its path matters.
    doc_->SetFileName(std::u16string(own.begin(), own.end()));
    EXPECT_EQ(VxRunPendingLoad(*doc_), 1) << "nothing asked yet";
    // A name outside the trusted folders asks for nothing.
    ASSERT_EQ(Run(u"LoadFromFile('/tmp/../etc/passwd')"), 0);
    // The refused name gave the script no error. The 1 here, meaning that no load was waiting, is
    // what shows the refusal.
    EXPECT_EQ(VxRunPendingLoad(*doc_), 1);
    // The script only leaves a request. The sheet still has no units until VxRunPendingLoad
    // returns 0, and then box is there.
    ASSERT_EQ(Run(u"LoadFromFile('next.vx')"), 0);
    EXPECT_EQ(doc_->GetSheet(0)->UnitCount(), 0) << "the running script's document stays as it is";
    EXPECT_EQ(VxRunPendingLoad(*doc_), 0);
    ASSERT_EQ(doc_->GetSheetCount(), 1);
    EXPECT_NE(doc_->GetSheet(0)->UnitByName(u"box"), nullptr);
    EXPECT_EQ(VxRunPendingLoad(*doc_), 1) << "a request is run once";
    std::filesystem::remove_all(folder);
}

// What a handler that rewrites its own unit's script got back.
VxUnit* g_rewritten = nullptr;
// Kept in globals because the script function is registered as a plain function pointer and cannot
// carry captured state. g_rewritten must be set before a script calls it.
int g_rewriteResult = 0;
// Scripts call this from inside a handler and the tests call it directly, outside any handler. The
// text it installs sets Tag to 1, so a Tag of 1 after a click shows that the rewrite took effect.
void Rewrite() {
    g_rewriteResult = g_rewritten->SetProgram(u"published function onclick(Sender)\r\nSender.Tag = 1\r\nend function\r\n");
}

TEST_F(FormCommandsTest, HandlerRunsTheScriptItsUnitHoldsNow) {
    ASSERT_EQ(VxLoadDocumentBuffer(*doc_, kDocument), 0);
    VxUnit* box = doc_->GetSheet(0)->UnitByName(u"box");
    ASSERT_NE(box, nullptr);
    // Tag is reset before each click so that an earlier click's value cannot pass for a new one,
    // and tag starts at -1 so that a getter that wrote nothing would show.
    auto clickTag = [&] {
        box->put_Tag(0);
        EXPECT_EQ(RunUnitEvent(box, u"onclick"), 0);
        int32_t tag = -1;
        box->get_Tag(tag);
        return tag;
    };
    // The box ends at 10 and its handler adds 7, which gives 17.
    EXPECT_EQ(clickTag(), 17);
    // A text of the same length at the same place, one character changed.
    ASSERT_EQ(box->SetProgram(u"published function onclick(Sender)\r\nSender.Tag = Sender.Right + 8\r\nend function\r\n"), 0);
    // 10 + 8 = 18. An engine that recognised the old text by its address or length would still
    // answer 17.
    EXPECT_EQ(clickTag(), 18);
    // A handler that rewrites its unit's script is refused and runs on to its end; its text
    // stays in force until a rewrite that is not refused.
    g_rewritten = box;
    // The '0' goes with a function that returns nothing; RewriteToLoop below returns a number and
    // is registered with '1'.
    VxAddScriptFunction(u"Rewrite", u"", '0', reinterpret_cast<void*>(&Rewrite));
    ASSERT_EQ(box->SetProgram(u"published function onclick(Sender)\r\nRewrite()\r\nSender.Tag = Sender.Right + 9\r\nend function\r\n"), 0);
    // 10 + 9 = 19 shows that the handler went on past the refused rewrite. The second click gives
    // 19 again, so the refusal changed nothing for later runs either.
    EXPECT_EQ(clickTag(), 19);
    EXPECT_EQ(g_rewriteResult, kErrUnitBusy);
    EXPECT_EQ(clickTag(), 19);
    // No handler is running now, so the unit is not busy and the same call succeeds.
    Rewrite();
    EXPECT_EQ(g_rewriteResult, 0);
    EXPECT_EQ(clickTag(), 1);
    // The script globals outlive the test, so the name is taken out again.
    VxScriptGlobals().Remove(u"Rewrite");
}

// A handler's loop runs its statements from the text the handler started with, pass after
// pass, when the handler rewrites its unit's script (refused) on the way; a rewrite that is
// not refused gives the next click the new loop.
int32_t RewriteToLoop() {
    Rewrite();
    return g_rewriteResult;
}

TEST_F(FormCommandsTest, HandlerLoopsRunTheTextTheyStartedWith) {
    ASSERT_EQ(VxLoadDocumentBuffer(*doc_, kDocument), 0);
    VxUnit* box = doc_->GetSheet(0)->UnitByName(u"box");
    ASSERT_NE(box, nullptr);
    g_rewritten = box;
    VxAddScriptFunction(u"RewriteToLoop", u"", '1', reinterpret_cast<void*>(&RewriteToLoop));
    // Builds a loop over i = 0 to 3 that adds step to t and tries the rewrite in the pass where i
    // is 2, so two passes have run before it and one follows. Tag packs both outcomes into one
    // number: the sum times 10000, less the code of the rewrite.
    auto program = [](const char16_t* step) {
        return std::u16string(u"published function onclick(Sender)\r\ni = 0\r\nt = 0\r\nWHILE i < 4\r\nt = t + ") +
               step + u"\r\nIF i = 2\r\nr = RewriteToLoop()\r\nEND IF\r\ni = i + 1\r\nWEND\r\n"
               u"Sender.Tag = t * 10000 - r\r\nend function\r\n";
    };
    auto click = [&] {
        box->put_Tag(0);
        int rc = RunUnitEvent(box, u"onclick");
        int32_t tag = -1;
        box->get_Tag(tag);
        // A run error and the tag share one return value: a code other than 0 wins, otherwise the
        // tag is returned.
        return rc ? rc : tag;
    };
    ASSERT_EQ(box->SetProgram(program(u"i")), 0);
    EXPECT_EQ(click(), 6 * 10000 - kErrUnitBusy) << "0 + 1 + 2 + 3, and the rewrite refused";
    EXPECT_EQ(click(), 6 * 10000 - kErrUnitBusy) << "the same text again";
    // With i * 3 the passes add 0 + 3 + 6 + 9 = 18.
    ASSERT_EQ(box->SetProgram(program(u"i * 3")), 0);
    EXPECT_EQ(click(), 18 * 10000 - kErrUnitBusy) << "the new loop body";
    // SetProgram accepts the open bracket and returns 0; the error comes out when the click runs
    // the handler.
    ASSERT_EQ(box->SetProgram(program(u"(i")), 0);
    EXPECT_EQ(click(), kErrBracket) << "the new text's fault";
    // This succeeds only if the failed click released the unit: a busy count left behind by the
    // error would refuse the rewrite.
    Rewrite();
    EXPECT_EQ(g_rewriteResult, 0);
    EXPECT_EQ(click(), 1);
    VxScriptGlobals().Remove(u"RewriteToLoop");
}

TEST_F(FormCommandsTest, LoadedUnitScriptEventsRun) {
    ASSERT_EQ(VxLoadDocumentBuffer(*doc_, kDocument), 0);
    VxSheet* sheet = doc_->GetSheet(0);
    VxUnit* box = sheet->UnitByName(u"box");
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* label;
        VxUnit* unit;
        const char16_t* event;
        bool handler;
        int rc;
        int32_t tag;
    };
    // Having a handler and running it are separate questions: the private handler is found, yet
    // the run gives -1 and Tag stays 0. The two busy rows end with the error of the refused
    // statement. The sheet's handler stores the type of its Sender, 2009 for a sheet.
    const Case cases[] = {
        {"published handler with the unit as Sender", box, u"onclick", true, 0, 17},
        {"event names ignore case", box, u"OnClick", true, 0, 17},
        {"private handler of a plain unit never runs", box, u"ondblclick", true, -1, 0},
        {"no handler", box, u"onresize", false, -1, 0},
        {"a unit cannot delete itself from its own handler", box, u"onmove", true, kErrUnitBusy, 0},
        {"nor reload the document under itself", box, u"onhide", true, kErrUnitBusy, 0},
        {"the sheet's own handler sees a sheet", sheet, u"onclick", true, 0, 2009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.unit->put_Tag(0);
        EXPECT_EQ(UnitHasHandler(c.unit, c.event), c.handler);
        EXPECT_EQ(RunUnitEvent(c.unit, c.event), c.rc);
        int32_t tag = -1;
        c.unit->get_Tag(tag);
        EXPECT_EQ(tag, c.tag);
        EXPECT_FALSE(c.unit->IsBusy()) << "the busy count drops after the run";
        // A sheet has no parent and the box has one, so the two sides agree when neither was
        // removed by its handler.
        EXPECT_EQ(c.unit->Parent() != nullptr, c.unit != sheet) << "the unit stays";
    }
    // A fetched document's scripts never run.
    doc_->SetScriptsBlocked(true);
    box->put_Tag(0);
    EXPECT_FALSE(UnitHasHandler(box, u"onclick"));
    EXPECT_EQ(ScriptHooks().runEvent(box, u"onclick"), -1);
    int32_t tag = -1;
    box->get_Tag(tag);
    EXPECT_EQ(tag, 0);
    VxScriptValue result;
    EXPECT_EQ(ScriptHooks().execute(doc_.get(), u"box.Tag = 5", &result), -1);
    EXPECT_EQ(ScriptHooks().evaluate(u"box.Right", sheet, &result), -1);
}

TEST_F(FormCommandsTest, StatementsAndPropertyPathsThroughTheHooks) {
    ASSERT_EQ(VxLoadDocumentBuffer(*doc_, kDocument), 0);
    VxSheet* sheet = doc_->GetSheet(0);
    struct Case {
        const char* label;
        bool statement;
        const char16_t* source;
        int rc;
        const char16_t* text;
    };
    // A statement is given the document and finds box through its active sheet, while a property
    // path is given the sheet itself as context. The box ends at 10, so the first row gives 11.
    const Case cases[] = {
        {"statement against the active sheet", true, u"RETURN box.Right + 1", 0, u"11"},
        {"statement's error", true, u"RETURN nothing.Right", -1, nullptr},
        {"property path", false, u"box.Right", 0, u"10"},
        {"path through the form", false, u"Owner.SheetCount", 0, u"1"},
        {"path that does not resolve", false, u"box.Nope.Left", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxScriptValue result;
        int rc = c.statement ? ScriptHooks().execute(doc_.get(), c.source, &result)
                             : ScriptHooks().evaluate(c.source, sheet, &result);
        if (c.rc == 0) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(result.Text(), c.text);
        } else {
            // Failing rows ask for a negative code, not for the exact value in the table, and the
            // result is not looked at.
            EXPECT_LT(rc, 0);
        }
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// R3 (left 10) fails in its click handler and in its published function Fail; R4
// publishes G, which reads its sibling R3 (a published function runs with the unit's
// parent as context) and H, which calls R3.Fail; the sheet's load event fails.
const char kErrorDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\"><sheet name=\"main\">"
    "<programe><!--\r\npublic function onload(Sender)\r\nz = 1 / 0\r\nend function\r\n-->"
    "</programe>"
    "<rect name=\"R3\" bounds=\"10,10,20,20\"><programe><!--\r\n"
    "published function OnClick(Sender)\r\nx = 1 / 0\r\nend function\r\n"
    "published function Fail()\r\ny = 1 / 0\r\nend function\r\n"
    "-->\r\n</programe></rect>"
    "<rect name=\"R4\" bounds=\"30,10,40,20\"><programe><!--\r\n"
    "published function G()\r\nRETURN R3.Left\r\nend function\r\n"
    "published function H()\r\nR3.Fail()\r\nend function\r\n"
    "-->\r\n</programe></rect></sheet></vx>";

// Stores a copy of each report, because the text arrives as a view that need not outlive the call.
// The number of entries shows whether an error was reported twice.
struct ErrorControl : VxControlEvents {
    std::vector<std::u16string> errors;
    void OnError(std::u16string_view text) override { errors.emplace_back(text); }
};

// Fixture for error reports. It takes out the report hook so that the engine's own reporting runs,
// collects trace output in a static list, and writes the failing document to a temporary file.
// TearDown restores the hooks, drops the trace handler and deletes the file.
class ScriptErrorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        // The engine's own report, not the quiet one of the other script tests.
        saved = VxScriptHooksInUse();
        VxScriptHooksInUse().reportError = nullptr;
        SetTraceHandler([](std::u16string_view text) { Traced().emplace_back(text); });
        Traced().clear();
        std::ofstream(file, std::ios::binary) << kErrorDocument;
    }
    void TearDown() override {
        VxScriptHooksInUse() = saved;
        SetTraceHandler(nullptr);
        std::filesystem::remove(file);
    }
    VxScriptUnitHooks saved;
    // Static because the trace handler captures nothing and has no fixture to write to. SetUp
    // empties it so that no text from an earlier test is counted.
    static std::vector<std::u16string>& Traced() {
        static std::vector<std::u16string> traced;
        return traced;
    }
    // Runs a statement for the document as the host's Execute does.
    static int Execute(VxDocument& doc, std::u16string_view statement, VxScriptValue* result = nullptr) {
        return ScriptHooks().execute(&doc, statement, result);
    }

    // The process id keeps test processes that run side by side from sharing a file. This member
    // must stay above program, which is built from it, as members are initialised in the order of
    // their declaration.
    const std::string file = (std::filesystem::temp_directory_path() / ("prog_" + std::to_string(::getpid()) + ".tbl")).string();
    const std::u16string program = std::u16string(file.begin(), file.end());
};

// Every way a script runs reports its error to the control once, naming the statement, the
// message and where it ran, ancestors included.
TEST_F(ScriptErrorsTest, ErrorsReachTheControlOnceWithTheirPlace) {
    VxDocument doc(false);
    ErrorControl control;
    // Attached before the load, because the sheet's onload fails during the load and its report
    // would otherwise miss the control.
    VxAttachControlEvents(doc, &control);
    // The load still returns 0: a failing onload is reported but does not fail the load.
    ASSERT_EQ(VxLoadDocumentFile(doc, program, true), 0);
    VxUnit* r3 = doc.GetSheet(0)->UnitByName(u"R3");
    ASSERT_NE(r3, nullptr);
    struct Case {
        const char* name;
        std::function<int()> run;  // null: the load above
        std::u16string report;
    };
    // A report is the statement, the message and the place, as in file->main.R3.OnClick. A
    // statement given to Execute has no place, so its report ends after the message. In the last
    // row the error passes from R3.Fail through R4.H to the statement, yet the one report names
    // the innermost function.
    const Case cases[] = {
        {"the load's scripts", nullptr, u"z = 1 / 0\r\ndivid by zero.\r\n" + program + u"->main.onload"},
        {"a unit's event", [&] { return RunUnitEvent(r3, u"OnClick"); },
         u"x = 1 / 0\r\ndivid by zero.\r\n" + program + u"->main.R3.OnClick"},
        {"Execute", [&] { return Execute(doc, u"w = 1 / 0"); }, u"w = 1 / 0\r\ndivid by zero.\r\n"},
        {"a published function called from another's", [&] { return Execute(doc, u"R4.H()"); },
         u"y = 1 / 0\r\ndivid by zero.\r\n" + program + u"->main.R3.Fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row checks what the load left in the list, so it has to come first, before any
        // row clears it.
        if (c.run) {
            control.errors.clear();
            EXPECT_EQ(c.run(), kErrDivideByZero);
        }
        // Stops the test here if the list is empty, since the next line reads its first entry.
        ASSERT_EQ(control.errors.size(), 1u) << "reported once";
        EXPECT_EQ(control.errors[0], c.report);
    }
    EXPECT_TRUE(Traced().empty()) << "nothing goes past the control";

    // Without a control the report goes to the trace output.
    VxAttachControlEvents(doc, nullptr);
    // The same failing click as before, so the same text must now arrive in the trace list.
    EXPECT_EQ(RunUnitEvent(r3, u"OnClick"), kErrDivideByZero);
    ASSERT_EQ(Traced().size(), 1u);
    EXPECT_EQ(Traced()[0], u"x = 1 / 0\r\ndivid by zero.\r\n" + program + u"->main.R3.OnClick");
}

TEST_F(ScriptErrorsTest, PublishedFunctionRunsWithItsUnitsParentAsContext) {
    VxDocument doc(false);
    ErrorControl control;
    VxAttachControlEvents(doc, &control);
    ASSERT_EQ(VxLoadDocumentFile(doc, program, true), 0);
    // The load has already reported the onload error, which must not count against the call below.
    control.errors.clear();
    VxScriptValue result;
    // G names R3 without a path. That resolves because the function runs with the sheet, the
    // parent of R4, as its context; R3 starts at 10.
    ASSERT_EQ(Execute(doc, u"RETURN R4.G()", &result), 0);
    // ToString is given this buffer to work in, so it stays in scope until the text has been
    // copied into a string.
    char16_t buffer[kVxValueTextBuffer];
    EXPECT_EQ(std::u16string(result.ToString(buffer)), u"10") << "R3.Left of a sibling";
    EXPECT_TRUE(control.errors.empty());
}

}  // namespace
}  // namespace vx
