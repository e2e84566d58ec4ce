// Library instances: reading the reference, the table that keeps it, the text it is
// written with, and the "mirror" value.
#include "engine/model/vx_library_instance.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// Fills an element with a copy of a library sheet and remembers, in a table keyed by the element's
// address, which file the copy came from. Reading finds the library document, picks the source,
// writes it to an XML node and loads that node into the element. Two more shared stores are in use
// only during that load: the set of elements being filled and the stack of sources being copied,
// which stops endless nesting. The remembered file later serves to find the source again and to
// write the reference. The mirror value is separate and lives in a property list as a one-digit
// text.
std::unordered_map<const VxElement*, std::u16string>& References() {
    static std::unordered_map<const VxElement*, std::u16string> references;
    return references;
}

std::unordered_set<const VxElement*>& BeingFilled() {
    static std::unordered_set<const VxElement*> filled;
    return filled;
}

// The library sources whose copies are being read, innermost last.
std::vector<const VxUnit*>& SourcesInUse() {
    static std::vector<const VxUnit*> sources;
    return sources;
}

// A plain sheet of exactly one element stands for that element.
const VxUnit* SourceOf(const VxSheet& sheet) {
    if (sheet.UnitCount() == 1 && sheet.IsCombined() && sheet.UnitAt(0)->ClassId() == kClassElement)
        return sheet.UnitAt(0);
    return &sheet;
}

bool IsHttpName(std::u16string_view name) {
    constexpr std::u16string_view kHttp = u"http:";
    return name.size() >= kHttp.size() && EqualNoCase(name.substr(0, kHttp.size()), kHttp);
}

// The library document a non-empty "lib" value names, or null.
VxDocument* OpenLibrary(const VxDocument* own, std::u16string_view value) {
    if (IsHttpName(value)) return nullptr;
    const bool blocked = own != nullptr && own->ScriptsBlocked();
    const std::u16string file = own != nullptr ? own->FileName() : std::u16string();
    // The document's own file is the first base and the library folder the second, so a library
    // found relative to the document wins. A path that cannot be resolved or a document that does
    // not load just leads to the next base.
    for (const std::u16string* base : {&file, &VxLibraryFolder()}) {
        if (base == &VxLibraryFolder() && base->empty()) continue;
        const std::u16string path = ResolvePath(*base, value);
        if (path.empty()) continue;
        if (VxDocument* library = VxLoadLibraryDocumentFor(path, blocked)) return library;
    }
    return nullptr;
}

constexpr char16_t kMirror[] = u"mirror";

}  // namespace

// The pointer leads into the table and is good only until the element's entry is erased, so it
// should not be kept across a new read of the reference.
const std::u16string* VxLibraryFileOf(const VxElement& element) {
    auto& references = References();
    if (references.empty()) return nullptr;
    auto it = references.find(&element);
    return it == references.end() ? nullptr : &it->second;
}

void VxSetLibraryFile(const VxElement& element, const VxDocument* library) {
    if (library == nullptr) References().erase(&element);
    else References()[&element] = library->FileName();
}

bool VxLibraryFilling(const VxElement& element) {
    auto& filled = BeingFilled();
    return !filled.empty() && filled.count(&element) != 0;
}

// Has to run before an element's memory is reused: the key is an address, and a new element placed
// there would otherwise pass for an instance.
void VxForgetLibraryFile(const VxElement* element) {
    if (!References().empty()) References().erase(element);
}

int VxReadLibraryReference(VxElement& element, std::u16string_view value) {
    // The old reference goes first, so each early return below leaves the element without one.
    VxForgetLibraryFile(&element);
    VxDocument* own = element.Document();
    VxDocument* library = value.empty() ? own : OpenLibrary(own, value);
    if (library == nullptr) return kErrCannotOpenFile;
    // A sheet of the own document that holds (somewhere inside) an instance of itself.
    if (library == own)
        for (const VxElement* up = element.Parent(); up != nullptr; up = up->Parent())
            if (up->IsSheet() && EqualNoCase(up->Name(), element.Type())) return kErrCannotOpenFile;
    const VxSheet* sheet = library->SheetByName(element.Type());
    if (sheet == nullptr) return 0;
    const VxUnit* source = SourceOf(*sheet);
    std::vector<const VxUnit*>& inUse = SourcesInUse();
    // Catches loops over several sheets. If A holds an instance of B and B one of A, copying A and
    // then B puts both on the stack, and the inner A is found there and refused.
    if (std::find(inUse.begin(), inUse.end(), source) != inUse.end()) return kErrCannotOpenFile;
    // The copy goes through the source's written form, with full names, since the text is
    // read into the element's document, not the library's.
    VxXmlNode node(u"element");
    {
        // Full names apply only within this block, so they are switched off again before the
        // element is loaded.
        VxFullPictureNames fullNames;
        source->WriteXml(node);
    }
    // The instance's own name is saved here and put back after the load, because the node carries
    // the source's name.
    const std::u16string name = element.Name();
    element.Clear();
    inUse.push_back(source);
    BeingFilled().insert(&element);
    const int rc = element.LoadFromXml(node);
    // Both marks are removed before the result is looked at, so a failed load does not leave the
    // element marked as filling or its source blocked for later reads.
    BeingFilled().erase(&element);
    inUse.pop_back();
    element.StoreName(name);
    if (rc != 0) return rc;
    element.StoreHidden(false);
    // The library sheet's own bounds may be stale: the element takes its children's.
    element.Refresh();
    // The reference is stored last, only after a successful load.
    VxSetLibraryFile(element, library);
    return 0;
}

const VxUnit* VxLibrarySource(const VxElement& element) {
    const std::u16string* file = VxLibraryFileOf(element);
    if (file == nullptr) return nullptr;
    VxDocument* own = element.Document();
    // A reference to the own file uses the open document itself instead of asking for a library
    // copy of it.
    VxDocument* library = own != nullptr && EqualNoCase(*file, own->FileName())
                              ? own
                              : VxLoadLibraryDocumentFor(*file, own != nullptr && own->ScriptsBlocked());
    const VxSheet* sheet = library != nullptr ? library->SheetByName(element.Type()) : nullptr;
    return sheet != nullptr ? SourceOf(*sheet) : nullptr;
}

std::u16string VxLibraryReference(const VxElement& element) {
    const std::u16string* file = VxLibraryFileOf(element);
    if (file == nullptr) return {};
    // Tested ahead of the shorter forms, so even a reference to the own document is written in
    // full here; an empty text would mean a different document once read elsewhere.
    if (VxFullPictureNames::Active()) return *file;
    const VxDocument* own = element.Document();
    const std::u16string ownFile = own != nullptr ? own->FileName() : std::u16string();
    if (EqualNoCase(*file, ownFile)) return {};
    // The bare name can be found again because OpenLibrary also tries the library folder.
    if (!VxLibraryFolder().empty() && EqualNoCase(ExtractFilePath(*file), VxLibraryFolder())) return ExtractFileName(*file);
    return ownFile.empty() ? *file : MakeRelativePath(ownFile, *file);
}

int VxMirrorBits(const VxOwnedList* store) {
    const int at = store != nullptr ? store->Find(kMirror) : -1;
    if (at < 0) return 0;
    const std::u16string text = store->At(at)->Text();
    int bits = 0;
    for (char16_t c : text) {
        // Any character other than a digit makes the whole value count as 0, as does a number
        // above 3: "2" gives 2, "12" reaches 12 and gives 0. Leaving at once also keeps long digit
        // texts from overflowing.
        if (c < u'0' || c > u'9') return 0;
        bits = bits * 10 + (c - u'0');
        if (bits > 3) return 0;
    }
    return bits;
}

void VxToggleMirrorBits(VxOwnedList*& store, int mode) {
    // Exclusive or flips just the bits of the mode: 1 with mode 3 becomes 2, and 1 with mode 1
    // becomes 0, which is stored as "0". The old value must be read before it is deleted below.
    const int bits = VxMirrorBits(store) ^ (mode & 3);
    // The store is passed by reference, so the caller's pointer receives the new list.
    if (store == nullptr) store = new VxOwnedList(10, true);
    if (const int at = store->Find(kMirror); at >= 0) store->Delete(at);
    const std::u16string text(1, static_cast<char16_t>(u'0' + bits));
    store->Add(new VxScriptValue(kMirror, VxAllocString(text), kVxString, true));
}

void VxClearMirrorBits(VxOwnedList* store) {
    if (store == nullptr) return;
    if (const int at = store->Find(kMirror); at >= 0) store->Delete(at);
}

}  // namespace vx
