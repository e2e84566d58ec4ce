// The clipboard as the engine sees it: texts in three forms, pictures and the engine's own
// unit format ("Vectrel Units"). Plain C++ has no system clipboard, so the engine talks to
// a small interface; an in-process clipboard serves by default and a host layer (Qt) may
// install one of its own that forwards to the desktop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

// Format codes of ClipboardHasFormat.
enum VxClipboardFormat : int {
    kClipOemText = 0,
    kClipText = 1,         // ANSI (GBK) bytes
    kClipUnicodeText = 2,  // UTF-16
    kClipBitmap = 3,
    kClipMetafile = 4,
    kClipUnits = 5,        // the engine's unit text, "Vectrel Units"
};

inline constexpr char16_t kVxUnitsFormatName[] = u"Vectrel Units";

class VxClipboard {
public:
    virtual ~VxClipboard() = default;
    virtual bool HasFormat(int format) const = 0;
    // Content stored under a format: UTF-16 for Unicode text and units, bytes otherwise.
    virtual std::optional<std::u16string> WideData(int format) const = 0;
    virtual std::optional<std::string> ByteData(int format) const = 0;
    // Removes every format.
    virtual void Empty() = 0;
    virtual void SetWideData(int format, std::u16string data) = 0;
    virtual void SetByteData(int format, std::string data) = 0;
};

// The clipboard in use: the in-process one unless a host installed another (null puts the
// in-process one back). The installer keeps ownership.
VxClipboard& ActiveClipboard();
void InstallClipboard(VxClipboard* clipboard);

// Formats 0 to 5; any other code gives false.
bool ClipboardHasFormat(int format);
// The text stored under the engine's unit format, or nothing.
std::optional<std::u16string> ReadClipboardUnits();
// The Unicode text when present, else the OEM text, else the ANSI text (from GBK).
std::optional<std::u16string> ReadClipboardText();
// Empties the clipboard and stores the text as Unicode text and, converted to GBK, as OEM
// and ANSI text.
void CopyTextToClipboard(std::u16string_view text);
// Stores unit text under the engine's unit format beside what the clipboard holds.
void CopyUnitsToClipboard(std::u16string_view units);

}  // namespace vx
VX_PUBLIC_END
