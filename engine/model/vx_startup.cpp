// Engine start-up and tear-down, the resource libraries and the lookups other parts of the
// engine make in them.
#include "engine/model/vx_startup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/file_io.h"
#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_download.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_library_instance.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_shape.h"
#include "platform/font_faces.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {

namespace {

// Longest file a library or script may be: a document's limit; larger ones are not read
// (a library is reported and replaced, a script file counts as not found).
constexpr std::size_t kMaxResourceFile = kVxMaxDocumentBytes;

struct Library {
    std::unique_ptr<VxDocument> document;
    bool builtIn = false;
    // The XML text the tables are made from: the file or form as read, later the
    // document's own text once it was modified.
    std::u16string text;
};

struct GlobalList {
    const char16_t* name;
    std::unique_ptr<VxScriptList, VxScriptListRelease> list;
};

struct EngineState {
    bool started = false;
    std::u16string folder;
    std::array<Library, kVxLibraryKinds> libraries;
    std::vector<VxPatternInfo> patterns;
    std::vector<VxCursorImage> cursors;
    int currentCursor = 0;
    std::vector<std::unique_ptr<VxDocument>> shapeLibraries;
    std::vector<std::pair<std::u16string, std::unique_ptr<VxDocument>>> libraryCache;
    std::vector<GlobalList> globalLists;
    std::vector<std::u16string> constants;  // the names consts.bas declared
    std::vector<VxStartupProblem> problems;
};

// Never destroyed: a host may end without tearing the engine down, and the state's
// documents then outlive the engine's other tables (destroyed at exit before it, being
// made after it), which destroying a document still reaches. VxTearDown frees it all.
EngineState& State() {
    static EngineState* state = new EngineState;
    return *state;
}

Library& LibraryOf(VxLibrary library) { return State().libraries[static_cast<std::size_t>(library)]; }

std::string NativePath(std::u16string_view path) { return kv::Utf16ToUtf8(path); }

// A plain file: folders, devices and pipes count as missing, so nothing blocks or fails
// half-way reading them.
bool IsPlainFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadPlainFile(const std::string& path, std::string& out) { return kv::ReadWholeFile(path, out, kMaxResourceFile); }

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Text of a file as the document reader takes it: UTF-16 when the second byte is 0, UTF-8
// when its declaration says so (or it starts with the UTF-8 mark), else the GBK code page.
std::u16string TextOfBytes(const std::string& bytes, bool declarationDecides) {
    if (bytes.size() >= 2 && bytes[1] == '\0') {
        std::u16string text(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
        return text;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return kv::Utf8ToUtf16(std::string_view(bytes).substr(3));
    if (declarationDecides) {
        const std::size_t end = bytes.find("?>");
        std::string head = bytes.substr(0, end == std::string::npos ? 0 : end);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head.find("utf-8") != std::string::npos) return kv::Utf8ToUtf16(bytes);
    }
    return kv::gbk::ToUtf16(bytes);
}

void NoteProblem(std::u16string file, int32_t code) { State().problems.push_back({std::move(file), code}); }

// Loads a library file of the library folder into a new run-mode document. A missing file
// (or one that is not a plain file) gives the built-in form, or an empty document when
// there is none; a file that does not load is reported and replaced the same way.
void LoadLibrary(VxLibrary kind, int formId) {
    EngineState& s = State();
    Library& lib = LibraryOf(kind);
    const std::u16string path = s.folder + std::u16string(VxLibraryFileName(kind));
    lib.document = std::make_unique<VxDocument>(false);
    lib.builtIn = false;
    lib.text.clear();
    std::string bytes;
    if (IsPlainFile(NativePath(path))) {
        // The text is kept for the tables; the document reader reads the same bytes, with
        // the file name set first so that names in the file expand against it.
        lib.document->SetFileName(path);
        int rc = ReadPlainFile(NativePath(path), bytes) ? VxReadDocumentBytes(*lib.document, bytes) : kErrCannotOpenFile;
        if (rc == 0) {
            lib.text = TextOfBytes(bytes, true);
            return;
        }
        ReportError(nullptr, std::u16string(ErrorText(rc)) + u"\r\n" + path);
        NoteProblem(path, rc);
        lib.document = std::make_unique<VxDocument>(false);
    }
    lib.builtIn = true;
    if (formId != 0 && VxLoadResourceForm(*lib.document, formId) == 0) {
        lib.text = VxBuiltinFormText(formId);
        return;
    }
    if (formId != 0) {
        NoteProblem(u"VXFORM " + kv::Utf8ToUtf16(std::to_string(formId)), kErrReadFileFail);
        lib.document = std::make_unique<VxDocument>(false);
    }
    VxLoadDocumentFile(*lib.document, u"", false);  // a new, empty document
}

// The library's text for its tables: its own text again once the document was modified.
const std::u16string& CurrentText(Library& lib) {
    if (lib.document && lib.document->IsModified()) {
        lib.text = VxSaveDocumentBuffer(*lib.document);
        lib.document->ClearModified();
    }
    return lib.text;
}

// The installed face names, the names the suite's font configuration maps among them.
std::vector<std::u16string> InstalledFontFamilies() {
    std::vector<std::u16string> names;
    for (const std::string& name : kv::InstalledFaceNames()) names.push_back(kv::Utf8ToUtf16(name));
    return names;
}

VxScriptValue* StringItem(std::u16string_view text) {
    return new VxScriptValue(nullptr, VxAllocString(text), kVxString, true);
}

// A list value of the global table; the list is kept here and freed at tear-down.
VxScriptList* AddGlobalList(const char16_t* name) {
    EngineState& s = State();
    std::unique_ptr<VxScriptList, VxScriptListRelease> list(new VxScriptList);
    VxScriptList* raw = list.get();
    VxScriptTable& globals = VxScriptGlobals();
    globals.Remove(name);
    globals.Add(new VxScriptValue(name, raw, kVxObjectBase + kVxClassList, false, true));
    s.globalLists.push_back({name, std::move(list)});
    return raw;
}

void ListSheets(const char16_t* name, VxLibrary library) {
    VxScriptList* list = AddGlobalList(name);
    VxDocument* doc = LibraryOf(library).document.get();
    for (int i = 0; doc && i < doc->GetSheetCount(); ++i) {
        int32_t type = 0;
        void* object = VxScriptUnitObject(doc->GetSheet(i), &type);
        list->items.push_back(object ? new VxScriptValue(nullptr, object, type, false, true) : new VxScriptValue());
    }
}

// Lines take their decorations by index from the sheets of these libraries.
constexpr std::pair<VxLibrary, VxDecorationLibraryId> kDecorationLibraries[] = {
    {VxLibrary::Arrows, kLibraryArrows}, {VxLibrary::LineIcons, kLibraryLineIcons}, {VxLibrary::JoinIcons, kLibraryJoinIcons}};

void PublishDecorations() {
    for (const auto& [library, id] : kDecorationLibraries) {
        std::vector<VxUnit*>& entries = VxDecorationLibrary(id);
        entries.clear();
        for (int i = 0; i < VxLibrarySheetCount(library); ++i) entries.push_back(VxLibrarySheet(library, i));
    }
}

void LoadShapeLibraries() {
    EngineState& s = State();
    std::string bytes;
    if (!ReadPlainFile(NativePath(s.folder + u"shapes.ini"), bytes)) return;
    for (const std::u16string& name : VxShapeLibraryNames(TextOfBytes(bytes, false))) {
        const std::u16string path = ResolvePath(s.folder, name);
        if (path.empty()) {
            NoteProblem(name, kErrCannotOpenFile);
            continue;
        }
        auto doc = std::make_unique<VxDocument>(false);
        if (!IsPlainFile(NativePath(path)) || VxLoadDocumentFile(*doc, path, true) != 0) {
            NoteProblem(path, kErrCannotOpenFile);
            continue;
        }
        // An empty or unloadable file leaves one sheet without units.
        if (doc->GetSheetCount() == 1 && doc->GetSheet(0)->UnitCount() == 0) continue;
        VxShapeLibraries().push_back(doc.get());
        s.shapeLibraries.push_back(std::move(doc));
    }
}

}  // namespace

std::u16string VxTextOfFileBytes(const std::string& bytes, bool declarationDecides) {
    return TextOfBytes(bytes, declarationDecides);
}

/* shapes.ini -> "[shapes]" "Count=" n { "H" i "=" file } */
std::vector<std::u16string> VxShapeLibraryNames(std::u16string_view text) {
    std::vector<std::pair<std::u16string, std::u16string>> keys;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line(text.substr(pos, end - pos));
        pos = end + 1;
        while (!line.empty() && (line.back() == u'\r' || line.back() == u' ' || line.back() == u'\t')) line.pop_back();
        std::size_t lead = line.find_first_not_of(u" \t");
        if (lead == std::u16string::npos) continue;
        line.erase(0, lead);
        if (line[0] == u';') continue;
        if (line[0] == u'[') {
            const std::size_t close = line.find(u']');
            inSection = close != std::u16string::npos && EqualNoCase(line.substr(1, close - 1), u"shapes");
            continue;
        }
        const std::size_t eq = line.find(u'=');
        if (!inSection || eq == std::u16string::npos) continue;
        std::u16string key = line.substr(0, eq);
        while (!key.empty() && (key.back() == u' ' || key.back() == u'\t')) key.pop_back();
        std::u16string value = line.substr(eq + 1);
        const std::size_t first = value.find_first_not_of(u" \t");
        value = first == std::u16string::npos ? std::u16string() : value.substr(first);
        bool known = false;
        for (const auto& kv : keys) known = known || EqualNoCase(kv.first, key);
        if (!known) keys.emplace_back(std::move(key), std::move(value));  // the first of a key counts
    }
    auto valueOf = [&keys](std::u16string_view key) -> const std::u16string* {
        for (const auto& kv : keys)
            if (EqualNoCase(kv.first, key)) return &kv.second;
        return nullptr;
    };
    long count = 0;
    if (const std::u16string* c = valueOf(u"Count")) count = std::strtol(kv::Utf16ToUtf8(*c).c_str(), nullptr, 10);
    // A count beyond the keys present names nothing more; keep the walk bounded.
    if (count < 0) count = 0;
    if (count > static_cast<long>(keys.size())) count = static_cast<long>(keys.size());
    std::vector<std::u16string> names;
    for (long i = 0; i < count; ++i) {
        const std::u16string* name = valueOf(u"H" + kv::Utf8ToUtf16(std::to_string(i)));
        if (name != nullptr && !name->empty() && name->size() <= 256) names.push_back(*name);
    }
    return names;
}

std::u16string_view VxLibraryFileName(VxLibrary library) {
    switch (library) {
    case VxLibrary::Patterns: return u"patterns.tbl";
    case VxLibrary::Cursors: return u"cursors.tbl";
    case VxLibrary::Arrows: return u"arrows.tbl";
    case VxLibrary::LineIcons: return u"lineicons.tbl";
    case VxLibrary::JoinIcons: return u"joinicons.tbl";
    }
    return u"";
}

std::u16string VxEngineLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&VxEngineLibraryFolder), &info) == 0 || info.dli_fname == nullptr) return u"./";
    std::string path = info.dli_fname;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return u"./";
    return kv::Utf8ToUtf16(path.substr(0, slash + 1));
}

void VxStartUp(std::u16string_view libraryFolder) {
    if (State().started) VxTearDown();
    EngineState& s = State();
    s.started = true;
    s.problems.clear();
    s.folder = libraryFolder.empty() ? VxEngineLibraryFolder() : std::u16string(libraryFolder);
    if (s.folder.back() != u'/') s.folder += u'/';
    SetVxEngineFolder(s.folder);

    // Script classes, fonts, symbols, system parameters, built-ins.
    VxRegisterScriptObjectModel();
    SetFontNames(InstalledFontFamilies());
    SystemParams().ResetToDefaults(s.folder);
    RegisterScriptBuiltins();

    VxScriptTable& globals = VxScriptGlobals();
    std::vector<const VxScriptValue*> before;
    for (int i = 0; i < globals.Count(); ++i) before.push_back(globals.At(i));
    const int consts = VxRunScriptFile(nullptr, s.folder + u"consts.bas", &globals, nullptr);
    if (consts != 0 && consts != kErrSubNotFound) NoteProblem(s.folder + u"consts.bas", consts);
    s.constants.clear();
    for (int i = 0; i < globals.Count(); ++i)
        if (std::find(before.begin(), before.end(), globals.At(i)) == before.end() && globals.At(i)->Name())
            s.constants.emplace_back(VxStringView(globals.At(i)->Name()));

    VxScriptList* fonts = AddGlobalList(u"fontnames");
    for (const std::u16string& name : FontNames()) fonts->items.push_back(StringItem(name));
    VxScriptList* lineTypes = AddGlobalList(u"linetypes");
    for (std::u16string_view entry : VxLineTypeTable()) lineTypes->items.push_back(StringItem(entry));

    LoadLibrary(VxLibrary::Patterns, kVxFormPatterns);
    ListSheets(u"patterns", VxLibrary::Patterns);
    VxBuildPatternTable();

    LoadLibrary(VxLibrary::Cursors, kVxFormCursors);
    ListSheets(u"cursors", VxLibrary::Cursors);
    VxBuildCursorTable();

    LoadShapeLibraries();

    LoadLibrary(VxLibrary::Arrows, kVxFormArrows);
    ListSheets(u"arrows", VxLibrary::Arrows);
    LoadLibrary(VxLibrary::LineIcons, 0);
    ListSheets(u"lineicons", VxLibrary::LineIcons);
    LoadLibrary(VxLibrary::JoinIcons, 0);
    ListSheets(u"joinicons", VxLibrary::JoinIcons);
    PublishDecorations();
}

void VxTearDown() {
    EngineState& s = State();
    if (!s.started) return;
    s.libraryCache.clear();
    s.cursors.clear();
    s.currentCursor = 0;
    // The global lists go before the documents whose sheets they name.
    VxScriptTable& globals = VxScriptGlobals();
    for (GlobalList& g : s.globalLists) globals.Remove(g.name);
    s.globalLists.clear();
    for (const std::u16string& name : s.constants) globals.Remove(name);
    s.constants.clear();
    for (const auto& entry : kDecorationLibraries) VxDecorationLibrary(entry.second).clear();
    for (VxLibrary kind : {VxLibrary::Cursors, VxLibrary::Arrows, VxLibrary::LineIcons, VxLibrary::JoinIcons})
        LibraryOf(kind) = Library{};
    std::vector<VxDocument*>& shapes = VxShapeLibraries();
    for (const auto& doc : s.shapeLibraries) std::erase(shapes, doc.get());
    s.shapeLibraries.clear();
    s.patterns.clear();
    LibraryOf(VxLibrary::Patterns) = Library{};
    SetVxEngineFolder(u"");
    s.folder.clear();
    s.started = false;
}

bool VxIsStartedUp() { return State().started; }

const std::u16string& VxLibraryFolder() { return State().folder; }

const std::vector<VxStartupProblem>& VxStartupProblems() { return State().problems; }

VxDocument* VxLibraryDocument(VxLibrary library) { return LibraryOf(library).document.get(); }

bool VxLibraryIsBuiltIn(VxLibrary library) { return LibraryOf(library).builtIn; }

int VxLibrarySheetCount(VxLibrary library) {
    VxDocument* doc = VxLibraryDocument(library);
    return doc ? doc->GetSheetCount() : 0;
}

VxSheet* VxLibrarySheet(VxLibrary library, int index) {
    VxDocument* doc = VxLibraryDocument(library);
    if (doc == nullptr || index < 0 || index >= doc->GetSheetCount()) return nullptr;
    return doc->GetSheet(index);
}

VxUnit* VxLibraryEntry(VxLibrary library, int index) {
    VxSheet* sheet = VxLibrarySheet(library, index);
    if (sheet == nullptr) return nullptr;
    return sheet->UnitCount() == 1 ? sheet->UnitAt(0) : sheet;
}

const std::vector<VxPatternInfo>& VxPatternTable() {
    Library& lib = LibraryOf(VxLibrary::Patterns);
    if (lib.document && lib.document->IsModified()) VxBuildPatternTable();
    return State().patterns;
}

const VxPatternInfo* VxPatternByCode(int code) {
    const std::vector<VxPatternInfo>& table = VxPatternTable();
    if (code <= 0 || code >= static_cast<int>(table.size())) return nullptr;
    return &table[static_cast<std::size_t>(code)];
}

void VxBuildPatternTable() {
    Library& lib = LibraryOf(VxLibrary::Patterns);
    State().patterns.clear();
    if (!lib.document) return;
    State().patterns = VxMakePatternTable(*lib.document, VxSheetPictures(CurrentText(lib)));
}

const std::vector<VxCursorImage>& VxCursorTable() { return State().cursors; }

void VxBuildCursorTable() {
    Library& lib = LibraryOf(VxLibrary::Cursors);
    State().cursors.clear();
    if (!lib.document) return;
    State().cursors = VxMakeCursorTable(*lib.document, VxSheetPictures(CurrentText(lib)));
}

int VxSetCursorById(int id) {
    EngineState& s = State();
    const int previous = s.currentCursor;
    if (id >= kVxFirstLibraryCursorId && id - kVxFirstLibraryCursorId < static_cast<int>(s.cursors.size()))
        s.currentCursor = id;
    else if (id >= kVxFirstModuleCursor && id <= kVxLastModuleCursor)
        s.currentCursor = id;
    else
        s.currentCursor = 0;
    return previous;
}

int VxCurrentCursorId() { return State().currentCursor; }

VxDocument* VxLoadLibraryDocument(std::u16string_view fileName) { return VxLoadLibraryDocumentFor(fileName, false); }

VxDocument* VxLoadLibraryDocumentFor(std::u16string_view fileName, bool scriptsBlocked) {
    EngineState& s = State();
    if (fileName.empty()) return nullptr;
    for (const auto& entry : s.libraryCache)
        if (EqualNoCase(entry.first, fileName) && entry.second->ScriptsBlocked() == scriptsBlocked) return entry.second.get();
    // A library whose load reaches itself again (through an instance of another library
    // that names it) does not load a second time.
    static std::vector<std::u16string> loading;
    for (const std::u16string& name : loading)
        if (EqualNoCase(name, fileName)) return nullptr;
    auto doc = std::make_unique<VxDocument>(false);
    loading.emplace_back(fileName);
    bool loaded = IsPlainFile(NativePath(fileName));
    if (loaded && scriptsBlocked) {
        // Read in place, so that the scripts stay blocked while it is read.
        std::string bytes;
        doc->SetFileName(std::u16string(fileName));
        doc->SetScriptsBlocked(true);
        loaded = ReadPlainFile(NativePath(fileName), bytes) && VxReadDocumentBytes(*doc, bytes) == 0;
    } else if (loaded) {
        loaded = VxLoadDocumentFile(*doc, fileName, false) == 0;
    }
    loading.pop_back();
    if (!loaded) return nullptr;
    for (int i = 0; i < doc->GetSheetCount(); ++i) doc->GetSheet(i)->SetType(doc->GetSheet(i)->Name());
    s.libraryCache.emplace_back(std::u16string(fileName), std::move(doc));
    return s.libraryCache.back().second.get();
}

int VxRunScriptFile(VxUnit* context, std::u16string_view fileName, VxScriptTable* table, VxScriptValue* argument) {
    VxDocument* doc = context ? context->Document() : nullptr;
    // A name from a document expands against its file and stays inside the trusted
    // folders; without a context the engine names the file itself, a full path as it is.
    const std::u16string path = doc == nullptr && !fileName.empty() && fileName[0] == u'/'
                                    ? std::u16string(fileName)
                                    : ResolvePath(doc ? std::u16string_view(doc->FileName()) : std::u16string_view(), fileName);
    if (path.empty()) return kErrSubNotFound;
    std::string bytes;
    if (StartsNoCase(path, u"http://")) {
        std::optional<std::string> fetched = DownloadUrl(path);
        if (!fetched) return kErrSubNotFound;
        bytes = std::move(*fetched);
    } else if (!ReadPlainFile(NativePath(path), bytes)) {
        return kErrSubNotFound;
    }
    const std::u16string text = TextOfBytes(bytes, false);
    if (text.empty()) return 0;
    VxScriptTable temporary(10);
    // Without a unit the engine itself or its host runs the file (the start-up script);
    // a unit's file is its document's script, and a fetched one is nobody's.
    const bool host = context == nullptr && !StartsNoCase(path, u"http://");
    VxScriptEngine engine(doc, path.c_str(), context, nullptr, host ? VxScriptOrigin::kHost : VxScriptOrigin::kDocument);
    if (context) context->SetBusy(true);
    const int rc = engine.Run(text, context, table ? table : &temporary, argument);
    if (context) context->SetBusy(false);
    return rc;
}

}  // namespace vx
