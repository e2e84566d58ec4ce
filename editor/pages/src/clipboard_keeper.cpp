// Keeping the user's clipboard across a page's transfer.
#include "pages/clipboard_keeper.h"

#include "engine/api/model.h"

namespace kv::pages {

namespace {

// Copies clipboard formats 0 to 5 on construction and puts them back on destruction, so a page can
// use the clipboard in between; IsWide picks the accessor for a format.
bool IsWide(int format) { return format == vx::kClipUnicodeText || format == vx::kClipUnits; }

}  // namespace

ClipboardKeeper::ClipboardKeeper() {
  vx::VxClipboard& clipboard = vx::ActiveClipboard();
  for (int f = 0; f < 6; ++f) {
    if (!clipboard.HasFormat(f)) continue;
    if (IsWide(f))
      wide_[size_t(f)] = clipboard.WideData(f);
    else
      bytes_[size_t(f)] = clipboard.ByteData(f);
  }
}

ClipboardKeeper::~ClipboardKeeper() {
  vx::VxClipboard& clipboard = vx::ActiveClipboard();
  // Emptied first, or formats added by the transfer would stay beside the restored ones.
  clipboard.Empty();
  for (int f = 0; f < 6; ++f) {
    if (wide_[size_t(f)]) clipboard.SetWideData(f, *wide_[size_t(f)]);
    if (bytes_[size_t(f)]) clipboard.SetByteData(f, *bytes_[size_t(f)]);
  }
}

}  // namespace kv::pages
