// The print dialog of VxDocument::Print: the host (or a test) answers it. The dialog starts
// from the printer settings fitted to the document's page and the range of sheets, and
// returns the printer chosen, the sheets to print, the number of copies and the PDF file
// the job is written to. Without an installed dialog Print asks the file dialog of the
// platform's dialog service for the PDF file to write and prints every sheet once; a
// cancelled dialog (and a program without a user interface) prints nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_printer_settings.h"

namespace kv::draw {
class Bitmap;
class Device;
}

VX_PUBLIC_BEGIN
namespace vx {

struct VxPrintRequest {
    std::optional<std::u16string> device, driver, port;
    std::optional<VxDevMode> devMode;  // a copy the dialog may change
    std::vector<uint8_t> devNames;     // VxPrinter::GetDevNames
    int32_t minPage = 1;
    int32_t maxPage = 1;
    int32_t fromPage = 1;
    int32_t toPage = 1;
    std::u16string documentName;
};

struct VxPrintChoice {
    std::optional<std::u16string> device, driver, port;
    std::optional<VxDevMode> devMode;
    int32_t fromPage = 1;  // 1-based sheet numbers
    int32_t toPage = 1;
    int32_t copies = 1;    // 0 or less prints one copy
    std::string outputFile;  // the PDF file written, UTF-8 path
};

// Fills the choice from the request (preset with the request's values) and returns true
// to print, false to cancel.
using VxPrintDialog = std::function<bool(const VxPrintRequest&, VxPrintChoice&)>;

void SetPrintDialog(VxPrintDialog dialog);

// Resolution of printed pages in dots per inch; lowered for papers whose page image would
// not fit a bitmap.
inline constexpr int kVxPrintDpi = 300;
inline constexpr int kVxMaxCopies = 999;

// Draws a 24-bit source bitmap into the bitmap of dc with its top-left corner at (x, y)
// (client pixels: the device's viewport origin applies), pixel by pixel where it lies
// inside the destination. A source pixel equal to `transparent` (0x00BBGGRR; -1 for none)
// is skipped; at opacity 100 a pixel is copied, otherwise each channel becomes
// RoundToInt(p x source + (1 - p) x destination) with p = opacity / 100 (clamped to
// 0..100). False when either bitmap has no pixels.
bool BlendBitmap(kv::draw::Device& dc, int x, int y, const kv::draw::Bitmap& source, int opacity,
                 int64_t transparent);

}  // namespace vx
VX_PUBLIC_END
