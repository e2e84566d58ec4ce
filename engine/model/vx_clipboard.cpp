// The engine's clipboard interface and its in-process clipboard.
#include "engine/model/vx_clipboard.h"

#include <map>

#include "common/gbk.h"

namespace vx {

namespace {

// Gives the engine one set of copy and paste functions that work on whichever clipboard is active.
// Each call looks the active one up afresh, so a newly installed clipboard serves from the next
// call on, and what the former one held is not carried over. The default clipboard keeps UTF-16
// and byte contents in separate maps keyed by format code.
bool KnownFormat(int format) { return format >= kClipOemText && format <= kClipUnits; }

class MemoryClipboard : public VxClipboard {
public:
    bool HasFormat(int format) const override { return wide_.count(format) != 0 || bytes_.count(format) != 0; }
    std::optional<std::u16string> WideData(int format) const override {
        auto it = wide_.find(format);
        return it == wide_.end() ? std::nullopt : std::optional<std::u16string>(it->second);
    }
    std::optional<std::string> ByteData(int format) const override {
        auto it = bytes_.find(format);
        return it == bytes_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Empty() override {
        wide_.clear();
        bytes_.clear();
    }
    void SetWideData(int format, std::u16string data) override { wide_[format] = std::move(data); }
    void SetByteData(int format, std::string data) override { bytes_[format] = std::move(data); }

private:
    std::map<int, std::u16string> wide_;
    std::map<int, std::string> bytes_;
};

MemoryClipboard& InProcess() {
    static MemoryClipboard clipboard;
    return clipboard;
}

// Not owned: a host must install null or another clipboard before it destroys this one.
VxClipboard* g_installed = nullptr;

}  // namespace

VxClipboard& ActiveClipboard() { return g_installed != nullptr ? *g_installed : InProcess(); }
void InstallClipboard(VxClipboard* clipboard) { g_installed = clipboard; }

// The range check comes first, so a code such as 6 or -1 never reaches an installed clipboard.
bool ClipboardHasFormat(int format) { return KnownFormat(format) && ActiveClipboard().HasFormat(format); }

std::optional<std::u16string> ReadClipboardUnits() { return ActiveClipboard().WideData(kClipUnits); }

std::optional<std::u16string> ReadClipboardText() {
    VxClipboard& clipboard = ActiveClipboard();
    // Tests presence, not length: a stored empty text is returned as it is and the byte formats
    // are not tried.
    if (auto text = clipboard.WideData(kClipUnicodeText)) return text;
    for (int format : {kClipOemText, kClipText})
        if (auto bytes = clipboard.ByteData(format)) return kv::gbk::ToUtf16(*bytes);
    return std::nullopt;
}

void CopyTextToClipboard(std::u16string_view text) {
    VxClipboard& clipboard = ActiveClipboard();
    // This also drops any unit text, so a caller that wants both forms must call
    // CopyUnitsToClipboard afterwards.
    clipboard.Empty();
    clipboard.SetWideData(kClipUnicodeText, std::u16string(text));
    std::string ansi = kv::gbk::FromUtf16(text);
    clipboard.SetByteData(kClipOemText, ansi);
    clipboard.SetByteData(kClipText, std::move(ansi));
}

void CopyUnitsToClipboard(std::u16string_view units) {
    ActiveClipboard().SetWideData(kClipUnits, std::u16string(units));
}

}  // namespace vx
