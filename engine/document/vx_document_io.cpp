#include "engine/document/vx_document_io.h"

#include <bit>
#include <cstring>
#include <functional>
#include <memory>

#include "common/file_io.h"
#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_download.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_script_engine.h"

namespace vx {

namespace {

// The type list of the save dialog.
constexpr std::string_view kDocumentFileTypes =
    "vectrel files (*.tbl)|*.tbl|vectrel binary files (*.bin)|*.bin|all files (*.*)|*.*|";

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::string NativePath(std::u16string_view name) { return kv::Utf16ToUtf8(name); }

// The code units of little-endian bytes (an odd last byte is dropped). On a little-endian
// host bytes that start on a unit's boundary are the units already and are read where they
// are; otherwise they are copied into `copy`, storage that is not cleared first.
std::u16string_view UnitsOfBytes(std::string_view bytes, std::unique_ptr<char16_t[]>& copy) {
    const size_t count = bytes.size() / 2;
    if constexpr (std::endian::native == std::endian::little) {
        if (reinterpret_cast<uintptr_t>(bytes.data()) % alignof(char16_t) == 0)
            return {reinterpret_cast<const char16_t*>(bytes.data()), count};
    }
    copy.reset(new char16_t[count]);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(copy.get(), bytes.data(), count * 2);
    } else {
        for (size_t i = 0; i < count; ++i)
            copy[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                            (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return {copy.get(), count};
}

// The code units as little-endian bytes.
std::string BytesOfUnits(std::u16string_view units) {
    std::string bytes(units.size() * 2, '\0');
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data(), units.data(), bytes.size());
    } else {
        for (size_t i = 0; i < units.size(); ++i) {
            bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
    }
    return bytes;
}

// The bytes of a document made ready to be read, once however often they are read: the
// binary form's code units (in the bytes themselves when they can be read in place, which
// the bytes must then outlive), or the tree of the XML text.
struct ParsedBytes {
    bool binary = false;
    std::u16string_view units;
    std::unique_ptr<char16_t[]> unitCopy;
    VxXmlNode top;
    const VxXmlNode* root = nullptr;
};

// hook: told of the XML tree's nodes as they close (VxParseDocumentXml).
int ParseBytes(std::string_view bytes, ParsedBytes& parsed, VxXmlNode::ParseHook* hook = nullptr);

// Reads parsed bytes into the document. The scripts a read runs (setters of stored values,
// load events) share one bound.
int ReadParsed(VxDocument& document, const ParsedBytes& parsed) {
    VxScriptBudget budget(kVxLoadScriptBudget);
    if (parsed.binary) return VxReadDocumentBinary(document, parsed.units);
    return VxReadDocumentNode(document, *parsed.root);
}

// Reads XML bytes into the document while they are parsed, a sheet at a time, so that the
// whole tree is never held beside the document (VxStreamedDocumentRead): the result
// ReadParsed gives after ParseBytes, under the same bound for scripts. whole: the text is
// one that must be read from its whole tree; the document is then to be dropped.
int StreamXml(VxDocument& document, std::string_view bytes, bool& whole) {
    VxScriptBudget budget(kVxLoadScriptBudget);
    whole = false;
    ParsedBytes parsed;
    VxStreamedDocumentRead read(document, parsed.top);
    if (int rc = ParseBytes(bytes, parsed, &read); rc != 0) return rc;
    return read.Finish(*parsed.root, whole);
}

void RecordError(VxDocument* document, std::u16string_view text) {
    if (VxLoadRecord* record = document->LoadRecord()) record->entries.push_back({0, 0, nullptr, std::u16string(text)});
}

// The bytes are parsed once and read into a stand-in document first, so that the target
// never holds half a document (a failed load that left what it had read would be saved
// over the whole file by a user). The trial read runs no script and tells the host
// nothing; what it would tell is recorded. When it succeeds the target is emptied and
// takes the stand-in's content, hearing the record as its own read would have told it,
// then runs the after-load step (load events and the rest). Only a read that held back a
// script (an event with a handler, a property's getter or setter, an expression of an old
// file) is done again on the emptied target itself, which runs what the stand-in could not.
// An XML text is read into the stand-in while it is parsed, each sheet built and its
// nodes dropped before the next is parsed, so the whole tree is never held. The bytes are
// kept until the trial read ends: the read done again parses them a second time, as the
// tree is gone by then; a load without it parses once. A text that cannot be read so
// (StreamXml's whole) is parsed into a whole tree and read from it into a fresh stand-in.
// fetched: the bytes came from the network; the document keeps its scripts but runs none.
// release: frees the storage that holds the bytes once no read needs them any more: after
// the trial read, unless a read is done again (which parses XML bytes again and may read
// binary units in place; the caller frees them after it), or at once when the trial read is
// of a whole tree or of copied units (empty to keep it).
int LoadIntoFreshDocument(VxDocument& document, std::string_view bytes, bool fetched,
                          const std::function<void()>& release = {}) {
    if (bytes.size() > kVxMaxDocumentBytes) return kErrReadFileFail;
    VxLoadRecord record;
    std::unique_ptr<VxDocument> scratch;
    auto freshScratch = [&] {
        scratch.reset();
        record = VxLoadRecord{};
        scratch = std::make_unique<VxDocument>(document.IsDesign());
        scratch->SetFileName(document.FileName());
        scratch->SetScriptsBlocked(true);
        scratch->SetErrorHandler(&RecordError);
        record.taker = &document;
        scratch->SetLoadRecord(&record);
    };
    std::unique_ptr<ParsedBytes> parsed;
    bool whole = VxIsBinaryDocument(bytes);
    if (!whole) {
        freshScratch();
        if (int rc = StreamXml(*scratch, bytes, whole); rc != 0) return rc;
    }
    if (whole) {
        parsed = std::make_unique<ParsedBytes>();
        if (int rc = ParseBytes(bytes, *parsed); rc != 0) return rc;
        // What the XML form reads from here on is its tree, which holds copies of what it
        // needs; binary units read in place go with the parsed form.
        const bool inPlace = parsed->binary && parsed->unitCopy == nullptr;
        if (release && !inPlace) release();
        freshScratch();
        if (int rc = ReadParsed(*scratch, *parsed); rc != 0) return rc;
    }
    const bool reread = record.reread && !fetched;
    if (reread) {
        scratch.reset();
    } else {
        parsed.reset();
        if (release) release();
    }
    std::u16string fileName = document.FileName();
    document.Reset();
    document.FileFields() = VxDocumentFileFields{};
    document.SetFileName(fileName);
    document.SetScriptsBlocked(fetched);
    if (reread) {
        if (parsed != nullptr) return ReadParsed(document, *parsed);
        // The same bytes parse as they did for the trial read.
        bool again = false;
        return StreamXml(document, bytes, again);
    }
    scratch->SetLoadRecord(nullptr);
    // The after-load step's scripts share the bound of the read's.
    VxScriptBudget budget(kVxLoadScriptBudget);
    document.TakeLoadedContent(*scratch, record);
    scratch.reset();
    VxFinishDocumentLoad(document);
    return 0;
}

// What may stand before a document's first "<": a byte-order mark and white space (in
// UTF-16 text every such character's second byte is 0).
bool OnlyMarkAndBlanks(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    else if (head.starts_with("\xFF\xFE")) head.remove_prefix(2);
    return head.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos;
}

// Whether the two elements hold children of the same classes and names, in the same order,
// and so on below them.
bool SameChildren(const VxElement& a, const VxElement& b) {
    if (a.UnitCount() != b.UnitCount()) return false;
    for (int i = 0; i < a.UnitCount(); ++i) {
        const VxUnit* x = a.UnitAt(i);
        const VxUnit* y = b.UnitAt(i);
        if (x->ClassId() != y->ClassId() || std::u16string_view(x->ClassName()) != y->ClassName() ||
            x->Name() != y->Name())
            return false;
        if (x->ClassId() == kClassElement &&
            !SameChildren(*static_cast<const VxElement*>(x), *static_cast<const VxElement*>(y)))
            return false;
    }
    return true;
}

bool SameUnits(const VxDocument& a, const VxDocument& b) {
    if (a.GetSheetCount() != b.GetSheetCount()) return false;
    for (int i = 0; i < a.GetSheetCount(); ++i)
        if (!SameChildren(*a.GetSheet(i), *b.GetSheet(i))) return false;
    return true;
}

bool AnySheetBusy(const VxDocument& document) {
    for (int i = 0; i < document.GetSheetCount(); ++i)
        if (document.GetSheet(i)->IsBusy()) return true;
    return false;
}

}  // namespace

namespace {

int ParseBytes(std::string_view bytes, ParsedBytes& parsed, VxXmlNode::ParseHook* hook) {
    if (VxIsBinaryDocument(bytes)) {
        parsed.binary = true;
        parsed.units = UnitsOfBytes(bytes.substr(4), parsed.unitCopy);
        return 0;
    }
    size_t start = bytes.find('<');
    if (start == std::string_view::npos || !OnlyMarkAndBlanks(bytes.substr(0, start))) return kErrReadFileFail;
    // UTF-8 and GBK are parsed where they lie, and only names and values are decoded.
    const std::string_view text = bytes.substr(start);
    const VxXmlEncoding encoding = VxXmlEncodingOf(text);
    if (encoding == VxXmlEncoding::kUtf16)
        return VxParseDocumentXml(DecodeXmlBytes(text), parsed.top, parsed.root, hook);
    return VxParseDocumentXmlBytes(text, encoding == VxXmlEncoding::kUtf8, parsed.top, parsed.root, hook);
}

}  // namespace

int VxReadDocumentBytes(VxDocument& document, std::string_view bytes) {
    ParsedBytes parsed;
    if (int rc = ParseBytes(bytes, parsed); rc != 0) return rc;
    return ReadParsed(document, parsed);
}

int VxCopyDocumentInto(VxDocument& document, const VxDocument& source) {
    // The scripts of the read share one bound, as those of a read of the text do.
    VxScriptBudget budget(kVxLoadScriptBudget);
    return VxReadDocumentTreeOf(document, source);
}

int VxLoadDocumentFile(VxDocument& document, std::u16string_view name, bool report) {
    if (AnySheetBusy(document)) return ReportErrorCode(&document, kErrUnitBusy);
    int rc = 0;
    if (name.empty()) {
        document.Reset();
        document.FileFields() = VxDocumentFileFields{};
        document.SetScriptsBlocked(false);
        document.FileFields().paperVisible = false;
        document.SetActiveSheetIndex(0);
        document.ClearModified();
        return 0;
    }
    // A fetched body is a string; a file's bytes are read into storage that is not cleared
    // first. Either is freed as soon as the load is done with it.
    std::string body;
    kv::FileBytes file;
    std::string_view bytes;
    std::function<void()> release;
    std::u16string path(name);
    if (StartsNoCase(name, u"http://")) {
        std::optional<std::string> fetched = DownloadUrl(name);
        if (fetched) body = std::move(*fetched);
        else rc = kErrCannotOpenFile;
        bytes = body;
        release = [&body] { std::string().swap(body); };
    } else {
        if (StartsNoCase(path, u"file://")) {
            path.erase(0, 7);
            // "file:///C:/a.tbl" names "C:/a.tbl"; on this system "file:///home/a.tbl"
            // names the rooted "/home/a.tbl", so the slash stays unless a drive follows.
            if (path.size() >= 3 && path[0] == u'/' && path[2] == u':') path.erase(0, 1);
        }
        if (!kv::ReadWholeFile(NativePath(path), file, kVxMaxDocumentBytes)) rc = kErrCannotOpenFile;
        bytes = file.view();
        release = [&file] { file.Clear(); };
    }
    if (rc == 0) {
        std::u16string previous = document.FileName();
        document.SetFileName(path);
        rc = LoadIntoFreshDocument(document, bytes, StartsNoCase(name, u"http://"), release);
        if (rc != 0) document.SetFileName(previous);
    }
    if (rc != 0 && report) {
        std::u16string text(ErrorText(rc));
        text += u"\r\n";
        text += name;
        ReportError(&document, text);
    }
    return rc;
}

int VxLoadDocumentBuffer(VxDocument& document, std::string_view bytes) {
    if (AnySheetBusy(document)) return ReportErrorCode(&document, kErrUnitBusy);
    int rc = LoadIntoFreshDocument(document, bytes, false);
    if (rc != 0) return ReportErrorCode(&document, rc);
    document.ClearModified();
    return 0;
}

int VxLoadDocumentText(VxDocument& document, std::u16string_view text) {
    return VxLoadDocumentBuffer(document, "\xFF\xFE" + BytesOfUnits(text));
}

bool VxSaveDocumentFile(VxDocument& document, std::u16string_view name) {
    // Without a name the user chooses one; a cancelled dialog saves nothing.
    std::u16string path = name.empty() ? AskSaveFileName(kDocumentFileTypes) : std::u16string(name);
    if (path.empty() || StartsNoCase(path, u"http://")) return false;
    // The document takes its new name before its text is made: the picture and other file
    // names in it are written relative to the file being written.
    document.SetFileName(path);
    std::u16string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::u16string();
    // A document reached through a link is the user's file: its target is replaced and the
    // link stays.
    kv::FileStatus status;
    if (EqualNoCase(ext, u".bin")) {
        // The units are the file's bytes where the machine keeps them little-endian.
        const std::u16string text = VxDocumentBinaryText(document);
        std::string swapped;
        std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
        if constexpr (std::endian::native != std::endian::little) bytes = swapped = BytesOfUnits(text);
        // What is written must read back as the document; a unit class that cannot
        // write itself there, or cannot read what it wrote, would otherwise vanish from
        // the project silently. The bytes are read back into a second document, which
        // must hold the same units (class and name, child by child) and write the same
        // bytes again: a check in step with the bytes, without building either tree.
        VxDocument check(document.IsDesign());
        check.SetFileName(document.FileName());
        if (VxReadDocumentBytes(check, bytes) != 0) return false;
        if (!SameUnits(document, check) || !VxDocumentWritesBinary(check, text)) return false;
        status = kv::WriteFileReplacing(NativePath(path), bytes, kv::FileLinks::kFollow);
    } else {
        // The text is written as it is made.
        status = kv::WriteFileReplacingInPieces(
            NativePath(path), [&document](const kv::FilePieceWriter& write) { return VxWriteDocumentXmlUtf8(document, write); },
            kv::FileLinks::kFollow);
    }
    if (status != kv::FileStatus::kOk) return false;
    document.ClearModified();
    return true;
}

std::u16string VxSaveDocumentBuffer(const VxDocument& document) { return VxDocumentXmlText(document, u"unicode"); }

}  // namespace vx
