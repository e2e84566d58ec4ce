// VxPrinter: the printer documents print to: its device, driver and port names and its
// device mode (paper, orientation, colour). It starts as the host's default printer, takes
// the choice of the print dialog, builds the dialog's device-names block, lists the
// printer's papers and fits the device mode to a document's page.
//
// The printers themselves come from a VxPrinterSystem. The built-in one offers a single
// PDF printer with the common paper sizes, so that a host without printers still prints
// (to PDF files); hosts and tests may install their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

// The device mode: the printer driver's paper, orientation and colour settings.
struct VxDevMode {
    // Field-mask bits: which of the values below the driver is to honour.
    static constexpr uint32_t kOrientation = 0x00000001;
    static constexpr uint32_t kPaperSize = 0x00000002;
    static constexpr uint32_t kPaperLength = 0x00000004;
    static constexpr uint32_t kPaperWidth = 0x00000008;
    static constexpr uint32_t kColor = 0x00000800;
    static constexpr uint32_t kPageFields = kOrientation | kPaperSize | kPaperLength | kPaperWidth | kColor;

    static constexpr int16_t kPortrait = 1;
    static constexpr int16_t kLandscape = 2;
    static constexpr int16_t kUserPaper = 256;  // paper number of a user-defined size
    static constexpr int16_t kMonochrome = 1;
    static constexpr int16_t kColorPrint = 2;

    std::u16string deviceName;
    uint32_t fields = 0;
    int16_t orientation = kPortrait;
    int16_t paperSize = 9;      // the driver's paper number
    int32_t paperLength = 2970;  // tenths of a millimetre
    int32_t paperWidth = 2100;   // tenths of a millimetre
    int16_t color = kColorPrint;

    bool operator==(const VxDevMode&) const = default;
};

// One paper a printer offers; sizes in tenths of a millimetre, as seen in portrait.
struct VxPaper {
    int16_t number = 0;
    std::u16string name;  // at most 63 characters
    int32_t width = 0;
    int32_t length = 0;
};

// What the host knows about its printers.
class VxPrinterSystem {
public:
    virtual ~VxPrinterSystem() = default;
    // The default printer as "name,driver,port"; empty when there is none.
    virtual std::u16string DefaultDeviceEntry() = 0;
    // The driver's current device mode of the printer; nothing when it cannot be opened.
    virtual std::optional<VxDevMode> OpenPrinter(const std::u16string& device) = 0;
    // The printer's papers in the driver's order; nothing when the list cannot be read.
    virtual std::optional<std::vector<VxPaper>> Papers(const std::u16string& device) = 0;
};

// The built-in system: one printer "Kestrun PDF" (driver "kvpdf", port "PDF:") whose device
// mode starts on A4 portrait in colour, with Letter, Legal, A3, A4, A5 and B5 papers.
VxPrinterSystem& BuiltInPrinterSystem();
// The system VxPrinter asks; the built-in one unless another was installed. Passing null
// goes back to the built-in one. The caller keeps the installed object alive.
VxPrinterSystem& PrinterSystem();
void SetPrinterSystem(VxPrinterSystem* system);

class VxPrinter {
public:
    // Starts as the default printer (LoadDefault).
    VxPrinter();

    // Clears, then takes the default printer of the printer system: its entry is split at
    // commas into name, driver and port; when a part is missing or the printer cannot be
    // opened the settings stay empty. Otherwise the names are kept and the driver's device
    // mode is taken with the page fields added to its mask.
    void LoadDefault();
    // Replaces the settings by the names given (an absent name stays absent) and the
    // device mode, adding the page fields to its mask.
    void Set(std::optional<std::u16string> device, std::optional<std::u16string> driver,
             std::optional<std::u16string> port, std::optional<VxDevMode> devMode);
    void Clear();

    // The device-names block of the print dialog: four 16-bit words (driver, device and
    // output offsets in characters, default flag 0), then the driver, device and port names
    // each with a zero terminator, all UTF-16 little-endian. Empty without a device mode.
    std::vector<uint8_t> GetDevNames() const;
    // Calls back once per paper of the printer (name, width, length in tenths of a
    // millimetre, user data), in the driver's order. Returns the number of papers.
    int EnumPapers(void (*callback)(const std::u16string& name, int32_t width, int32_t length, void* user),
                   void* user) const;
    // Fits the device mode to a page: orientation (1 portrait, 2 landscape) and paper width
    // and length as seen in that orientation, in tenths of a millimetre. The paper number
    // is the first of the driver's papers with that size (its width and length exchanged in
    // landscape), or 256 (user-defined) when none matches, the orientation is neither 1 nor
    // 2, or the paper list cannot be read. Nothing happens without a device mode.
    void SetPaper(int orientation, int32_t width, int32_t length);
    // Colour (2) or monochrome (1) printing; nothing happens without a device mode.
    void SetColor(bool color);

    const std::optional<std::u16string>& Device() const { return device_; }
    const std::optional<std::u16string>& Driver() const { return driver_; }
    const std::optional<std::u16string>& Port() const { return port_; }
    const std::optional<VxDevMode>& DevMode() const { return devMode_; }
    bool IsEmpty() const { return !devMode_.has_value(); }

private:
    std::optional<std::u16string> device_;
    std::optional<std::u16string> driver_;
    std::optional<std::u16string> port_;
    std::optional<VxDevMode> devMode_;
};

}  // namespace vx
VX_PUBLIC_END
