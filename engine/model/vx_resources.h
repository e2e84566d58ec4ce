// The engine's resource data: the readable source form in which the built-in documents and
// the library files are written, the built-in documents compiled into the library (forms
// 101 to 104), and the tables made from library documents: pattern brushes, cursor images,
// handle images and the line types. Plain data; drawing code turns it into brushes and
// bitmaps of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxSheet;
class VxXmlNode;

// Built-in forms ("VXFORM" resources) by number.
inline constexpr int kVxFormArrows = 101;
inline constexpr int kVxFormAbout = 102;
inline constexpr int kVxFormPatterns = 103;
inline constexpr int kVxFormCursors = 104;

// A picture as plain pixels: colours 0x00BBGGRR, rows top to bottom.
struct VxPixels {
    int width = 0;
    int height = 0;
    std::vector<int32_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
    int32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// --- source form -------------------------------------------------------------------------
// A resource source is the XML form of a document in which a unit may hold bitmap children
// written as text, one character per pixel:
//   bitmap -> "<bitmap" [ " colors=\"2\"" | " colors=\"16\"" ] ">" row { row } "</bitmap>"
// Rows are separated by white space and all have the same length. With 2 colours (the
// default) "#" is black and "." white; with 16 colours each character is a hexadecimal
// digit indexing the standard 16-colour palette (0 black, 7 silver, 8 grey, C blue ... see
// kVxPalette16). Expanding a source replaces every bitmap by the unit's "picturedata"
// attribute, a bitmap file of 1 or 4 bits per pixel.

// The 16 standard colours, 0x00BBGGRR.
extern const std::array<int32_t, 16> kVxPalette16;

// Expands the source text into the XML text of the document (declaration "utf-8").
// 0, or kErrReadFileFail with *message (when given) saying which bitmap is wrong and why.
int VxExpandResourceSource(std::u16string_view source, std::u16string& xml, std::u16string* message);

// The document's root element in a parsed tree (below the declaration when there is one),
// or null.
const VxXmlNode* VxRootElement(const VxXmlNode& top);

// Picture data text ("07TBitmap" and the bytes in hexadecimal) of a bitmap file.
std::u16string VxBitmapPictureData(const std::vector<uint8_t>& bmpFile);
// The bitmap file (bottom-up rows, palette of 2 or 16 colours) of palette indexes, rows top
// to bottom; bitsPerPixel 1 or 4.
std::vector<uint8_t> VxPaletteBitmapFile(int width, int height, const std::vector<uint8_t>& indexes,
                                         int bitsPerPixel);
// Decodes picture data text; false (out empty) when it holds no decodable picture.
bool VxDecodePictureData(std::u16string_view text, VxPixels& out);

// --- built-in forms ----------------------------------------------------------------------
// The XML text of the built-in form, expanded from its source; empty for an unknown number.
const std::u16string& VxBuiltinFormText(int id);
// Reads the built-in form into the (empty) document and clears its modified flag. Errors
// are reported through the document's error report. 0, or kErrReadFileFail for an unknown
// number, or the reader's error.
int VxLoadResourceForm(VxDocument& document, int id);

// --- tables from library documents --------------------------------------------------------
// The picture of each sheet's only unit, as written in the document text (the "picturedata"
// of the unit element): one entry per "sheet" element in order, empty when the sheet holds
// not exactly one unit or its unit has no decodable picture.
std::vector<VxPixels> VxSheetPictures(std::u16string_view xmlText);

// One entry of the pattern table. Entry 0 is always Null; entry i stands for sheet i - 1 of
// the pattern library: an 8 x 8 two-colour brush (bit 0 takes the front colour, bit 1 the
// back colour, the leftmost pixel in the highest bit) or the sheet itself drawn as a tile.
struct VX_PUBLIC VxPatternInfo {
    enum class Kind { Null, Brush, Tile };
    Kind kind = Kind::Null;
    std::array<uint8_t, 8> rows{};
    VxSheet* sheet = nullptr;
};
// A sheet gives a brush when it holds exactly one line unit of exactly 8 by 8 with a
// picture; the picture is drawn into the 8 x 8 one-bit bitmap, white pixels giving 1 bits.
// pictures come from VxSheetPictures of the document's text.
std::vector<VxPatternInfo> VxMakePatternTable(const VxDocument& library, const std::vector<VxPixels>& pictures);

// One cursor of the cursor table: 32 x 32 AND and XOR planes (rows of 4 bytes, leftmost
// pixel in the highest bit) and the hot spot, or a copy of module cursor 101.
struct VxCursorImage {
    static constexpr int kSide = 32;
    int moduleCursor = 0;  // 101 for the stand-in copy, 0 for an image from the library
    std::array<uint8_t, 128> andPlane{};
    std::array<uint8_t, 128> xorPlane{};
    int hotX = 0;
    int hotY = 0;
};
// A sheet gives an image when it holds exactly one line or shape unit of exactly 32 by 32
// with a picture: pixels in the unit's back colour become transparent (AND 1, XOR 0), white
// stays white (AND 0, XOR 1), every other colour black (AND 0, XOR 0). The hot spot is the
// unit's origin, relative to its bounds, rounded and kept on the image. Other sheets give
// module cursor 101.
std::vector<VxCursorImage> VxMakeCursorTable(const VxDocument& library, const std::vector<VxPixels>& pictures);

// --- handle images and line types --------------------------------------------------------
inline constexpr int kVxHandleImageCount = 17;
// Handle image 0..16 (24-bit pixels, 5 by 5 to 13 by 13, the part outside the mark in the
// image's key colour); an empty picture for other numbers.
const VxPixels& VxHandleImage(int index);

inline constexpr int kVxLineTypeCount = 16;
inline constexpr int kVxMaxDashValues = 6;
// The 16 entries of the line-type table: dash and gap lengths in units of the line width,
// comma separated; entries 0 (no stroke) and 1 (solid) are empty.
const std::array<std::u16string_view, kVxLineTypeCount>& VxLineTypeTable();
// The dash values of the line type (at most six, each the rounded absolute value of its
// number); 0 for an index outside the table or an empty entry.
int VxLineTypeDashes(int lineType, int (&out)[kVxMaxDashValues]);
// The dash values of one comma-separated entry into out (room for kVxMaxDashValues).
int VxParseDashes(std::string_view text, int* out);

}  // namespace vx
VX_PUBLIC_END
