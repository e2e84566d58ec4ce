// Start-up state shared by every document: the system parameters with their defaults and
// the rule each one applies to a new value; the resource libraries of the library folder
// with their built-in stand-ins; cursors, library documents and script files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_engine.h"

using namespace vx;

namespace {

// Saves the process-wide parameters and font table around a test, because SetFontNames and
// SystemParams() change state that other tests share.
class SystemParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SystemParams();
        savedFonts_ = FontNames();
    }
    void TearDown() override {
        // The saved table is assigned directly. SetFontNames would also work out the default
        // font's index again in the shared parameters; here both parts are put back exactly as
        // they were.
        FontNames() = savedFonts_;
        SystemParams() = saved_;
    }
    VxSystemParams saved_;
    std::vector<std::u16string> savedFonts_;
};

TEST_F(SystemParamsTest, DefaultsAreTheDocumentedOnes) {
    // ResetToDefaults looks the default font up in this table, so the table has to be filled
    // first. Sorted, Arial is 0 and Times New Roman 1, the index expected below.
    SetFontNames({u"Arial", u"Times New Roman"});
    VxSystemParams p;
    p.ResetToDefaults(u"/opt/engine/");
    EXPECT_EQ(p.defaultBackColor, 0xFFFFFF);
    EXPECT_EQ(p.defaultFrontColor, 0);
    EXPECT_EQ(p.defaultLineColor, 0);
    EXPECT_EQ(p.defaultFontColor, 0);
    EXPECT_TRUE(p.showGrid);
    EXPECT_EQ(p.gridMode, 0);
    EXPECT_TRUE(p.showInVisible);
    EXPECT_EQ(p.scrollBarMode, 1);
    EXPECT_EQ(p.selectionLineType, 3);
    EXPECT_EQ(p.selectionLineColor, 0xFF0000);
    EXPECT_EQ(p.selectionPattern, 3);
    EXPECT_FALSE(p.printColor);
    EXPECT_TRUE(p.elementEmbed);
    EXPECT_TRUE(p.centerLink);
    EXPECT_TRUE(p.snap);
    EXPECT_EQ(p.graphDriver, 0);
    // 0xA00000 is 10485760, which is also the largest size SetUndoBufferSize accepts.
    EXPECT_EQ(p.undoBufferSize, 0xA00000);
    EXPECT_FALSE(p.showRotateHandle);
    EXPECT_TRUE(p.ctrlDup);
    EXPECT_EQ(p.selectionTool, 0);
    EXPECT_EQ(p.showHintDelay, 1500);
    EXPECT_EQ(p.hideHintDelay, 2500);
    EXPECT_EQ(p.defaultPath, u"/opt/engine/");
    EXPECT_EQ(p.defaultFontName, u"Times New Roman");
    EXPECT_EQ(p.defaultFontIndex, 1);
    EXPECT_EQ(p.defaultFontSize, 16);
    EXPECT_DOUBLE_EQ(p.zoomMin, 0.000001);
    EXPECT_DOUBLE_EQ(p.zoomMax, 1000000);
    EXPECT_FALSE(p.mouseHover);
}

// One row per rule: the setter is given a refused value and then an accepted one.
struct RuleCase {
    const char* name;
    std::function<bool(VxSystemParams&)> refused;  // true when the value was refused...
    std::function<bool(const VxSystemParams&)> unchanged;  // ...and the member kept
    std::function<void(VxSystemParams&)> accepted;
    std::function<bool(const VxSystemParams&)> taken;
};

TEST_F(SystemParamsTest, SettersRefuseOutOfRangeValuesAndKeepTheOldOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Most setters return true when they take a value, hence the negations; SetDefaultFontSize
    // returns an error code instead. The accepted values often sit on the edge of the range: 0 and
    // 10485760 for the undo buffer, 0 for the hint delay, 255 for the font size. A font name is
    // matched without regard to case and stored as the table spells it, so "arial" becomes
    // "Arial".
    const RuleCase cases[] = {
        {"UndoBufferSizeAboveTheLimit",
         [](VxSystemParams& p) { return !p.SetUndoBufferSize(20000000); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 10485760; },
         [](VxSystemParams& p) { p.SetUndoBufferSize(0); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 0; }},
        {"UndoBufferSizeNegative",
         [](VxSystemParams& p) { return !p.SetUndoBufferSize(-1); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 10485760; },
         [](VxSystemParams& p) { p.SetUndoBufferSize(10485760); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 10485760; }},
        {"ScrollBarModeTwo",
         [](VxSystemParams& p) { return !p.SetScrollBarMode(2); },
         [](const VxSystemParams& p) { return p.scrollBarMode == 1; },
         [](VxSystemParams& p) { p.SetScrollBarMode(0); },
         [](const VxSystemParams& p) { return p.scrollBarMode == 0; }},
        {"GridModeMinusOne",
         [](VxSystemParams& p) { return !p.SetGridMode(-1); },
         [](const VxSystemParams& p) { return p.gridMode == 0; },
         [](VxSystemParams& p) { p.SetGridMode(1); },
         [](const VxSystemParams& p) { return p.gridMode == 1; }},
        {"ShowHintDelayNegative",
         [](VxSystemParams& p) { return !p.SetShowHintDelay(-5); },
         [](const VxSystemParams& p) { return p.showHintDelay == 1500; },
         [](VxSystemParams& p) { p.SetShowHintDelay(0); },
         [](const VxSystemParams& p) { return p.showHintDelay == 0; }},
        {"ZoomMinZeroAndNaN",
         [nan](VxSystemParams& p) { return !p.SetZoomMin(0) && !p.SetZoomMin(nan) && !p.SetZoomMin(-2); },
         [](const VxSystemParams& p) { return p.zoomMin == 0.000001; },
         [](VxSystemParams& p) { p.SetZoomMin(0.5); },
         [](const VxSystemParams& p) { return p.zoomMin == 0.5; }},
        {"ZoomMaxNegativeAndInfinite",
         [](VxSystemParams& p) {
             // Infinity is greater than zero, so a test for a positive value would let it through;
             // the setter has to refuse it separately.
             return !p.SetZoomMax(-1) && !p.SetZoomMax(std::numeric_limits<double>::infinity());
         },
         [](const VxSystemParams& p) { return p.zoomMax == 1000000; },
         [](VxSystemParams& p) { p.SetZoomMax(8); },
         [](const VxSystemParams& p) { return p.zoomMax == 8; }},
        {"FontSizeZeroRaisesTheParameterError",
         [](VxSystemParams& p) {
             // Both sides of the range are tried: 0 and 256 are refused, while 255 is accepted
             // below.
             return p.SetDefaultFontSize(0) == kErrParamMismatch && p.SetDefaultFontSize(256) == kErrParamMismatch;
         },
         [](const VxSystemParams& p) { return p.defaultFontSize == 16; },
         [](VxSystemParams& p) { EXPECT_EQ(p.SetDefaultFontSize(255), 0); },
         [](const VxSystemParams& p) { return p.defaultFontSize == 255; }},
        {"FontNameNotInstalled",
         [](VxSystemParams& p) { return !p.SetDefaultFontName(u"No Such Face"); },
         [](const VxSystemParams& p) { return p.defaultFontName == u"Times New Roman" && p.defaultFontIndex == 1; },
         [](VxSystemParams& p) { p.SetDefaultFontName(u"arial"); },
         [](const VxSystemParams& p) { return p.defaultFontName == u"Arial" && p.defaultFontIndex == 0; }},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a fresh set of defaults, so rows do not depend on their order. The
        // names are given unsorted on purpose: the table sorts them, and Times New Roman gets
        // index 1.
        SetFontNames({u"Times New Roman", u"Arial"});
        VxSystemParams p;
        p.ResetToDefaults(u"");
        EXPECT_TRUE(c.refused(p));
        EXPECT_TRUE(c.unchanged(p));
        c.accepted(p);
        EXPECT_TRUE(c.taken(p));
    }
}

TEST_F(SystemParamsTest, MaskedMembersKeepTheirLowBits) {
    VxSystemParams p;
    // These setters do not refuse a value that is too large; they drop its high bits. 0x1F7 has
    // bits 4 to 8 set above its low 7 and keeps only the 7, and 0x104 loses bit 8 and keeps 4.
    p.SetSelectionLineType(0x1F7);
    EXPECT_EQ(p.selectionLineType, 7);
    p.SetSelectionPattern(0x104);
    EXPECT_EQ(p.selectionPattern, 4);
}

TEST_F(SystemParamsTest, GraphDriverOneBindsAndZeroUnbindsTheSmoothDriver) {
    VxSystemParams p;
    p.SetGraphDriver(1);
    EXPECT_TRUE(p.graphDriverLoaded);
    // Only 1 and 0 change the binding. The driver is still bound here because of the earlier 1,
    // not because of the 5.
    p.SetGraphDriver(5);
    EXPECT_EQ(p.graphDriver, 5);
    EXPECT_TRUE(p.graphDriverLoaded) << "other values are stored and leave the driver bound";
    p.SetGraphDriver(0);
    EXPECT_FALSE(p.graphDriverLoaded);
}

TEST_F(SystemParamsTest, FontNameTableIsSortedWithoutDuplicatesAndTheIndexFollows) {
    SystemParams().defaultFontName = u"Times New Roman";
    // Six names shrink to three: the empty one is dropped, and spellings that differ only in case
    // count as one. The order is Arial, Times New Roman, Verdana.
    SetFontNames({u"Verdana", u"times new roman", u"Arial", u"Times New Roman", u"arial", u""});
    ASSERT_EQ(FontNames().size(), 3u);
    EXPECT_EQ(FontNames()[0], u"Arial");
    EXPECT_EQ(FindFontName(u"TIMES NEW ROMAN"), 1);
    EXPECT_EQ(FindFontName(u"Courier"), -1);
    // SetFontNames also looks up the shared default font in the new table and updates its index,
    // so index and table stay in step. The default name itself has to be set before the call.
    EXPECT_EQ(SystemParams().defaultFontIndex, 1);
    SetFontNames({u"DejaVu Sans"});
    EXPECT_EQ(SystemParams().defaultFontIndex, -1) << "a default font that is not installed has no index";
}

// --- resource libraries --------------------------------------------------------------------

namespace fs = std::filesystem;

// The trace handler is a plain function pointer and cannot carry a fixture with it, so the
// messages are collected in a global. They are copied because the handler receives only a view.
std::vector<std::u16string> g_trace;
void CollectTrace(std::u16string_view text) { g_trace.emplace_back(text); }

// A library folder of its own holding copies of the generated library files of the build.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal. A fresh folder lets a test delete or damage library files without
        // touching those of the build.
        char name[] = "/tmp/vx_startup_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        // Copies every file that start-up reads and the page-setup form, so a test begins with a
        // complete folder and takes away or changes just what it is about.
        for (const char* file : {"patterns.tbl", "cursors.tbl", "arrows.tbl", "lineicons.tbl", "joinicons.tbl",
                                 "shapes.ini", "shapes.tbl", "consts.bas", "page.tbl"})
            fs::copy_file(fs::path(KV_PROGRAM_DIR) / file, dir_ / file);
        savedParams_ = SystemParams();
        savedFonts_ = FontNames();
        g_trace.clear();
        SetTraceHandler(&CollectTrace);
    }
    void TearDown() override {
        // The engine is taken down first, while the trace handler is still set and before the
        // parameters and fonts are put back. It does no harm when a test has already done it,
        // since a second call has no effect.
        VxTearDown();
        SetTraceHandler(nullptr);
        SystemParams() = savedParams_;
        FontNames() = savedFonts_;
        std::error_code ec;
        // The overload with an error code does not throw, so a problem while deleting the folder
        // cannot end the test run.
        fs::remove_all(dir_, ec);
    }
    // The folder is passed with a trailing slash because file names are appended to it directly,
    // as in VxLibraryFolder() + u"page.tbl".
    void Start() { VxStartUp(kv::Utf8ToUtf16(dir_.string() + "/")); }
    void Write(const char* file, std::string_view bytes) {
        // Binary mode keeps the bytes exactly as given, including the nulls of the damaged files;
        // trunc replaces the copy made by SetUp.
        std::ofstream out(dir_ / file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static bool HasGlobal(std::u16string_view name) { return VxScriptGlobals().Find(name) != nullptr; }

    fs::path dir_;
    VxSystemParams savedParams_;
    std::vector<std::u16string> savedFonts_;
};

// Sheet counts of the generated library files and of their stand-ins.
struct LibraryExpectation {
    VxLibrary library;
    const char* file;
    int fileSheets;
    int standInSheets;  // the built-in form, or 1 for the new empty document
};
// The counts follow the generated files and the built-in forms and have to change with them. In
// each row the two numbers differ, so a sheet count alone shows which of the two was loaded.
constexpr LibraryExpectation kLibraries[] = {
    {VxLibrary::Patterns, "patterns.tbl", 10, 7},
    {VxLibrary::Cursors, "cursors.tbl", 5, 4},
    {VxLibrary::Arrows, "arrows.tbl", 8, 6},
    {VxLibrary::LineIcons, "lineicons.tbl", 4, 1},
    {VxLibrary::JoinIcons, "joinicons.tbl", 3, 1},
};

TEST_F(StartupTest, LibrariesOfTheFolderAreLoadedWithTheirTablesAndScriptLists) {
    Start();
    EXPECT_TRUE(VxStartupProblems().empty());
    for (const LibraryExpectation& e : kLibraries) {
        SCOPED_TRACE(e.file);
        EXPECT_FALSE(VxLibraryIsBuiltIn(e.library));
        EXPECT_EQ(VxLibrarySheetCount(e.library), e.fileSheets);
        EXPECT_FALSE(VxLibraryDocument(e.library)->IsDesign()) << "libraries are run-mode documents";
    }
    // Patterns: the seven brushes, two more brushes, and the tiled "Bricks" sheet.
    const auto& patterns = VxPatternTable();
    // Ten sheets and the null entry at index 0. Codes for VxPatternByCode run from 1 to 10; 0
    // gives no pattern although the table has an entry there, and 11 is past the end.
    ASSERT_EQ(patterns.size(), 11u);
    EXPECT_EQ(patterns[0].kind, VxPatternInfo::Kind::Null);
    EXPECT_EQ(VxPatternByCode(2)->rows[0], 0x00) << "code 2: horizontal lines in the front colour";
    EXPECT_EQ(VxPatternByCode(9)->kind, VxPatternInfo::Kind::Brush);
    EXPECT_EQ(VxPatternByCode(10)->kind, VxPatternInfo::Kind::Tile);
    EXPECT_EQ(VxPatternByCode(10)->sheet->Name(), u"Bricks");
    EXPECT_EQ(VxPatternByCode(0), nullptr);
    EXPECT_EQ(VxPatternByCode(11), nullptr);
    ASSERT_EQ(VxCursorTable().size(), 5u);
    EXPECT_EQ(VxCursorTable()[4].moduleCursor, 0);
    // Decorations take the sheet's only unit; the empty entry 0 gives the sheet itself.
    EXPECT_EQ(VxLibraryEntry(VxLibrary::Arrows, 1)->ClassId(), kClassLine);
    EXPECT_EQ(VxLibraryEntry(VxLibrary::Arrows, 0), VxLibrarySheet(VxLibrary::Arrows, 0));
    // An index past the last sheet or below 0 gives null, in contrast to an empty sheet, which
    // gives itself.
    EXPECT_EQ(VxLibraryEntry(VxLibrary::Arrows, 8), nullptr);
    EXPECT_EQ(VxLibraryEntry(VxLibrary::JoinIcons, -1), nullptr);
    // Lines find their decorations in the published sheets.
    ASSERT_EQ(VxDecorationLibrary(kLibraryArrows).size(), 8u);
    // The same sheet pointer is expected on both sides: lines work with the library's own sheets,
    // not with copies, so these lists have to be emptied when the libraries go.
    EXPECT_EQ(VxDecorationLibrary(kLibraryArrows)[3], VxLibrarySheet(VxLibrary::Arrows, 3));
    EXPECT_EQ(VxDecorationLibrary(kLibraryLineIcons).size(), 4u);
    EXPECT_EQ(VxDecorationLibrary(kLibraryJoinIcons).size(), 3u);
    // Shapes of shapes.ini, and the constants of consts.bas as global symbols.
    ASSERT_EQ(VxFindLibraryShape(u"triangle") != nullptr, true);
    EXPECT_EQ(VxFindLibraryShape(u"diamond")->UnitCount(), 1);
    for (const char16_t* name : {u"patterns", u"cursors", u"arrows", u"lineicons", u"joinicons", u"fontnames",
                                 u"linetypes", u"clBlue", u"true", u"SystemParams"})
        EXPECT_TRUE(HasGlobal(name)) << kv::Utf16ToUtf8(name);
    // Start-up stores the library folder as the default path, including its trailing slash.
    EXPECT_EQ(SystemParams().defaultPath, kv::Utf8ToUtf16(dir_.string() + "/"));
    // The page-setup form beside the libraries.
    EXPECT_EQ(VxLibraryFolder(), kv::Utf8ToUtf16(dir_.string() + "/"));
    // This form is not among the five libraries with a table; it is loaded by name on request.
    VxDocument* page = VxLoadLibraryDocument(VxLibraryFolder() + u"page.tbl");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->SheetByName(u"page"), nullptr);
}

TEST_F(StartupTest, ScriptsSeeTheLibrariesAndTablesAsGlobalLists) {
    Start();
    // Two counts are packed into one number by a factor of 100: 8 arrows and 4 line icons give
    // 408, and 3 join icons and 5 cursors give 503. clBlue is 0xFF0000 = 16711680, as colours keep
    // blue in the high byte.
    const struct {
        const char16_t* text;
        std::u16string result;
    } cases[] = {
        {u"RETURN patterns.Count", u"10"},
        {u"RETURN arrows.Count + lineicons.Count * 100", u"408"},
        {u"RETURN joinicons.Count + cursors.Count * 100", u"503"},
        {u"RETURN linetypes.Count", u"16"},
        {u"RETURN clBlue", u"16711680"},
        {u"RETURN fontnames.Count", kv::Utf8ToUtf16(std::to_string(FontNames().size()))},
    };
    for (const auto& c : cases) {
        // Each script gets its own locals, so it can find the lists only as globals and nothing
        // carries over from the case before.
        VxScriptTable locals(4);
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
        EXPECT_EQ(engine.Run(c.text, nullptr, &locals, &result), 0) << kv::Utf16ToUtf8(c.text);
        EXPECT_EQ(result.Text(), c.result) << kv::Utf16ToUtf8(c.text);
    }
}

TEST_F(StartupTest, EachMissingLibraryFallsBackAloneWithoutAProblem) {
    for (const LibraryExpectation& e : kLibraries) {
        SCOPED_TRACE(e.file);
        const fs::path file = dir_ / e.file;
        // Only one library is missing at a time; the check of the others shows that a fallback
        // does not spread.
        fs::rename(file, dir_ / "aside");
        Start();
        EXPECT_TRUE(VxLibraryIsBuiltIn(e.library));
        EXPECT_EQ(VxLibrarySheetCount(e.library), e.standInSheets);
        for (const LibraryExpectation& other : kLibraries)
            if (other.library != e.library) {
                EXPECT_FALSE(VxLibraryIsBuiltIn(other.library));
            }
        EXPECT_TRUE(VxStartupProblems().empty()) << "a missing file is no error";
        EXPECT_TRUE(g_trace.empty());
        // The engine has to be down before the file is put back, so that the next round's Start
        // reads the folder anew with only its own library missing.
        VxTearDown();
        fs::rename(dir_ / "aside", file);
    }
}

TEST_F(StartupTest, AnEmptyFolderGivesTheBuiltInLibrariesAndNoShapesOrConstants) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    Start();
    // Seven built-in brushes and the null entry.
    EXPECT_EQ(VxPatternTable().size(), 8u);
    EXPECT_EQ(VxCursorTable().size(), 4u);
    EXPECT_EQ(VxLibrarySheetCount(VxLibrary::Arrows), 6);
    // Line icons have no built-in form. They fall back to a new document with one sheet that holds
    // no units.
    EXPECT_EQ(VxLibraryDocument(VxLibrary::LineIcons)->GetSheet(0)->UnitCount(), 0);
    EXPECT_EQ(VxFindLibraryShape(u"triangle"), nullptr);
    EXPECT_FALSE(HasGlobal(u"clBlue"));
    // A missing shapes.ini or consts.bas is as acceptable as a missing library: there are simply
    // no shapes and no constants.
    EXPECT_TRUE(VxStartupProblems().empty());
}

TEST_F(StartupTest, FolderOrDeviceWhereALibraryShouldBeCountsAsMissing) {
    fs::remove(dir_ / "patterns.tbl");
    fs::create_directory(dir_ / "patterns.tbl");
    fs::remove(dir_ / "arrows.tbl");
    // Opening a pipe for reading waits until someone opens it for writing, so start-up has to look
    // at the kind of file before it opens it. Otherwise this test would hang rather than fail.
    ASSERT_EQ(mkfifo((dir_ / "arrows.tbl").c_str(), 0600), 0) << "a pipe would block a reader";
    Start();
    EXPECT_TRUE(VxLibraryIsBuiltIn(VxLibrary::Patterns));
    EXPECT_EQ(VxPatternTable().size(), 8u);
    EXPECT_TRUE(VxLibraryIsBuiltIn(VxLibrary::Arrows));
    EXPECT_EQ(VxLibrarySheetCount(VxLibrary::Arrows), 6);
    EXPECT_FALSE(VxLibraryIsBuiltIn(VxLibrary::Cursors));
}

TEST_F(StartupTest, CorruptLibraryFileIsReportedAndReplacedByItsStandIn) {
    const struct {
        const char* name;
        VxLibrary library;
        const char* file;
        // Kept as std::string because the cut-short case contains null bytes; its explicit length
        // of 5 keeps them, where a C string would end at the first. The last case is one byte over
        // 64 MiB.
        std::string bytes;
        int standInSheets;
    } cases[] = {
        {"unknown node", VxLibrary::Patterns, "patterns.tbl", "<?xml version=\"1.0\"?><vx><sheet/><bogus/></vx>", 7},
        {"no root element", VxLibrary::Cursors, "cursors.tbl", "garbage without markup", 4},
        {"version from the future", VxLibrary::Arrows, "arrows.tbl", "<vx version=\"9999\"><sheet/></vx>", 6},
        {"cut short binary", VxLibrary::LineIcons, "lineicons.tbl", std::string("V\0X\0\x05", 5), 1},
        {"empty file", VxLibrary::JoinIcons, "joinicons.tbl", "", 1},
        {"larger than a library may be", VxLibrary::Patterns, "patterns.tbl", std::string(64 * 1024 * 1024 + 1, ' '), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file, c.bytes);
        g_trace.clear();
        Start();
        // A file that exists but cannot be used is a problem, even an empty one, while a missing
        // file is not. Exactly one entry is expected, so the remaining files of the folder must
        // have loaded.
        ASSERT_EQ(VxStartupProblems().size(), 1u);
        EXPECT_EQ(VxStartupProblems()[0].file, kv::Utf8ToUtf16((dir_ / c.file).string()));
        EXPECT_LT(VxStartupProblems()[0].code, 0);
        EXPECT_TRUE(VxLibraryIsBuiltIn(c.library));
        EXPECT_EQ(VxLibrarySheetCount(c.library), c.standInSheets);
        ASSERT_FALSE(g_trace.empty()) << "the load error goes to the trace output";
        // Only the last message is searched, and only for the file name, so the wording around it
        // may change.
        EXPECT_NE(g_trace.back().find(kv::Utf8ToUtf16(c.file)), std::u16string::npos);
        VxTearDown();
        // Puts the intact file back, so that the next case again has a single damaged library.
        fs::copy_file(fs::path(KV_PROGRAM_DIR) / c.file, dir_ / c.file, fs::copy_options::overwrite_existing);
    }
}

TEST_F(StartupTest, ShapesIniLoadsTheNamedDocumentsSkippingEmptyAndUnusableEntries) {
    // Of the six names two are usable: H1 is empty, H3 leads out of the folder, H4 is an empty
    // file and H5 does not exist. An entry that fails must not end the list, as H2 comes after the
    // empty H1. The Count under [other] must not be used.
    Write("shapes.ini",
          "[other]\nCount=9\n[shapes]\nCount=6\nH0=shapes.tbl\nH1=\nH2=more.tbl\nH3=../outside.tbl\n"
          "H4=empty.tbl\nH5=missing.tbl\n");
    Write("more.tbl", "<vx><sheet name=\"star\"><line points=\"0,0,6 1,1,2\"/></sheet></vx>");
    Write("empty.tbl", "");
    // This file really exists and is readable, so its shape can only be absent because the name
    // was refused.
    Write("../outside.tbl", "<vx><sheet name=\"outside\"><line points=\"0,0,6 1,1,2\"/></sheet></vx>");
    Start();
    std::error_code ec;
    // The file lies outside dir_, where TearDown does not reach. It is removed before the checks,
    // once Start has read what it wants.
    fs::remove(dir_.parent_path() / "outside.tbl", ec);
    EXPECT_NE(VxFindLibraryShape(u"triangle"), nullptr);
    EXPECT_NE(VxFindLibraryShape(u"star"), nullptr);
    EXPECT_EQ(VxFindLibraryShape(u"outside"), nullptr) << "names may not lead out of the library folder";
    EXPECT_EQ(VxShapeLibraries().size(), 2u) << "the empty document is discarded";
    VxTearDown();
    EXPECT_TRUE(VxShapeLibraries().empty());
}

// What shapes.ini names, read alone: the rules of its keys and counts.
TEST(ShapesIni, NamesFollowCountAndTheFirstOfEachKey) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> names;
    };
    // The first Count or H key of the section wins even when its value is useless: Count=-3 is not
    // replaced by a later one. A count of 2147483647 has to end with the keys present. Names may
    // have up to 256 characters; the one with 257 is skipped, and reading goes on with H2.
    const Case cases[] = {
        {"count limits the names", u"[shapes]\nCount=2\nH0=a.tbl\nH1=b.tbl\nH2=c.tbl\n", {u"a.tbl", u"b.tbl"}},
        {"keys and section in any case, blanks and CR LF", u"[SHAPES]\r\n count = 2 \r\n h0 = a.tbl \r\nH1=b.tbl\r\n",
         {u"a.tbl", u"b.tbl"}},
        {"first of a repeated key counts", u"[shapes]\nCount=1\nH0=a.tbl\nH0=b.tbl\nCount=0\n", {u"a.tbl"}},
        {"other sections and comments are passed", u"[other]\nCount=1\nH0=x.tbl\n[shapes]\n;H0=y.tbl\nCount=1\nH0=a.tbl\n",
         {u"a.tbl"}},
        {"count beyond the keys present", u"[shapes]\nCount=2147483647\nH0=a.tbl\n", {u"a.tbl"}},
        {"negative or unreadable count", u"[shapes]\nCount=-3\nH0=a.tbl\n[shapes]\nCount=x\n", {}},
        {"empty and too long names name nothing",
         u"[shapes]\nCount=3\nH0=\nH1=" + std::u16string(257, u'n') + u"\nH2=" + std::u16string(256, u'k') + u"\n",
         {std::u16string(256, u'k')}},
        {"no section", u"Count=1\nH0=a.tbl\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(VxShapeLibraryNames(c.text), c.names) << c.name;
}

TEST_F(StartupTest, CursorIdsSelectLibraryOrModuleCursorsOrNone) {
    Start();
    // Library cursors start at 1001, so five of them end at 1005 and 1006 selects nothing. Module
    // cursors run from 101 to 130. Other numbers are not ignored: they clear the selection to 0.
    const struct {
        int id;
        int selected;
    } cases[] = {
        {1001, 1001}, {1005, 1005}, {1006, 0}, {101, 101}, {130, 130}, {131, 0}, {100, 0}, {1000, 0}, {-5, 0},
    };
    int previous = VxCurrentCursorId();
    for (const auto& c : cases) {
        // The setter returns the cursor selected before, so the expected value is carried from
        // case to case. After a refused number it is 0 and not the last valid cursor.
        EXPECT_EQ(VxSetCursorById(c.id), previous) << c.id;
        EXPECT_EQ(VxCurrentCursorId(), c.selected) << c.id;
        previous = c.selected;
    }
}

TEST_F(StartupTest, LibraryDocumentsAreOpenedOnceAndNameTheirSheetKinds) {
    Start();
    const std::u16string file = kv::Utf8ToUtf16((dir_ / "shapes.tbl").string());
    VxDocument* doc = VxLoadLibraryDocument(file);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsDesign());
    // The sheet's name has become its type, the name by which shapes are looked up.
    EXPECT_EQ(doc->GetSheet(0)->Type(), u"triangle");
    std::u16string upper = file;
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // Only the last ten characters, "shapes.tbl", are put in capitals. Where file names are
    // case-sensitive no such file exists, so the document can only come from the cache, and the
    // same pointer shows that it was not opened twice.
    const std::u16string sameName = file.substr(0, file.size() - 10) + upper.substr(upper.size() - 10);
    EXPECT_EQ(VxLoadLibraryDocument(sameName), doc) << "the cache compares names without regard to case";
    EXPECT_EQ(VxLoadLibraryDocument(kv::Utf8ToUtf16((dir_ / "none.tbl").string())), nullptr);
    EXPECT_EQ(VxLoadLibraryDocument(kv::Utf8ToUtf16(dir_.string())), nullptr) << "a folder";
}

TEST_F(StartupTest, ScriptFilesRunIntoTheTableGiven) {
    Start();
    Write("empty.bas", "");
    Write("set.bas", "answer = 6 * 7\n");
    Write("bad.bas", "x = (1 +\n");
    const std::u16string folder = kv::Utf8ToUtf16(dir_.string() + "/");
    VxScriptTable table(10);
    // A missing file and a folder give the same code, while an empty file is a script that does
    // nothing and succeeds.
    EXPECT_EQ(VxRunScriptFile(nullptr, folder + u"missing.bas", &table, nullptr), kErrSubNotFound);
    EXPECT_EQ(VxRunScriptFile(nullptr, folder, &table, nullptr), kErrSubNotFound) << "a folder";
    EXPECT_EQ(VxRunScriptFile(nullptr, folder + u"empty.bas", &table, nullptr), 0);
    EXPECT_EQ(VxRunScriptFile(nullptr, folder + u"set.bas", &table, nullptr), 0);
    ASSERT_NE(table.Find(u"answer"), nullptr);
    EXPECT_EQ(table.Find(u"answer")->Text(), u"42");
    // A script with a syntax error returns a negative code. No table is passed here, so the
    // function must accept null for it.
    EXPECT_LT(VxRunScriptFile(nullptr, folder + u"bad.bas", nullptr, nullptr), 0);
    // From a unit, the name expands against its document's file and may not leave the
    // trusted folders.
    VxDocument doc(false);
    // The document is never saved; its file name only supplies the folder against which the
    // sheet's relative script names are expanded.
    doc.SetFileName(folder + u"doc.tbl");
    VxSheet* sheet = doc.AddSheet(u"s");
    // A table of its own, because the first one already holds "answer" and would hide a script
    // that did not run.
    VxScriptTable own(10);
    EXPECT_EQ(VxRunScriptFile(sheet, u"set.bas", &own, nullptr), 0);
    EXPECT_NE(own.Find(u"answer"), nullptr);
    EXPECT_FALSE(sheet->IsBusy()) << "busy only while the file runs";
    // The path climbs above the root of the file system, so it reaches the same place from any
    // temporary folder. It is refused with the code of a missing file.
    EXPECT_EQ(VxRunScriptFile(sheet, u"../../../../../../etc/hostname", &own, nullptr), kErrSubNotFound);
}

TEST_F(StartupTest, TearDownFreesTheLibrariesAndTheirScriptLists) {
    Start();
    EXPECT_TRUE(VxIsStartedUp());
    VxTearDown();
    EXPECT_FALSE(VxIsStartedUp());
    // Lookups after tear-down answer with null or an empty table, so callers need no separate
    // check that the engine is running.
    for (const LibraryExpectation& e : kLibraries) EXPECT_EQ(VxLibraryDocument(e.library), nullptr);
    EXPECT_TRUE(VxPatternTable().empty());
    EXPECT_EQ(VxPatternByCode(1), nullptr);
    EXPECT_FALSE(HasGlobal(u"patterns"));
    EXPECT_FALSE(HasGlobal(u"fontnames"));
    EXPECT_TRUE(VxDecorationLibrary(kLibraryArrows).empty());
    // Selecting a library cursor returns the former selection, 0, and leaves nothing selected,
    // because the cursor table is gone.
    EXPECT_EQ(VxSetCursorById(1001), 0);
    EXPECT_EQ(VxCurrentCursorId(), 0) << "no library cursors after tear-down";
    VxTearDown();  // a second tear-down does nothing
}

// A host that ends without tearing the engine down (exit from anywhere) ends cleanly: the
// engine's state is taken apart in an order in which nothing refers to what went before.
TEST_F(StartupTest, ExitWithoutTearDownEndsCleanly) {
    // In this style the test program is started again for the child process, which then runs this
    // test from the beginning, SetUp included, and so exits with engine state of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto startAndExit = [this] {
        Start();
        VxDocument* library = VxLoadLibraryDocument(kv::Utf8ToUtf16((dir_ / "arrows.tbl").string()));
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"host", nullptr, nullptr, VxScriptOrigin::kHost);
        // Leaves a library list in a local script variable, so that script values still refer to
        // library objects when the process ends.
        engine.Run(u"keep = patterns\nRETURN fontnames.Count", nullptr, &locals, &result);
        // std::exit destroys static objects but not the locals of this lambda, so the engine's
        // state is taken apart while the table and the script engine still exist. Code 3 tells a
        // failed start from a crash during exit.
        std::exit(library != nullptr && VxIsStartedUp() ? 0 : 3);
    };
    EXPECT_EXIT(startAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(StartupTest, ModifiedPatternLibraryRebuildsItsTable) {
    Start();
    VxDocument* library = VxLibraryDocument(VxLibrary::Patterns);
    // Builds the table before the change, so that the later size can only come from a rebuild.
    ASSERT_EQ(VxPatternTable().size(), 11u);
    library->AddSheet(u"added");
    // Adding a sheet is followed by setting the flag that marks the table as out of date. The next
    // call of VxPatternTable rebuilds it: ten sheets, the new one and the null entry make 12. The
    // new sheet has no 8 x 8 picture line and becomes a tile.
    library->SetModified();
    EXPECT_EQ(VxPatternTable().size(), 12u);
    EXPECT_EQ(VxPatternTable().back().kind, VxPatternInfo::Kind::Tile);
    EXPECT_EQ(VxPatternByCode(2)->kind, VxPatternInfo::Kind::Brush) << "pictures survive the rebuild";
    // The rebuild clears the flag, so later calls use the finished table until the library is
    // changed again.
    EXPECT_FALSE(library->IsModified());
}

}  // namespace
