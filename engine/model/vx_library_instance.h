// Library instances: an element that stands for a sheet of a library document, a part
// drawn once in a library and placed many times. The instance keeps only its reference
// (the library document's file and, as its type string, the sheet's name), its placement
// and its own values; its content is rebuilt from the library sheet whenever it is read.
// The reference is kept beside the element rather than in it: instances are few, and
// every other element keeps its size.
#pragma once

#include <string>
#include <string_view>

namespace vx {

class VxDocument;
class VxElement;
class VxOwnedList;
class VxUnit;

// The library document's full file name, or null for an ordinary element.
const std::u16string* VxLibraryFileOf(const VxElement& element);
// The library document's file name becomes the element's reference; null makes the element
// an ordinary one again.
void VxSetLibraryFile(const VxElement& element, const VxDocument* library);
// True while the element is being filled from its library sheet: its after-load step then
// does nothing.
bool VxLibraryFilling(const VxElement& element);
// An element that goes takes its reference with it.
void VxForgetLibraryFile(const VxElement* element);

// Reads "lib" (binary tag 34). The library document is the element's own for an empty
// value, else the value expanded against the document's file, failing that against the
// engine's folder, both within the confined folders ("http:" names are refused), opened
// through the cache of library documents (with its scripts blocked when the document's
// are). The sheet named by the element's type string (a plain sheet of one element stands
// for that element) is copied into the element, which keeps its name and becomes
// visible. 0, also for a library without that sheet (the element then stays an ordinary
// one); kErrCannotOpenFile when there is no library document or the sheet reaches itself
// again through its instances.
int VxReadLibraryReference(VxElement& element, std::u16string_view value);

// The sheet (or the one element of a plain sheet) an instance stands for, looked up again
// in its library; null when the library or the sheet is gone.
const VxUnit* VxLibrarySource(const VxElement& element);

// The text "lib" is written with: empty for the own document, the bare file name for a
// library in the engine's folder, else the name relative to the document's file; the full
// name in unit text that leaves its document (VxFullPictureNames).
std::u16string VxLibraryReference(const VxElement& element);

// The library document of that full file name from the cache, read once in run mode
// without error messages; its scripts are blocked when scriptsBlocked is set (a separate
// copy). Null when it does not load, and for a file whose load is under way (a library that
// reaches itself through another).
VxDocument* VxLoadLibraryDocumentFor(std::u16string_view fileName, bool scriptsBlocked);

// The instance's "mirror" value in a unit's property store: bit 1 mirrored horizontally,
// bit 2 vertically. Toggle flips the bits the mirror mode has (1, 2 or 3), making the store
// and the value when missing; Clear drops the value.
int VxMirrorBits(const VxOwnedList* store);
void VxToggleMirrorBits(VxOwnedList*& store, int mode);
void VxClearMirrorBits(VxOwnedList* store);

// While one lives, units write only the published functions with a body of their scripts:
// an instance's own script, whose other members come from its library sheet.
class VxPublishedScriptOnly {
public:
    VxPublishedScriptOnly() { ++Depth(); }
    ~VxPublishedScriptOnly() { --Depth(); }
    VxPublishedScriptOnly(const VxPublishedScriptOnly&) = delete;
    VxPublishedScriptOnly& operator=(const VxPublishedScriptOnly&) = delete;
    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};

}  // namespace vx
