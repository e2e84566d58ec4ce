// Loading and saving whole documents through files and buffers: the replace-on-save
// guarantee, failed loads that leave the document as it was, and names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document_io.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_binary_fields.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::BuildSampleDocument;
using testing::BytesOfUnits;
using testing::Narrow;
using testing::XmlOf;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

using kv::test::ReadFile;
using kv::test::WriteFile;

std::vector<std::u16string>& Reports() {
    static std::vector<std::u16string> reports;
    return reports;
}
void RecordReport(VxDocument*, std::u16string_view text) { Reports().emplace_back(text); }

class DocumentIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vx_doc_io_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Reports().clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::u16string Path(const char* name) const { return Wide((dir / name).string()); }
    fs::path dir;
};

TEST_F(DocumentIo, SaveAndLoadBothForms) {
    struct Case {
        const char* file;
        bool binary;
    };
    const Case cases[] = {{"a.tbl", false}, {"a.xml", false}, {"noext", false}, {"a.BIN", true}};
    VxDocument original(true);
    BuildSampleDocument(original);
    const std::u16string xml = XmlOf(original);
    for (const Case& c : cases) {
        original.SetModified();
        bool saved = VxSaveDocumentFile(original, Path(c.file));
        const std::string bytes = ReadFile(dir / c.file);
        if (c.binary && !saved) {
            // A binary save that could not reproduce every unit is refused, not written.
            EXPECT_TRUE(original.IsModified()) << c.file;
            EXPECT_FALSE(fs::exists(dir / c.file)) << c.file;
            continue;
        }
        ASSERT_TRUE(saved) << c.file;
        EXPECT_FALSE(original.IsModified()) << c.file;
        EXPECT_EQ(original.FileName(), Path(c.file));
        EXPECT_EQ(bytes.compare(0, 4, std::string("v\0x\0", 4)) == 0, c.binary) << c.file;
        if (!c.binary) {
          EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx ", 0), 0u) << c.file;
        }

        VxDocument loaded(true);
        ASSERT_EQ(VxLoadDocumentFile(loaded, Path(c.file), true), 0) << c.file;
        EXPECT_EQ(XmlOf(loaded), xml) << c.file;
        EXPECT_FALSE(loaded.IsModified()) << c.file;
    }
    EXPECT_TRUE(Reports().empty());
}

// A unit of a class the binary form does not know: it writes itself as a shape.
class Widget : public VxShape {
public:
    using VxShape::VxShape;
    const char16_t* ClassName() const override { return u"widget"; }
};

// A unit that writes one stored value twice, which reads back as one: read back, it
// writes other bytes.
class Repeated : public VxShape {
public:
    using VxShape::VxShape;
    void WriteBinaryAttributes(VxStringBuffer& buffer) const override {
        VxShape::WriteBinaryAttributes(buffer);
        for (int i = 0; i < 2; ++i) {
            buffer.AppendWord(unit_fields::kTagProperty);
            for (std::u16string_view text : {u"level", u"1"}) {
                buffer.AppendInt(static_cast<int32_t>(text.size()));
                buffer.Append(text);
            }
        }
    }
};

// A binary save whose bytes would not read back as the document is refused and writes
// nothing: a unit that comes back as another class, one that writes what it does not read
// back the same, one inside an element; the document with the unit alone saves.
TEST_F(DocumentIo, BinarySaveThatWouldNotReadBackIsRefused) {
    struct Case {
        const char* name;
        std::function<VxUnit*(VxDocument&)> make;
    };
    const Case cases[] = {
        {"a class the form does not know", [](VxDocument& d) { return new Widget(&d); }},
        {"a value written twice", [](VxDocument& d) { return new Repeated(&d); }},
        {"inside an element",
         [](VxDocument& d) {
             auto* element = new VxElement(&d);
             element->AppendUnit(new Widget(&d));
             return element;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxDocument doc(true);
        VxSheet* sheet = doc.AddSheet(nullptr);
        ASSERT_NE(VxCreateUnit(doc, sheet, u"rect", 0, 0, 10, 10), nullptr);
        const fs::path file = dir / "refused.bin";
        ASSERT_TRUE(VxSaveDocumentFile(doc, Path("refused.bin")));
        const std::string before = ReadFile(file);
        VxUnit* odd = c.make(doc);
        odd->StoreName(u"odd");
        ASSERT_TRUE(sheet->AppendUnit(odd));
        doc.SetModified();
        EXPECT_FALSE(VxSaveDocumentFile(doc, Path("refused.bin")));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadFile(file), before) << "the file holds what it held";
        EXPECT_TRUE(VxSaveDocumentFile(doc, Path("refused.tbl"))) << "the XML form holds it";
        sheet->DeleteUnit(odd);
        EXPECT_TRUE(VxSaveDocumentFile(doc, Path("refused.bin")));
    }
}

// A file's text is made and written a sheet at a time: its bytes are those of the
// document's whole text in UTF-8, for documents without sheets, of one sheet and of many,
// with texts and captions beyond ASCII (a pair of surrogates and a lone one too).
TEST_F(DocumentIo, SavedBytesAreTheWholeTextInUtf8) {
    VxDocument empty(true);
    VxDocument sample(true);
    BuildSampleDocument(sample);
    VxDocument wide(true);
    for (int i = 0; i < 3; ++i) {
        VxSheet* sheet = wide.AddSheet(nullptr);
        ASSERT_NE(sheet, nullptr);
        auto* text = static_cast<VxText*>(VxCreateUnit(wide, sheet, u"text", 10, 10, 40, 20));
        ASSERT_NE(text, nullptr);
        text->SetText(u"\u4E2D\u6587 \U0001F600 " + std::u16string(1, char16_t(0xD83D)) + std::u16string(i, u'x'));
    }
    wide.SetCaption(u"\u753B\u9762");
    for (VxDocument* doc : {&empty, &sample, &wide}) {
        const std::string whole = kv::Utf16ToUtf8(VxDocumentXmlText(*doc, u"utf-8"));
        std::string bytes;
        ASSERT_TRUE(VxWriteDocumentXmlUtf8(*doc, [&bytes](std::string_view piece) {
            bytes += piece;
            return true;
        }));
        EXPECT_EQ(bytes, whole) << doc->GetSheetCount();
        ASSERT_TRUE(VxSaveDocumentFile(*doc, Path("whole.tbl")));
        EXPECT_EQ(ReadFile(dir / "whole.tbl"), whole) << doc->GetSheetCount();
    }
    // A write that fails stops the text there.
    int calls = 0;
    EXPECT_FALSE(VxWriteDocumentXmlUtf8(sample, [&calls](std::string_view) { return ++calls > 1; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentIo, FailedSaveKeepsTheOldFile) {
    VxDocument doc(true);
    BuildSampleDocument(doc);
    WriteFile(dir / "keep.tbl", "old project");
    fs::create_directories(dir / "folder.tbl");
    struct Case {
        const char* name;
        std::u16string path;
    };
    const Case cases[] = {
        {"target is a folder", Path("folder.tbl")},
        {"missing folder", Path("missing/x.tbl")},
        {"no name at all", u""},
        {"a network name", u"http://127.0.0.1/x.tbl"},
    };
    for (const Case& c : cases) {
        doc.SetModified();
        EXPECT_FALSE(VxSaveDocumentFile(doc, c.path)) << c.name;
        EXPECT_TRUE(doc.IsModified()) << c.name << ": a failed save leaves the document modified";
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.tbl"));
    EXPECT_EQ(ReadFile(dir / "keep.tbl"), "old project");
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    fs::permissions(dir / "keep.tbl", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(VxSaveDocumentFile(doc, Path("keep.tbl")));
    EXPECT_NE(ReadFile(dir / "keep.tbl"), "old project");
    EXPECT_EQ(fs::status(dir / "keep.tbl").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "the saved file keeps the old one's permissions";
}

TEST_F(DocumentIo, FailedLoadLeavesTheDocumentAsItWas) {
    WriteFile(dir / "bad.tbl", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"9999\"><sheet/></vx>");
    WriteFile(dir / "half.tbl", "<?xml version=\"1.0\"?><vx><sheet name=\"x\"/><bogus/></vx>");
    WriteFile(dir / "cut.tbl", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"x\"/>\r\n<sheet name=\"y\">");
    fs::create_directories(dir / "dir.tbl");
    // Bytes that are no document: they are refused, not read as an empty one.
    std::mt19937 random(23);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    ASSERT_NE(noise.find('<'), std::string::npos);
    WriteFile(dir / "noise.tbl", noise);
    WriteFile(dir / "text.tbl", "Notes for the line: <b>check</b> the pump.\n");
    WriteFile(dir / "notes.tbl", "notes <vx version=\"723\"><sheet name=\"main\"/></vx>");
    WriteFile(dir / "empty.tbl", "");
    ::mkfifo((dir / "pipe.tbl").c_str(), 0600);
    {
        // A file of 1.5 GB that takes no room on disk.
        std::ofstream huge(dir / "huge.tbl");
        huge.close();
        fs::resize_file(dir / "huge.tbl", uintmax_t(1536) << 20);
    }
    struct Case {
        const char* name;
        std::u16string path;
        int rc;
    };
    const Case cases[] = {
        {"wrong version", Path("bad.tbl"), kErrWrongFileVersion},
        {"error after a sheet", Path("half.tbl"), kErrUnknownNode},
        {"text cut off before the root closes", Path("cut.tbl"), kErrReadFileFail},
        {"folder", Path("dir.tbl"), kErrCannotOpenFile},
        {"missing file", Path("none.tbl"), kErrCannotOpenFile},
        {"random bytes", Path("noise.tbl"), kErrReadFileFail},
        {"plain text", Path("text.tbl"), kErrReadFileFail},
        {"text before the root", Path("notes.tbl"), kErrReadFileFail},
        {"0-byte file", Path("empty.tbl"), kErrReadFileFail},
        {"FIFO", Path("pipe.tbl"), kErrCannotOpenFile},
        {"device", u"/dev/zero", kErrCannotOpenFile},
        {"1.5 GB sparse file", Path("huge.tbl"), kErrCannotOpenFile},
    };
    VxDocument doc(true);
    BuildSampleDocument(doc);
    doc.SetFileName(u"mine.tbl");
    doc.SetErrorHandler(&RecordReport);
    const std::u16string before = XmlOf(doc);
    for (const Case& c : cases) {
        Reports().clear();
        EXPECT_EQ(VxLoadDocumentFile(doc, c.path, true), c.rc) << c.name;
        EXPECT_EQ(XmlOf(doc), before) << c.name;
        EXPECT_EQ(doc.FileName(), u"mine.tbl") << c.name;
        ASSERT_EQ(Reports().size(), 1u) << c.name;
        EXPECT_EQ(Reports()[0], std::u16string(ErrorText(c.rc)) + u"\r\n" + c.path) << c.name;
    }
    Reports().clear();
    EXPECT_NE(VxLoadDocumentFile(doc, Path("bad.tbl"), false), 0);
    EXPECT_TRUE(Reports().empty()) << "no report unless asked";
    EXPECT_EQ(VxLoadDocumentBuffer(doc, "<?xml version=\"1.0\"?><vx version=\"1\"/>"), kErrWrongFileVersion);
    EXPECT_EQ(Reports().size(), 1u) << "buffer loads always report";
    EXPECT_EQ(XmlOf(doc), before);
}

// What may stand before the root and still be a document; files reached through a link
// or named with a newline load too.
TEST_F(DocumentIo, LoadsWhatIsADocument) {
    VxDocument sample(true);
    BuildSampleDocument(sample);
    const std::u16string xml = XmlOf(sample);
    ASSERT_TRUE(VxSaveDocumentFile(sample, Path("plain.tbl")));
    const std::string utf8 = ReadFile(dir / "plain.tbl");
    std::string utf16 = BytesOfUnits(u"\uFEFF \r\n" + VxSaveDocumentBuffer(sample));
    WriteFile(dir / "utf16.tbl", utf16);
    WriteFile(dir / "mark.tbl", "\xEF\xBB\xBF\r\n" + utf8);
    WriteFile(dir / "two\nlines.tbl", utf8);
    fs::create_symlink(dir / "mark.tbl", dir / "link.tbl");
    for (const char* file : {"utf16.tbl", "mark.tbl", "two\nlines.tbl", "link.tbl"}) {
        VxDocument doc(true);
        doc.SetErrorHandler(&RecordReport);
        EXPECT_EQ(VxLoadDocumentFile(doc, Path(file), true), 0) << file;
        EXPECT_EQ(XmlOf(doc), xml) << file;
    }
    EXPECT_TRUE(Reports().empty());
    VxDocument doc(true);
    EXPECT_EQ(VxLoadDocumentBuffer(doc, std::string(kVxMaxDocumentBytes + 1, ' ')), kErrReadFileFail);
}

// Saving a document reached through a link saves the file the link names; the link stays.
TEST_F(DocumentIo, SaveThroughALinkKeepsTheLink) {
    VxDocument doc(true);
    BuildSampleDocument(doc);
    fs::create_directories(dir / "projects");
    WriteFile(dir / "projects/real.tbl", "old project");
    fs::create_symlink(dir / "projects/real.tbl", dir / "shortcut.tbl");
    ASSERT_TRUE(VxSaveDocumentFile(doc, Path("shortcut.tbl")));
    EXPECT_TRUE(fs::is_symlink(dir / "shortcut.tbl"));
    VxDocument loaded(true);
    ASSERT_EQ(VxLoadDocumentFile(loaded, Wide((dir / "projects/real.tbl").string()), true), 0);
    EXPECT_EQ(XmlOf(loaded), XmlOf(doc));
}

// The trial read that checks the bytes before the document is emptied reports nothing: a
// script that does not parse is reported once, by the real read.
TEST_F(DocumentIo, TrialReadReportsNothing) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"main\">"
        "<rect name=\"box\"><programe><!--\r\nfunction broken(\r\n-->\r\n</programe></rect></sheet></vx>";
    WriteFile(dir / "script.tbl", xml);
    // What a document without a control of its own reports goes to the trace output.
    SetTraceHandler([](std::u16string_view text) { Reports().emplace_back(text); });
    VxDocument doc(true);
    doc.SetErrorHandler(&RecordReport);
    EXPECT_EQ(VxLoadDocumentFile(doc, Path("script.tbl"), true), 0);
    EXPECT_EQ(Reports().size(), 1u);
    Reports().clear();
    EXPECT_EQ(VxLoadDocumentBuffer(doc, xml), 0);
    EXPECT_EQ(Reports().size(), 1u);
    SetTraceHandler(nullptr);
}

TEST_F(DocumentIo, NamesAndBuffers) {
    VxDocument sample(true);
    BuildSampleDocument(sample);
    ASSERT_TRUE(VxSaveDocumentFile(sample, Path("s.tbl")));
    const std::u16string xml = XmlOf(sample);

    for (const std::u16string& name : {u"file://" + Path("s.tbl"), u"FILE://" + Path("s.tbl")}) {
        VxDocument doc(true);
        EXPECT_EQ(VxLoadDocumentFile(doc, name, false), 0);
        EXPECT_EQ(doc.FileName(), Path("s.tbl"));
        EXPECT_EQ(XmlOf(doc), xml);
    }

    VxDocument buffered(true);
    buffered.AddSheet(u"old");
    ASSERT_EQ(VxLoadDocumentBuffer(buffered, BytesOfUnits(VxSaveDocumentBuffer(sample))), 0);
    EXPECT_EQ(XmlOf(buffered), xml) << "the buffer text restores the same document";
    EXPECT_FALSE(buffered.IsModified());

    VxDocument empty(true);
    BuildSampleDocument(empty);
    ASSERT_EQ(VxLoadDocumentFile(empty, u"", false), 0);
    EXPECT_EQ(empty.GetSheetCount(), 1);
    EXPECT_FALSE(empty.IsModified());
    EXPECT_FALSE(empty.FileFields().paperVisible);
    EXPECT_EQ(empty.FileFields().backColor, 0xFFFFFF);
}

// What a load tells the host, in order: a notification's pointer stands for the index of
// the sheet it names (-1 when it names none), so the records of two documents compare.
struct HostNote {
    int32_t code, intArg;
    intptr_t pointer;
    bool operator==(const HostNote&) const = default;
};
std::vector<std::pair<VxDocument*, std::vector<HostNote>>>& HostNotes() {
    static std::vector<std::pair<VxDocument*, std::vector<HostNote>>> notes;
    return notes;
}
int32_t RecordHostNote(VxDocument* doc, int32_t code, int32_t intArg, void* ptrArg) {
    intptr_t pointer = reinterpret_cast<intptr_t>(ptrArg);
    for (int i = 0; i < doc->GetSheetCount(); ++i)
        if (doc->GetSheet(i) == ptrArg) pointer = -100 - i;
    for (auto& [d, notes] : HostNotes())
        if (d == doc) notes.push_back({code, intArg, pointer});
    return 0;
}

// A load replaces the document's content and tells its host what reading the bytes into
// the emptied document tells it, in the same order: the new sheets as they come, the
// modified state, the active sheet; the undo history is empty, and edits of the loaded
// units undo as in any document.
TEST_F(DocumentIo, LoadTellsTheHostWhatAPlainReadTells) {
    VxDocument sample(true);
    BuildSampleDocument(sample);
    ASSERT_TRUE(VxSaveDocumentFile(sample, Path("s.tbl")));
    const std::string bytes = ReadFile(dir / "s.tbl");
    const std::u16string xml = XmlOf(sample);

    VxDocument plain(true);
    VxDocument doc(true);
    for (VxDocument* d : {&plain, &doc}) {
        BuildSampleDocument(*d);
        d->ActiveSheet()->UnitAt(0)->MoveBy(5, 5);
        ASSERT_TRUE(d->CanUndo());
        d->SetHostCallback(&RecordHostNote);
        HostNotes().push_back({d, {}});
    }
    plain.Reset();
    plain.SetFileName(Path("s.tbl"));
    ASSERT_EQ(VxReadDocumentBytes(plain, bytes), 0);
    ASSERT_EQ(VxLoadDocumentFile(doc, Path("s.tbl"), false), 0);
    const std::vector<HostNote>& expected = HostNotes()[0].second;
    const std::vector<HostNote>& got = HostNotes()[1].second;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const HostNote& n) { return n.code == kNotifyAddSheet; }),
              doc.GetSheetCount());
    EXPECT_EQ(XmlOf(doc), xml);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.ActiveSheet(), doc.GetSheet(sample.IndexOfSheet(sample.ActiveSheet())));

    VxUnit* unit = doc.ActiveSheet()->UnitAt(0);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->Document(), &doc);
    unit->MoveBy(3, 4);
    ASSERT_TRUE(doc.CanUndo());
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(XmlOf(doc), xml);
    EXPECT_TRUE(doc.CanRedo());
    HostNotes().clear();
}

// What a load does that a host or a script sees, in one log: notifications (a sheet by
// its index in the document), reported errors and calls the document's scripts make.
std::vector<std::string>& LoadLog() {
    static std::vector<std::string> log;
    return log;
}
int32_t LogHostNote(VxDocument* doc, int32_t code, int32_t intArg, void* ptrArg) {
    std::string where = ptrArg == nullptr ? "none" : "other";
    for (int i = 0; i < doc->GetSheetCount(); ++i)
        if (doc->GetSheet(i) == ptrArg) where = "sheet " + std::to_string(i);
    LoadLog().push_back("note " + std::to_string(code) + " " + std::to_string(intArg) + " " + where + " of " +
                        std::to_string(doc->GetSheetCount()));
    return 0;
}
void LogError(VxDocument*, std::u16string_view text) { LoadLog().push_back("error " + Narrow(text)); }
int32_t LogCall(int32_t n) {
    LoadLog().push_back("call " + std::to_string(n));
    return 0;
}

// Every unit below the element (labels and line icons too) names the document.
bool AllUnitsIn(const VxUnit& unit, const VxDocument* doc) {
    if (unit.Document() != doc) return false;
    int position = 0;
    while (const VxUnit* child = unit.NextChild(position))
        if (!AllUnitsIn(*child, doc)) return false;
    if (unit.ClassId() == kClassElement) {
        const auto& element = static_cast<const VxElement&>(unit);
        for (int i = 0; i < element.GetGroupCount(); ++i)
            if (element.GroupAt(i)->Document() != doc) return false;
    }
    return true;
}

// A loaded document takes what a stand-in read and hears what its own read would have
// told it: the same notifications, error reports and script calls in the same order as
// reading the bytes into the emptied document, the same content, owned by it; its undo
// history starts empty and works on the new units, and a load that fails keeps the
// history it had. Cases cover the stand-in's content as it is handed over and reads that
// run scripts, which the document does itself.
TEST_F(DocumentIo, LoadedContentActsAsTheDocumentsOwnRead) {
    RegisterScriptBuiltins();
    VxAddScriptFunction(u"LogCall", u"1", u'1', reinterpret_cast<void*>(&LogCall));
    VxDocument sample(true);
    BuildSampleDocument(sample);
    const std::string scripts =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx caption=\"c\" scrollbars=\"1\" activesheetindex=\"1\">"
        "<sheet name=\"a\"><element name=\"d\"><programe><!--\r\npublic function onload()\r\nLogCall(1)\r\n"
        "end function\r\n-->\r\n</programe></element><rect name=\"broken\"><programe><!--\r\nfunction\r\n-->\r\n</programe></rect></sheet>"
        "<sheet name=\"b\"><element name=\"e\"><programe><!--\r\npublic function onload()\r\nLogCall(2)\r\n"
        "end function\r\n-->\r\n</programe><rect name=\"r\"/></element></sheet></vx>";
    const std::string setter =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"main\">"
        "<rect name=\"box\" Value=\"7\"><programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
        "public function GetValue()\r\nRETURN 0\r\nend function\r\n"
        "public function SetValue(v)\r\nLogCall(v)\r\nend function\r\n-->\r\n</programe></rect></sheet>"
        "<sheet name=\"second\"/></vx>";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"sample document", "\xFF\xFE" + BytesOfUnits(VxSaveDocumentBuffer(sample))},
        {"sample in the binary form", BytesOfUnits(VxDocumentBinaryText(sample))},
        {"load events and a broken script", scripts},
        {"a stored value with a setter", setter},
    };
    for (const Case& c : cases) {
        VxDocument plain(true);
        VxDocument doc(true);
        for (VxDocument* d : {&plain, &doc}) {
            BuildSampleDocument(*d);
            d->ActiveSheet()->UnitAt(0)->MoveBy(5, 5);
            d->SetHostCallback(&LogHostNote);
            d->SetErrorHandler(&LogError);
        }
        LoadLog().clear();
        plain.Reset();
        plain.FileFields() = VxDocumentFileFields{};
        plain.SetFileName(u"");
        ASSERT_EQ(VxReadDocumentBytes(plain, c.bytes), 0) << c.name;
        const std::vector<std::string> expected = LoadLog();
        LoadLog().clear();
        ASSERT_EQ(VxLoadDocumentBuffer(doc, c.bytes), 0) << c.name;
        EXPECT_EQ(LoadLog(), expected) << c.name;
        EXPECT_EQ(XmlOf(doc), XmlOf(plain)) << c.name;
        EXPECT_EQ(doc.Caption(), plain.Caption()) << c.name;
        EXPECT_EQ(doc.ScrollBars(), plain.ScrollBars()) << c.name;
        EXPECT_EQ(doc.IndexOfSheet(doc.ActiveSheet()), plain.IndexOfSheet(plain.ActiveSheet())) << c.name;
        for (int i = 0; i < doc.GetSheetCount(); ++i) EXPECT_TRUE(AllUnitsIn(*doc.GetSheet(i), &doc)) << c.name;
        EXPECT_FALSE(doc.CanUndo()) << c.name;

        VxUnit* unit = doc.ActiveSheet()->UnitAt(0);
        ASSERT_NE(unit, nullptr) << c.name;
        const std::u16string loaded = XmlOf(doc);
        unit->MoveBy(3, 4);
        ASSERT_TRUE(doc.CanUndo()) << c.name;
        EXPECT_EQ(doc.Undo(), 0) << c.name;
        EXPECT_EQ(XmlOf(doc), loaded) << c.name;

        // A load that fails leaves the history as it was.
        unit->MoveBy(3, 4);
        const std::u16string moved = XmlOf(doc);
        LoadLog().clear();
        EXPECT_EQ(VxLoadDocumentBuffer(doc, c.bytes.substr(0, c.bytes.size() / 2)), kErrReadFileFail) << c.name;
        EXPECT_EQ(LoadLog(), std::vector<std::string>{"error " + Narrow(ErrorText(kErrReadFileFail))}) << c.name;
        EXPECT_EQ(XmlOf(doc), moved) << c.name;
        ASSERT_TRUE(doc.CanUndo()) << c.name;
        EXPECT_EQ(doc.Undo(), 0) << c.name;
        EXPECT_EQ(XmlOf(doc), loaded) << c.name;
    }
    VxScriptGlobals().Remove(u"LogCall");
}

// A read that fails after whole sheets were read drops them without a trace in the
// document it was to fill: their scripts stay blocked as they go (an element's destroy
// event does not run), the host hears nothing but the error, and the document keeps its
// content and history. A read done again for a held-back script drops the stand-in's
// sheets the same way.
TEST_F(DocumentIo, SheetsOfAFailedReadGoWithoutATrace) {
    RegisterScriptBuiltins();
    VxAddScriptFunction(u"LogCall", u"1", u'1', reinterpret_cast<void*>(&LogCall));
    const std::string sheet =
        "<sheet name=\"a\"><element name=\"d\"><programe><!--\r\npublic function ondestroy()\r\nLogCall(9)\r\n"
        "end function\r\n-->\r\n</programe><rect name=\"r\"/></element></sheet>";
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx>";
    VxDocument source(true);
    ASSERT_EQ(VxReadDocumentBytes(source, head + sheet + "<sheet name=\"b\"><rect name=\"s\"/></sheet></vx>"), 0);
    const std::string binary = BytesOfUnits(VxDocumentBinaryText(source));
    struct Case {
        const char* name;
        std::string bytes;
        int rc;
    };
    const Case cases[] = {
        {"XML, an unknown node after a sheet", head + sheet + "<bogus/></vx>", kErrUnknownNode},
        {"XML, cut in the second sheet", head + sheet + "<sheet name=\"b\"><rect", kErrReadFileFail},
        {"binary, cut in the second sheet", binary.substr(0, binary.size() - 8), kErrReadFileFail},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        BuildSampleDocument(doc);
        doc.ActiveSheet()->UnitAt(0)->MoveBy(5, 5);
        doc.SetHostCallback(&LogHostNote);
        doc.SetErrorHandler(&LogError);
        const std::u16string before = XmlOf(doc);
        const size_t units = VxUnitCount();
        LoadLog().clear();
        EXPECT_EQ(VxLoadDocumentBuffer(doc, c.bytes), c.rc) << c.name;
        EXPECT_EQ(LoadLog(), std::vector<std::string>{"error " + Narrow(ErrorText(c.rc))}) << c.name;
        EXPECT_EQ(VxUnitCount(), units) << c.name;
        EXPECT_EQ(XmlOf(doc), before) << c.name;
        EXPECT_TRUE(doc.CanUndo()) << c.name;
    }

    // A stored value with a setter is held back by the trial read, which is dropped; the
    // document's own read then runs the setter once.
    const std::string setter = head + sheet +
                               "<sheet name=\"b\"><rect name=\"box\" Value=\"7\"><programe><!--\r\nproperty Value read "
                               "GetValue write SetValue\r\npublic function GetValue()\r\nRETURN 0\r\nend function\r\n"
                               "public function SetValue(v)\r\nLogCall(v)\r\nend function\r\n-->\r\n</programe></rect>"
                               "</sheet></vx>";
    {
        VxDocument doc(true);
        LoadLog().clear();
        ASSERT_EQ(VxLoadDocumentBuffer(doc, setter), 0);
        EXPECT_EQ(LoadLog(), std::vector<std::string>{"call 7"});
        EXPECT_EQ(doc.GetSheetCount(), 2);
        for (int i = 0; i < doc.GetSheetCount(); ++i) EXPECT_TRUE(AllUnitsIn(*doc.GetSheet(i), &doc));
    }
    source.Reset();
    VxScriptGlobals().Remove(u"LogCall");
}

// The binary form's units are read where the bytes lie when they start on a unit's
// boundary and from a copy when they do not; a read that runs scripts reads them twice (the
// stand-in, then the document itself), so the bytes of a file must last until the second
// read is done. Every road gives what reading the bytes into the emptied document gives.
TEST_F(DocumentIo, BinaryUnitsReadInPlaceOrCopiedFromAnyRoad) {
    RegisterScriptBuiltins();
    VxAddScriptFunction(u"LogCall", u"1", u'1', reinterpret_cast<void*>(&LogCall));
    const std::string scripted =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"a\"><element name=\"d\"><programe><!--\r\n"
        "public function onload()\r\nLogCall(1)\r\nend function\r\n-->\r\n</programe></element>"
        "<rect name=\"box\" Value=\"7\"><programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
        "public function GetValue()\r\nRETURN 0\r\nend function\r\n"
        "public function SetValue(v)\r\nLogCall(v)\r\nend function\r\n-->\r\n</programe></rect>"
        "<text name=\"t\" text=\"caption\"/></sheet></vx>";
    VxDocument sample(true);
    BuildSampleDocument(sample);
    VxDocument source(true);
    ASSERT_EQ(VxReadDocumentBytes(source, scripted), 0);
    for (const std::string& bytes : {BytesOfUnits(VxDocumentBinaryText(sample)), BytesOfUnits(VxDocumentBinaryText(source))}) {
        VxDocument plain(true);
        plain.SetErrorHandler(&LogError);
        LoadLog().clear();
        ASSERT_EQ(VxReadDocumentBytes(plain, bytes), 0);
        const std::vector<std::string> expected = LoadLog();
        const std::u16string xml = XmlOf(plain);
        WriteFile(dir / "doc.bin", bytes);
        // One byte in front puts the units off their boundary.
        const std::string shifted = " " + bytes;
        for (int road = 0; road < 3; ++road) {
            VxDocument doc(true);
            doc.SetErrorHandler(&LogError);
            LoadLog().clear();
            const int rc = road == 0   ? VxLoadDocumentFile(doc, Path("doc.bin"), false)
                           : road == 1 ? VxLoadDocumentBuffer(doc, bytes)
                                       : VxLoadDocumentBuffer(doc, std::string_view(shifted).substr(1));
            ASSERT_EQ(rc, 0) << "road " << road;
            EXPECT_EQ(LoadLog(), expected) << "road " << road;
            EXPECT_EQ(XmlOf(doc), xml) << "road " << road;
        }
    }
    VxScriptGlobals().Remove(u"LogCall");
}

// The after-load step runs an element's load event at any depth, children before their
// element, on both forms and for an element that joined a sheet after the sheet was made;
// sheets that hold no element at all are passed over.
TEST_F(DocumentIo, LoadEventsReachElementsAtAnyDepth) {
    RegisterScriptBuiltins();
    VxAddScriptFunction(u"LogCall", u"1", u'1', reinterpret_cast<void*>(&LogCall));
    auto onload = [](int n) {
        return "<programe><!--\r\npublic function onload()\r\nLogCall(" + std::to_string(n) +
               ")\r\nend function\r\n-->\r\n</programe>";
    };
    const std::string nested = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"plain\"><rect name=\"r\"/>"
                               "</sheet><sheet name=\"a\"><rect name=\"r\"/><element name=\"g\"><element name=\"h\">" +
                               onload(1) + "<rect name=\"r\"/></element>" + onload(2) + "</element><element name=\"k\">" +
                               onload(3) + "</element></sheet></vx>";
    VxDocument source(true);
    ASSERT_EQ(VxReadDocumentBytes(source, nested), 0);
    const std::vector<std::string> order = {"call 1", "call 2", "call 3"};
    for (const std::string& bytes : {nested, BytesOfUnits(VxDocumentBinaryText(source))}) {
        VxDocument doc(true);
        doc.SetErrorHandler(&LogError);
        LoadLog().clear();
        ASSERT_EQ(VxLoadDocumentBuffer(doc, bytes), 0);
        EXPECT_EQ(LoadLog(), order) << (bytes == nested ? "xml" : "binary");
    }

    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    ASSERT_NE(sheet, nullptr);
    auto* element = new VxElement(&doc);
    ASSERT_EQ(element->SetProgram(u"public function onload()\r\nLogCall(4)\r\nend function\r\n"), 0);
    ASSERT_TRUE(sheet->AppendUnit(element));
    LoadLog().clear();
    sheet->RunOnLoad();
    EXPECT_EQ(LoadLog(), std::vector<std::string>{"call 4"});
    VxScriptGlobals().Remove(u"LogCall");
}

// A load reads each sheet as soon as the parse has it; which error a bad file gives is still
// that of a read of the whole tree, whose parse comes first: an error of the text behind a
// sheet that failed to read, then the first error of the root's attributes or children.
TEST_F(DocumentIo, ErrorsOfTheTextComeBeforeErrorsOfItsSheets) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    std::string deep;
    for (int i = 0; i < 1001; ++i) deep += "<g>";
    struct Case {
        const char* name;
        std::string bytes;
        int rc;
    };
    const Case cases[] = {
        {"unknown node, then cut off", head + "<vx><sheet name=\"a\"/><bogus/><sheet name=\"b\">", kErrReadFileFail},
        {"unknown node, then nested too deep", head + "<vx><bogus/><sheet name=\"b\">" + deep, kErrTooManyEmbed},
        {"unknown node in a sheet, then cut off", head + "<vx><sheet name=\"a\"><bogus/></sheet><sheet>",
         kErrReadFileFail},
        {"wrong version, then nested too deep", head + "<vx version=\"9999\"><sheet/><sheet>" + deep,
         kErrTooManyEmbed},
        {"no declaration: unknown node, then cut off", "<vx><bogus/><sheet name=\"b\">", kErrReadFileFail},
        {"unknown node before a good sheet", head + "<vx><bogus/><sheet name=\"b\"/></vx>", kErrUnknownNode},
        {"the first of two bad nodes", head + "<vx><sheet name=\"a\"><bogus/></sheet><bogus/></vx>", kErrUnknownNode},
        {"wrong version behind a sheet",
         head + "<vx version=\"723\"><sheet name=\"a\" a=/>\"v\" version=\"1\"><sheet name=\"b\"/></vx>",
         kErrWrongFileVersion},
        {"wrong version behind the last sheet",
         head + "<vx version=\"723\"><sheet name=\"a\"/><sheet name=\"b\" a=/>\"v\" version=\"1\"></vx>",
         kErrWrongFileVersion},
    };
    VxDocument doc(true);
    BuildSampleDocument(doc);
    doc.SetErrorHandler(&RecordReport);
    doc.ActiveSheet()->UnitAt(0)->MoveBy(5, 5);
    const std::u16string before = XmlOf(doc);
    for (const Case& c : cases) {
        VxDocument whole(true);
        EXPECT_EQ(VxReadDocumentBytes(whole, c.bytes), c.rc) << c.name << ": a read of the whole tree";
        Reports().clear();
        EXPECT_EQ(VxLoadDocumentBuffer(doc, c.bytes), c.rc) << c.name;
        EXPECT_EQ(Reports(), std::vector<std::u16string>{std::u16string(ErrorText(c.rc))}) << c.name;
        EXPECT_EQ(XmlOf(doc), before) << c.name;
        EXPECT_TRUE(doc.CanUndo()) << c.name;
    }
}

TEST_F(DocumentIo, OlderVersionLoadsModified) {
    WriteFile(dir / "old.tbl", "<?xml version=\"1.0\"?>\r\n<vx version=\"700\"><sheet name=\"a\"/></vx>\r\n");
    VxDocument doc(true);
    ASSERT_EQ(VxLoadDocumentFile(doc, Path("old.tbl"), false), 0);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(VxSaveDocumentFile(doc, Path("old.tbl")));
    EXPECT_NE(ReadFile(dir / "old.tbl").find("version=\"723\""), std::string::npos) << "saving writes the current version";
}

}  // namespace
}  // namespace vx
