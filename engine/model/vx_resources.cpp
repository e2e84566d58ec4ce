// Resource data of the engine: the source form of built-in documents and library files,
// the built-in forms, and the pattern, cursor, handle-image and line-type tables.
#include "engine/model/vx_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "platform/imaging/image_codec.h"

namespace vx {

// The source texts of the built-in forms, compiled in from engine/resources/builtin; empty
// for an unknown number. Defined in the generated file vx_builtin_forms.cpp.
std::string_view VxBuiltinFormSource(int id);

// Colours keep red in the lowest byte and blue in the third, so 0x000080 is dark red and 0x800000
// dark blue. A hex digit in a 16-colour bitmap row is an index into this table, so changing the
// order recolours those bitmaps.
const std::array<int32_t, 16> kVxPalette16 = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// Appends the low byte first, as the BMP format wants, and drops anything above 16 bits. PutU32
// builds on it by sending the low half before the high one.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Gives -1 for a character that is no hex digit; the callers test for a negative result to reject
// bad input.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Widens one char to one UTF-16 unit, which is right only for ASCII such as the digits of
// std::to_string.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

/* bitmap -> "<bitmap" [ colors ] ">" row { row } "</bitmap>" */
int ReadBitmapRows(const VxXmlNode& bitmap, std::vector<uint8_t>& file, std::u16string& why) {
    // Two colours apply when the attribute is absent. An attribute without a value is read as an
    // empty string and so refused like any other number than 2 or 16.
    int colours = 2;
    for (int i = 0; i < bitmap.AttributeCount(); ++i) {
        const VxXmlNode* attr = bitmap.Attribute(i);
        if (attr->Name() != u"colors") continue;
        const std::u16string value = attr->Text() ? *attr->Text() : std::u16string();
        if (value == u"2") colours = 2;
        else if (value == u"16") colours = 16;
        else {
            why = u"colors must be 2 or 16";
            return kErrReadFileFail;
        }
    }
    // Rows are the runs between white space, so indentation and blank lines in the source add
    // nothing, and a space can never stand for a pixel.
    std::vector<std::u16string> rows;
    if (bitmap.Text()) {
        std::u16string_view text = *bitmap.Text();
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsSpace(text[i])) ++i;
            std::size_t start = i;
            while (i < text.size() && !IsSpace(text[i])) ++i;
            if (i > start) rows.emplace_back(text.substr(start, i - start));
        }
    }
    if (rows.empty()) {
        why = u"bitmap without rows";
        return kErrReadFileFail;
    }
    // The first row fixes the width that the others must have. The limits are tested before the
    // reserve below, which keeps it to 1024 x 1024 entries.
    const std::size_t width = rows[0].size();
    if (width > 1024 || rows.size() > 1024) {
        why = u"bitmap larger than 1024 pixels";
        return kErrReadFileFail;
    }
    std::vector<uint8_t> indexes;
    indexes.reserve(width * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].size() != width) {
            why = u"bitmap row " + Ascii(std::to_string(y + 1)) + u" has " + Ascii(std::to_string(rows[y].size())) +
                  u" pixels, the first has " + Ascii(std::to_string(width));
            return kErrReadFileFail;
        }
        for (char16_t c : rows[y]) {
            int index = -1;
            // With two colours "#" is index 0 (black) and "." index 1 (white), so "#.#" gives 0,
            // 1, 0. With sixteen, each hex digit is the palette index itself.
            if (colours == 2) index = c == u'#' ? 0 : c == u'.' ? 1 : -1;
            else index = HexDigit(c);
            if (index < 0) {
                why = u"bitmap row " + Ascii(std::to_string(y + 1)) + u" holds a character that is no pixel";
                return kErrReadFileFail;
            }
            indexes.push_back(static_cast<uint8_t>(index));
        }
    }
    file = VxPaletteBitmapFile(static_cast<int>(width), static_cast<int>(rows.size()), indexes,
                               colours == 2 ? 1 : 4);
    return 0;
}

// Copies the element with its attributes and children into target, turning bitmap children
// into the "picturedata" attribute of their parent. The source parser limits the depth.
int CopyExpanded(const VxXmlNode& from, VxXmlNode& target, std::u16string& why) {
    // An attribute without a value is copied as one, so that it does not turn into an attribute
    // with an empty value.
    for (int i = 0; i < from.AttributeCount(); ++i) {
        const VxXmlNode* attr = from.Attribute(i);
        if (attr->Text()) target.AddStringAttr(attr->Name(), *attr->Text());
        else target.AddValuelessAttr(attr->Name());
    }
    for (int i = 0; i < from.ChildCount(); ++i) {
        const VxXmlNode* child = from.Child(i);
        // Only children are looked at here, so a root element that is itself named bitmap is
        // copied like any other element.
        if (child->Name() == u"bitmap") {
            std::vector<uint8_t> file;
            if (int rc = ReadBitmapRows(*child, file, why); rc != 0) {
                // The row reader knows only the bitmap, so the parent's name is put in front of
                // its message to show where the fault lies. This happens once, since outer levels
                // of the recursion pass the code and message on unchanged.
                std::u16string name;
                for (int a = 0; a < from.AttributeCount(); ++a)
                    if (from.Attribute(a)->Name() == u"name" && from.Attribute(a)->Text()) name = *from.Attribute(a)->Text();
                why = u"<" + from.Name() + (name.empty() ? u"" : u" name=\"" + name + u"\"") + u">: " + why;
                return rc;
            }
            target.AddStringAttr(u"picturedata", VxBitmapPictureData(file));
            continue;
        }
        VxXmlNode* copy = child->Text() ? target.AddChild(child->Name(), *child->Text()) : target.AddChild(child->Name());
        // The copy is already attached to target when its own children are filled in, so a failure
        // leaves a partial tree, which VxExpandResourceSource never writes out.
        if (int rc = CopyExpanded(*child, *copy, why); rc != 0) return rc;
    }
    return 0;
}

}  // namespace

// With an XML declaration the parsed tree has a "?xml" node first and the root element is looked
// for beneath it; without one the first node is the root. The result is null when there is no such
// element, and it points into the tree of top, which must outlive it.
const VxXmlNode* VxRootElement(const VxXmlNode& top) {
    const VxXmlNode* first = top.Child(0);
    if (first == nullptr || first->Name() != u"?xml") return first;
    return first->Child(0);
}

// Parses the source, copies it with its bitmaps expanded, then writes the copy as a document. The
// output is cleared first and filled only at the end, so it stays empty on failure. The message
// may be null and is left untouched on success.
int VxExpandResourceSource(std::u16string_view source, std::u16string& xml, std::u16string* message) {
    xml.clear();
    std::u16string why;
    VxXmlNode top;
    int rc = top.Parse(source);
    const VxXmlNode* root = rc == 0 ? VxRootElement(top) : nullptr;
    if (rc == 0 && root == nullptr) {
        rc = kErrReadFileFail;
        why = u"no root element";
    }
    // The name "vx" only lets the node be built when there is no root; in that case rc is already
    // an error and the function returns before writing.
    VxXmlNode out(root ? std::u16string_view(root->Name()) : std::u16string_view(u"vx"));
    if (rc == 0) rc = CopyExpanded(*root, out, why);
    if (rc != 0) {
        // A specific reason found on the way wins over the general text for the code.
        if (message) *message = why.empty() ? std::u16string(ErrorText(rc)) : why;
        return rc;
    }
    VxStringBuffer buffer(4096);
    out.WriteDocument(buffer, u"utf-8");
    xml = buffer.Detach();
    return 0;
}

// Builds a complete uncompressed BMP file in memory. The indexes run row by row from the top and
// must number width x height; each must fit the bit depth, since a larger one would spill into the
// neighbouring pixel. The depth is 1 or 4.
std::vector<uint8_t> VxPaletteBitmapFile(int width, int height, const std::vector<uint8_t>& indexes,
                                         int bitsPerPixel) {
    const int colours = bitsPerPixel == 1 ? 2 : 16;
    // Rows are padded to whole groups of four bytes. Nine pixels take 4 bytes at one bit each, and
    // 8 bytes at four bits each (36 bits rounded up to 64).
    const uint32_t stride = ((static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
    // File header, info header and colour table come before the pixels: 62 bytes with two colours,
    // 118 with sixteen.
    const uint32_t offset = 14 + 40 + 4 * colours;
    const uint32_t size = offset + stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(size);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, size);
    PutU32(out, 0);
    PutU32(out, offset);
    // The 40-byte info header begins here, and the fields up to the colour table must keep this
    // order and these widths.
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(width));
    // A positive height means the rows are stored bottom up, which is why the pixel loop below
    // starts at the last row.
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<uint32_t>(bitsPerPixel));
    PutU32(out, 0);  // no compression
    PutU32(out, stride * static_cast<uint32_t>(height));
    PutU32(out, 2835);  // 72 dpi
    PutU32(out, 2835);
    PutU32(out, static_cast<uint32_t>(colours));
    PutU32(out, 0);
    for (int i = 0; i < colours; ++i) {
        // One-bit images use plain black and white, as the first two palette entries are black and
        // dark red.
        const int32_t c = bitsPerPixel == 1 ? (i == 0 ? 0 : kWhite) : kVxPalette16[static_cast<std::size_t>(i)];
        out.push_back(static_cast<uint8_t>(c >> 16));  // blue, green, red, reserved
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint8_t index = indexes[static_cast<std::size_t>(y) * width + x];
            const int bit = x * bitsPerPixel;
            // Pixels fill each byte from its high end. At one bit, x = 10 lands in byte 1 with a
            // shift of 5; at four bits, x = 3 lands in the low half of byte 1 with a shift of 0.
            row[static_cast<std::size_t>(bit / 8)] |= static_cast<uint8_t>(index << (8 - bitsPerPixel - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The text is a two-digit hex tag length, the tag, then two hex digits per byte. "07" counts the
// seven letters of "TBitmap", so a BMP file, which starts with the bytes "BM", gives
// "07TBitmap424D" and so on. VxDecodePictureData reads this form back.
std::u16string VxBitmapPictureData(const std::vector<uint8_t>& bmpFile) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string text = u"07TBitmap";
    text.reserve(text.size() + bmpFile.size() * 2);
    for (uint8_t b : bmpFile) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

// The output is emptied first and filled only after decoding succeeds, so a false result leaves an
// empty picture.
bool VxDecodePictureData(std::u16string_view text, VxPixels& out) {
    out = VxPixels{};
    if (text.size() < 2) return false;
    const int hi = HexDigit(text[0]), lo = HexDigit(text[1]);
    if (hi < 0 || lo < 0) return false;
    const std::size_t tagLength = static_cast<std::size_t>(hi * 16 + lo);
    // The second test keeps the substr below within the text. With "07" the data starts at
    // character 9; the tag's letters are skipped without being compared.
    if (tagLength > 19 || 2 + tagLength > text.size()) return false;
    std::u16string_view hex = text.substr(2 + tagLength);
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    // An odd last digit is ignored, while a character that is no hex digit, white space included,
    // fails the whole text.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int a = HexDigit(hex[i]), b = HexDigit(hex[i + 1]);
        if (a < 0 || b < 0) return false;
        bytes.push_back(static_cast<uint8_t>(a * 16 + b));
    }
    kv::imaging::RgbImage image;
    if (bytes.empty() || !kv::imaging::DecodeImage(bytes.data(), bytes.size(), image).ok()) return false;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const uint8_t* p = &image.rgb[i * 3];
        // Packs red into the lowest byte, the same layout as kVxPalette16 and kWhite, so pixels
        // can be compared directly with those colours.
        out.pixels[i] = p[0] | (p[1] << 8) | (p[2] << 16);
    }
    return true;
}

// Expands a form on its first request and keeps the result. References handed out stay valid,
// because adding entries to a std::map does not move the existing ones.
const std::u16string& VxBuiltinFormText(int id) {
    static std::map<int, std::u16string> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    std::u16string xml;
    const std::string_view source = VxBuiltinFormSource(id);
    // The sources are part of the build; one that does not expand leaves the form empty,
    // which its loader reports.
    if (!source.empty()) VxExpandResourceSource(kv::Utf8ToUtf16(source), xml, nullptr);
    // An empty result is kept too, so a form that failed is not expanded again on later calls.
    return cache.emplace(id, std::move(xml)).first->second;
}

int VxLoadResourceForm(VxDocument& document, int id) {
    const std::u16string& text = VxBuiltinFormText(id);
    // An empty form text counts as a read failure and never reaches the document reader.
    int rc = text.empty() ? kErrReadFileFail : VxReadDocumentXml(document, text);
    if (rc != 0) {
        std::u16string report(ErrorText(rc));
        // Only the reported text is cut to 512 characters; the caller still gets the full error
        // code.
        if (report.size() > 512) report.resize(512);
        ReportError(&document, report);
        return rc;
    }
    // Done after reading, so that a freshly loaded form does not count as changed by the user.
    document.ClearModified();
    return 0;
}

// Adds one picture for each sheet element, an empty one where none is found, so that position i in
// the result belongs to sheet i of the library. The pattern and cursor tables look pictures up by
// that number.
std::vector<VxPixels> VxSheetPictures(std::u16string_view xmlText) {
    std::vector<VxPixels> out;
    VxXmlNode top;
    top.Parse(xmlText);
    const VxXmlNode* root = VxRootElement(top);
    if (root == nullptr) return out;
    for (int i = 0; i < root->ChildCount(); ++i) {
        const VxXmlNode* sheet = root->Child(i);
        if (!EqualNoCase(sheet->Name(), u"sheet")) continue;
        VxPixels picture;
        const VxXmlNode* unit = nullptr;
        int units = 0;
        for (int c = 0; c < sheet->ChildCount(); ++c) {
            // This child is not a unit, so it must not spoil the count that decides whether the
            // sheet holds exactly one.
            if (EqualNoCase(sheet->Child(c)->Name(), u"programe")) continue;
            if (units++ == 0) unit = sheet->Child(c);
        }
        // The pointer is set whenever the count is 1. A sheet with several units keeps an empty
        // picture, in line with SoleUnitOfSize, which also accepts a single unit only.
        if (units == 1) {
            for (int a = 0; a < unit->AttributeCount(); ++a) {
                const VxXmlNode* attr = unit->Attribute(a);
                if (EqualNoCase(attr->Name(), u"picturedata") && attr->Text()) VxDecodePictureData(*attr->Text(), picture);
            }
        }
        out.push_back(std::move(picture));
    }
    return out;
}

namespace {

// The only unit of the sheet when it is of the class and exactly side by side units large.
const VxFilledUnit* SoleUnitOfSize(const VxSheet* sheet, double side, bool lineOnly) {
    if (sheet == nullptr || sheet->UnitCount() != 1) return nullptr;
    const VxUnit* unit = sheet->UnitAt(0);
    const int32_t cls = unit->ClassId();
    // A line is accepted in both modes, a shape only when lineOnly is false.
    if (cls != kClassLine && (lineOnly || cls != kClassShape)) return nullptr;
    VxRect bounds;
    unit->GetBounds(bounds);
    // The comparison is exact: a unit even slightly larger or smaller than side is turned down.
    if (bounds.Width() != side || bounds.Height() != side) return nullptr;
    // The class test above is what allows this cast, so a class added there must also derive from
    // VxFilledUnit.
    return static_cast<const VxFilledUnit*>(unit);
}

// The picture drawn stretched over side x side pixels: each target pixel takes the source
// pixel under its centre.
int32_t StretchedPixel(const VxPixels& picture, int side, int x, int y) {
    // Adding 0.5 takes the centre of the target pixel. For a picture 16 wide drawn over 8, x = 3
    // reads column 7; for one 4 wide it reads column 1.
    const int sx = static_cast<int>((x + 0.5) * picture.width / side);
    const int sy = static_cast<int>((y + 0.5) * picture.height / side);
    // The limits keep the source position inside the picture, which must not be empty; both table
    // builders check that first.
    return picture.At(std::min(sx, picture.width - 1), std::min(sy, picture.height - 1));
}

// Gives a shared empty picture when there are fewer pictures than sheets, so callers need only
// test Empty(). The sheet number must not be negative.
const VxPixels& PictureOf(const std::vector<VxPixels>& pictures, int sheet) {
    static const VxPixels none;
    return sheet < static_cast<int>(pictures.size()) ? pictures[static_cast<std::size_t>(sheet)] : none;
}

}  // namespace

// Entry 0 is a default one that belongs to no sheet, so sheet i is found at i + 1. A sheet becomes
// a brush when its only unit is an 8 x 8 line with a picture, and a tile otherwise.
std::vector<VxPatternInfo> VxMakePatternTable(const VxDocument& library, const std::vector<VxPixels>& pictures) {
    std::vector<VxPatternInfo> table;
    table.reserve(static_cast<std::size_t>(library.GetSheetCount()) + 1);
    table.push_back(VxPatternInfo{});
    for (int i = 0; i < library.GetSheetCount(); ++i) {
        VxPatternInfo entry;
        // The entry keeps a pointer to the library's own sheet, so the library must outlive the
        // table.
        entry.sheet = library.GetSheet(i);
        const VxPixels& picture = PictureOf(pictures, i);
        if (SoleUnitOfSize(entry.sheet, 8, true) != nullptr && !picture.Empty()) {
            entry.kind = VxPatternInfo::Kind::Brush;
            for (int y = 0; y < 8; ++y) {
                // The leftmost pixel is the highest bit, and white sets it: a row that is white
                // only at both ends becomes 0x81.
                uint8_t row = 0;
                for (int x = 0; x < 8; ++x)
                    if (StretchedPixel(picture, 8, x, y) == kWhite) row |= static_cast<uint8_t>(0x80 >> x);
                entry.rows[static_cast<std::size_t>(y)] = row;
            }
        } else {
            entry.kind = VxPatternInfo::Kind::Tile;
        }
        table.push_back(entry);
    }
    return table;
}

// Unlike the pattern table this has no leading entry, so cursor i belongs to sheet i.
std::vector<VxCursorImage> VxMakeCursorTable(const VxDocument& library, const std::vector<VxPixels>& pictures) {
    constexpr int side = VxCursorImage::kSide;
    std::vector<VxCursorImage> table;
    for (int i = 0; i < library.GetSheetCount(); ++i) {
        VxCursorImage cursor;
        const VxFilledUnit* unit = SoleUnitOfSize(library.GetSheet(i), side, false);
        const VxPixels& picture = PictureOf(pictures, i);
        if (unit == nullptr || picture.Empty()) {
            // A sheet that cannot give an image still gets an entry, which keeps the later cursors
            // at their sheet's number.
            cursor.moduleCursor = 101;
            table.push_back(cursor);
            continue;
        }
        const int32_t back = unit->BackColor();
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int32_t pixel = StretchedPixel(picture, side, x, y);
                // Each row takes four bytes, which ties this to a side of 32. For x = 10, y = 2
                // the byte is 9 and the bit 0x20.
                const std::size_t byte = static_cast<std::size_t>(y * 4 + x / 8);
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                // A bit in the AND plane alone lets the screen show through, one in the XOR plane
                // alone draws white, and neither draws black. The background is tested first, so a
                // white background becomes transparent and not white.
                if (pixel == back) cursor.andPlane[byte] |= bit;
                else if (pixel == kWhite) cursor.xorPlane[byte] |= bit;
            }
        }
        VxRect bounds;
        // The origin is measured from the same zero as the bounds, so the unit's left and top are
        // subtracted to get a position within the image.
        unit->GetBounds(bounds);
        // A hot spot off the image is moved onto its nearest edge.
        cursor.hotX = std::clamp(RoundToInt(unit->XOrigin() - bounds.left), 0, side - 1);
        cursor.hotY = std::clamp(RoundToInt(unit->YOrigin() - bounds.top), 0, side - 1);
        table.push_back(cursor);
    }
    return table;
}

namespace {

// How a handle image looks: side, mark colour, border colour, mark shape and the colour of
// the pixels outside the mark (the key colour its drawing treats as transparent).
struct HandleLook {
    int side;
    int32_t fill;
    int32_t border;
    enum Shape { Square, Diamond, Circle } shape;
    int32_t outside;
};

constexpr int32_t kKey = 0x008080;  // red 128, green 128, blue 0

// Images 0-3 are the link markers, 4 the selection handle, 5 that of a library element,
// 6 the rotation handle, 7 the node handle, 8 the handle of the unit under the mouse,
// 9-12 line end points (selected, not selected), 13-16 the point handles of lines.
constexpr HandleLook kHandleLooks[kVxHandleImageCount] = {
    {9, 0x00FF00, 0x000000, HandleLook::Square, kKey},   // free link foot
    {9, 0x0000FF, 0x000000, HandleLook::Square, kKey},   // taken link foot
    {9, 0xFFFF00, 0x000000, HandleLook::Diamond, kWhite},  // centre of a unit
    {9, 0x00FFFF, 0x000000, HandleLook::Square, kKey},   // snap point
    {7, 0x000000, 0x000000, HandleLook::Square, 0x000000},  // selection handle
    {7, 0xFF8000, 0x000000, HandleLook::Square, 0xFF8000},  // library element
    {11, 0x00FF00, 0x000000, HandleLook::Circle, 0x00FF00},  // rotation handle
    {9, 0x00FFFF, 0x000000, HandleLook::Diamond, kKey},  // node
    {7, 0x808080, 0x000000, HandleLook::Square, kKey},   // unit under the mouse
    {7, 0xFFFFFF, 0x0000FF, HandleLook::Square, kKey},   // start of a selected line
    {7, 0xFFFFFF, 0x0000FF, HandleLook::Square, kKey},   // end of a selected line
    {7, 0xFFFFFF, 0x808080, HandleLook::Square, kKey},   // start of a line not selected
    {7, 0xFFFFFF, 0x808080, HandleLook::Square, kKey},   // end of a line not selected
    {5, 0x0000FF, 0x000000, HandleLook::Square, kKey},   // inner point of a line
    {5, 0x00FF00, 0x000000, HandleLook::Square, kKey},   // bezier control point
    {13, 0xFFFFFF, 0x000000, HandleLook::Circle, kKey},  // point being dragged
    {7, 0xFFFF00, 0x000000, HandleLook::Diamond, kKey},  // join of two lines
};

// Fills the image with the outside colour and then draws the mark over it. The sides in the table
// are odd, which gives a single centre pixel at side / 2 and symmetrical marks.
VxPixels DrawHandleImage(const HandleLook& look) {
    VxPixels image;
    image.width = image.height = look.side;
    image.pixels.assign(static_cast<std::size_t>(look.side) * look.side, look.outside);
    const int half = look.side / 2;
    for (int y = 0; y < look.side; ++y) {
        for (int x = 0; x < look.side; ++x) {
            const int dx = std::abs(x - half), dy = std::abs(y - half);
            bool inside = true, edge = false;
            switch (look.shape) {
            case HandleLook::Square:
                // A square covers the whole image, so its outside colour does not show up in the
                // pixels.
                edge = x == 0 || y == 0 || x == look.side - 1 || y == look.side - 1;
                break;
            case HandleLook::Diamond:
                // With side 9 the half is 4: the border is where dx + dy is exactly 4, and a
                // corner, with 8, keeps the outside colour.
                inside = dx + dy <= half;
                edge = dx + dy == half;
                break;
            case HandleLook::Circle: {
                // Squared distances avoid a root. With side 11 the half is 5: up to 25 is inside
                // and above 16 is border, so (3, 3) with 18 is border and (2, 3) with 13 is fill.
                const int d2 = dx * dx + dy * dy;
                inside = d2 <= half * half;
                edge = inside && d2 > (half - 1) * (half - 1);
                break;
            }
            }
            if (inside) image.pixels[static_cast<std::size_t>(y) * look.side + x] = edge ? look.border : look.fill;
        }
    }
    return image;
}

}  // namespace

// All images are drawn together on the first call and then kept, so the returned reference stays
// valid. An index out of range gives an empty picture.
const VxPixels& VxHandleImage(int index) {
    static const std::vector<VxPixels> images = [] {
        std::vector<VxPixels> list;
        for (const HandleLook& look : kHandleLooks) list.push_back(DrawHandleImage(look));
        return list;
    }();
    static const VxPixels none;
    return index >= 0 && index < kVxHandleImageCount ? images[static_cast<std::size_t>(index)] : none;
}

// A line type's number is its position in this table, so an entry put in the middle would change
// the pattern of every type after it.
const std::array<std::u16string_view, kVxLineTypeCount>& VxLineTypeTable() {
    static const std::array<std::u16string_view, kVxLineTypeCount> table = {
        u"",      u"",     u"18,6",  u"3,3", u"9,6,3,6", u"9,3,3,3,3,3", u"16,16", u"16,8",
        u"16,4",  u"12,12", u"12,6", u"8,8", u"8,4",     u"4,2",         u"2,2",   u"1,1",
    };
    return table;
}

// Reads comma-separated lengths into out, which must have room for kVxMaxDashValues numbers, and
// returns how many it wrote: "18,6" gives 18 and 6 and returns 2. Values beyond that limit are
// ignored.
int VxParseDashes(std::string_view text, int* out) {
    int n = 0;
    std::size_t start = 0;
    // Allowing start to equal the size means a comma at the end adds one more value, so "4," gives
    // 4 and 0. After the last value start is past the size and the loop ends.
    while (!text.empty() && n < kVxMaxDashValues && start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const double v = std::strtod(std::string(text.substr(start, comma - start)).c_str(), nullptr);
        // The sign is dropped, and text that is no number, or one that is infinite or NaN, counts
        // as 0, so the stored lengths are not negative.
        out[n++] = RoundToInt(std::isfinite(v) ? std::fabs(v) : 0);
        start = comma + 1;
    }
    return n;
}

// A number outside the table returns 0 and leaves out untouched. Taking the array by reference
// makes the compiler check that it has the size VxParseDashes needs.
int VxLineTypeDashes(int lineType, int (&out)[kVxMaxDashValues]) {
    if (lineType < 0 || lineType >= kVxLineTypeCount) return 0;
    return VxParseDashes(kv::Utf16ToUtf8(VxLineTypeTable()[static_cast<std::size_t>(lineType)]), out);
}

}  // namespace vx
