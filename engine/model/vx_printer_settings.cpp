/*
 * Holds the selected printer as three optional names plus an optional device mode, and works out
 * paper choices and the print dialog's names block from them. LoadDefault and Set both clear first
 * and then fill the fields. The device mode is what GetDevNames, SetPaper and SetColor test before
 * doing their work, while EnumPapers needs only the device name. Paper lists are not kept: they
 * are asked for again on each use, so a change made through SetPrinterSystem also affects printers
 * that already exist.
 */
#include "engine/model/vx_printer_settings.h"

#include "engine/model/vx_text_utils.h"

namespace vx {
namespace {

// The default printer entry is read into a buffer of 255 characters.
constexpr size_t kMaxDeviceEntry = 255;
// Paper names are kept in fields of 64 characters with their terminator.
constexpr size_t kMaxPaperName = 63;

class BuiltInSystem final : public VxPrinterSystem {
public:
    std::u16string DefaultDeviceEntry() override { return u"Kestrun PDF,kvpdf,PDF:"; }
    std::optional<VxDevMode> OpenPrinter(const std::u16string& device) override {
        if (device != u"Kestrun PDF") return std::nullopt;
        VxDevMode mode;
        mode.deviceName = device;
        // Length and width are left out of the mask here; LoadDefault adds them through
        // kPageFields.
        mode.fields = VxDevMode::kOrientation | VxDevMode::kPaperSize | VxDevMode::kColor;
        return mode;
    }
    std::optional<std::vector<VxPaper>> Papers(const std::u16string& device) override {
        if (device != u"Kestrun PDF") return std::nullopt;
        return std::vector<VxPaper>{{1, u"Letter", 2159, 2794}, {5, u"Legal", 2159, 3556},
                                    {8, u"A3", 2970, 4200},     {9, u"A4", 2100, 2970},
                                    {11, u"A5", 1480, 2100},    {13, u"B5 (JIS)", 1820, 2570}};
    }
};

// Returns a reference so that SetPrinterSystem can assign through it. The function-local static is
// set up even when a static object in another file builds a printer early.
VxPrinterSystem*& InstalledSystem() {
    static VxPrinterSystem* system = nullptr;
    return system;
}

// Writes the low byte first whatever the host's byte order. A name of n characters takes 2n + 2
// bytes, matching the size() + 1 characters counted in GetDevNames.
void AppendName(std::vector<uint8_t>& block, const std::u16string& name) {
    for (char16_t c : name) {
        block.push_back(static_cast<uint8_t>(c & 0xFF));
        block.push_back(static_cast<uint8_t>(c >> 8));
    }
    block.push_back(0);
    block.push_back(0);
}

// Overwrites two bytes that must already exist, and keeps only the low 16 bits of the value.
void PutWord(std::vector<uint8_t>& block, size_t at, size_t value) {
    block[at] = static_cast<uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

VxPrinterSystem& BuiltInPrinterSystem() {
    static BuiltInSystem system;
    return system;
}

VxPrinterSystem& PrinterSystem() {
    return InstalledSystem() ? *InstalledSystem() : BuiltInPrinterSystem();
}

void SetPrinterSystem(VxPrinterSystem* system) { InstalledSystem() = system; }

VxPrinter::VxPrinter() { LoadDefault(); }

void VxPrinter::Clear() {
    device_.reset();
    driver_.reset();
    port_.reset();
    devMode_.reset();
}

void VxPrinter::LoadDefault() {
    Clear();
    std::u16string entry = PrinterSystem().DefaultDeviceEntry();
    // The cut comes before splitting because the parts are views that rely on the entry staying
    // unchanged until they are copied.
    if (entry.size() > kMaxDeviceEntry) entry.resize(kMaxDeviceEntry);
    std::u16string_view parts[3];
    size_t cursor = 0;
    for (std::u16string_view& part : parts) {
        if (cursor >= entry.size()) return;
        std::optional<size_t> next = NextToken(entry, cursor, u',', part);
        if (!next || part.empty()) return;
        cursor = *next;
    }
    std::u16string device(parts[0]);
    // The printer is opened before any field is stored, so a failure leaves the cleared state and
    // no half-filled one.
    std::optional<VxDevMode> mode = PrinterSystem().OpenPrinter(device);
    if (!mode) return;
    mode->fields |= VxDevMode::kPageFields;
    device_ = std::move(device);
    driver_ = std::u16string(parts[1]);
    port_ = std::u16string(parts[2]);
    devMode_ = std::move(mode);
}

void VxPrinter::Set(std::optional<std::u16string> device, std::optional<std::u16string> driver,
                    std::optional<std::u16string> port, std::optional<VxDevMode> devMode) {
    // The arguments were taken by value before this runs, so passing the printer's own Device() or
    // DevMode() works.
    Clear();
    device_ = std::move(device);
    driver_ = std::move(driver);
    port_ = std::move(port);
    devMode_ = std::move(devMode);
    if (devMode_) devMode_->fields |= VxDevMode::kPageFields;
}

std::vector<uint8_t> VxPrinter::GetDevNames() const {
    if (!devMode_) return {};
    const std::u16string driver = driver_.value_or(u""), device = device_.value_or(u""),
                         port = port_.value_or(u"");
    // Offsets are counted in characters; the header takes four of them.
    const size_t driverOffset = 4;
    // For "kvpdf", "Kestrun PDF" and "PDF:" the offsets are 4, 10 and 22, and the block ends after
    // 27 characters, or 54 bytes.
    const size_t deviceOffset = driverOffset + driver.size() + 1;
    const size_t outputOffset = deviceOffset + device.size() + 1;
    // The offsets are 16-bit words: names that would not fit leave no block.
    if (outputOffset + port.size() + 1 > 0xFFFF) return {};
    // The names must be appended in the order the offsets were computed. The fourth header word
    // keeps its zero.
    std::vector<uint8_t> block(8, 0);
    PutWord(block, 0, driverOffset);
    PutWord(block, 2, deviceOffset);
    PutWord(block, 4, outputOffset);
    AppendName(block, driver);
    AppendName(block, device);
    AppendName(block, port);
    return block;
}

int VxPrinter::EnumPapers(void (*callback)(const std::u16string&, int32_t, int32_t, void*),
                          void* user) const {
    if (!device_ || !callback) return 0;
    std::optional<std::vector<VxPaper>> papers = PrinterSystem().Papers(*device_);
    if (!papers) return 0;
    for (const VxPaper& paper : *papers)
        callback(paper.name.substr(0, kMaxPaperName), paper.width, paper.length, user);
    return static_cast<int>(papers->size());
}

void VxPrinter::SetPaper(int orientation, int32_t width, int32_t length) {
    if (!devMode_) return;
    devMode_->orientation = static_cast<int16_t>(orientation);
    devMode_->paperWidth = width;
    devMode_->paperLength = length;
    // Set before the search, so that every early return below leaves a user-defined paper with the
    // size already stored.
    devMode_->paperSize = VxDevMode::kUserPaper;
    if (orientation != VxDevMode::kPortrait && orientation != VxDevMode::kLandscape) return;
    std::optional<std::vector<VxPaper>> papers =
        device_ ? PrinterSystem().Papers(*device_) : std::nullopt;
    if (!papers) return;
    for (const VxPaper& paper : *papers) {
        // Papers are listed as seen in portrait: landscape 2970 x 2100 matches A4's 2100 x 2970
        // and gives number 9.
        const bool match = orientation == VxDevMode::kPortrait
                               ? paper.width == width && paper.length == length
                               : paper.width == length && paper.length == width;
        if (match) {
            devMode_->paperSize = paper.number;
            return;
        }
    }
}

void VxPrinter::SetColor(bool color) {
    if (devMode_) devMode_->color = color ? VxDevMode::kColorPrint : VxDevMode::kMonochrome;
}

}  // namespace vx
