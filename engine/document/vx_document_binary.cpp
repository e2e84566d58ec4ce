/*
 * Turns a document into a run of 16-bit units and back, and checks whether a given text equals
 * that run. Fields go out as a tag and its value, many only when they differ from a default, and
 * the sheets follow, each behind its own tag. Saving and comparing share the same writing helpers,
 * so both produce the same units. Reading goes tag by tag straight into the document and stops at
 * the first error, so a change of layout in the writer needs the same change in ReadField.
 */
#include "engine/document/vx_document_binary.h"

#include <cstring>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_string_buffer.h"

namespace vx {

namespace {

// These numbers are stored in files, so changing one makes existing files unreadable. Zero cannot
// become a tag, because a zero unit ends a run.
enum DocumentTag : uint16_t {
    kTagVersion = 1,
    kTagCoordinate = 2,
    kTagGridSize = 3,
    kTagZoomLineWidth = 5,
    kTagZoom = 6,
    kTagUnitText = 7,
    kTagActiveSheet = 8,
    kTagRange = 9,
    kTagCaption = 10,
    kTagBorderIcons = 11,
    kTagBorderStyle = 12,
    kTagScrollBars = 13,
    kTagWindowState = 14,
    kTagBackColor = 16,
    kTagFrontColor = 17,
    kTagPattern = 18,
    kTagPictureFile = 19,
    kTagPictureData = 20,
    kTagPaperSize = 27,
    kTagSheet = 50,
    kTagPaperBounds = 86,
    kTagPaperMargin = 87,
    kTagPaperOrientation = 89,
    kTagPaperHidden = 90,
};

// The writer leaves out paper fields equal to these; the reader does not assign them, so an absent
// field keeps what the document held before.
const VxRect kDefaultPaperBounds{0, 0, 210, 296.9};
const VxRect kDefaultPaperMargin{10, 10, 10, 10};

void AppendRect(VxStringBuffer& b, const VxRect& r) {
    b.AppendDouble(r.left);
    b.AppendDouble(r.top);
    b.AppendDouble(r.right);
    b.AppendDouble(r.bottom);
}

// The length counts 16-bit units, not characters: a surrogate pair counts as 2.
void AppendText(VxStringBuffer& b, const std::u16string& text) {
    b.AppendInt(static_cast<int32_t>(text.size()));
    b.Append(text);
}

// The target is assigned only after all four numbers were read, so a short text leaves it as it
// was.
bool ReadRect(VxBinaryCursor& c, VxRect& r) {
    double d[4];
    if (!c.ReadDoubles(d, 4)) return false;
    r = {d[0], d[1], d[2], d[3]};
    return true;
}

// One document field; read[] tells which window fields the file set.
int ReadField(VxDocument& doc, VxBinaryCursor& c, bool read[4]) {
    VxDocumentFileFields& f = doc.FileFields();
    uint16_t tag = 0, word = 0;
    int32_t i32 = 0;
    double d = 0, d2 = 0;
    std::u16string text;
    VxRect r;
    if (!c.ReadWord(tag)) return kErrReadFileFail;
    bool ok = true;
    switch (tag) {
    case kTagVersion: ok = c.ReadWord(word); if (ok) doc.SetVersion(word); break;
    case kTagCoordinate: ok = c.ReadWord(word); if (ok) doc.SetCoordinate(word); break;
    case kTagGridSize: ok = c.ReadWord(word); if (ok) doc.StoreGridSize(word); break;
    case kTagZoomLineWidth: ok = c.ReadWord(word); if (ok) doc.SetZoomLineWidth(word == 1); break;
    case kTagZoom: ok = c.ReadDouble(d); if (ok) doc.StoreZoom(d); break;
    case kTagUnitText: ok = c.ReadText(text); if (ok) doc.SetUnitProperty(text); break;
    // Only the low 16 bits count, taken as signed: 65535 becomes -1.
    case kTagActiveSheet: ok = c.ReadInt(i32); if (ok) doc.SetActiveSheetIndex(static_cast<int16_t>(i32 & 0xFFFF)); break;
    case kTagRange: ok = ReadRect(c, r); if (ok) doc.StoreRange(r); break;
    case kTagCaption: ok = c.ReadText(text); if (ok) doc.SetCaption(text); break;
    case kTagBorderIcons: ok = c.ReadWord(word); if (ok) { f.borderIcons = word; read[0] = true; } break;
    case kTagBorderStyle: ok = c.ReadWord(word); if (ok) { f.borderStyle = word; read[1] = true; } break;
    case kTagScrollBars: ok = c.ReadWord(word); if (ok) { doc.SetScrollBars(word); read[2] = true; } break;
    case kTagWindowState: ok = c.ReadWord(word); if (ok) { f.windowState = word; read[3] = true; } break;
    case kTagBackColor: ok = c.ReadInt(i32); if (ok) f.backColor = i32; break;
    case kTagFrontColor: ok = c.ReadInt(i32); if (ok) f.frontColor = i32; break;
    // Only the low byte is kept, so 258 is stored as 2.
    case kTagPattern: ok = c.ReadWord(word); if (ok) f.pattern = word & 0xFF; break;
    case kTagPictureFile: ok = c.ReadText(text); if (ok && !text.empty()) f.pictureFile = text; break;
    case kTagPictureData: ok = c.ReadText(text); if (ok && !text.empty()) f.pictureData = text; break;
    case kTagPaperBounds: ok = ReadRect(c, f.paperBounds); break;
    case kTagPaperMargin: ok = ReadRect(c, f.paperMargin); break;
    case kTagPaperSize:
        ok = c.ReadDouble(d) && c.ReadDouble(d2);
        if (ok) { f.paperWidth = d; f.paperHeight = d2; }
        break;
    case kTagPaperOrientation: ok = c.ReadWord(word); if (ok) f.paperOrientation = word; break;
    // The tag alone hides the paper; its word is read just to move past it.
    case kTagPaperHidden: ok = c.ReadWord(word); if (ok) f.paperVisible = false; break;
    // A sheet tag ends up here too, since sheets may come only after the zero unit that closes the
    // fields.
    default: return kErrUnknownNode;
    }
    return ok ? 0 : kErrReadFileFail;
}

}  // namespace

// The size is tested first, so shorter input is refused without reading past its end.
bool VxIsBinaryDocument(std::string_view bytes) {
    return bytes.size() >= 4 && bytes[0] == 'v' && bytes[1] == 0 && bytes[2] == 'x' && bytes[3] == 0;
}

namespace {

// The prefix and the document's fields, ended by their zero unit.
void WriteDocumentFields(const VxDocument& doc, VxStringBuffer& b) {
    const VxDocumentFileFields& f = doc.FileFields();
    b.Append(u"vx");
    b.AppendWord(kTagVersion);
    // The engine's own version is written, not the one the document was read with.
    b.AppendWord(kVxEngineVersion);
    if (doc.Coordinate() != 0) { b.AppendWord(kTagCoordinate); b.AppendWord(doc.Coordinate()); }
    if (doc.GridSize() != 8) { b.AppendWord(kTagGridSize); b.AppendWord(doc.GridSize()); }
    if (!doc.ZoomLineWidth()) { b.AppendWord(kTagZoomLineWidth); b.AppendWord(0); }
    if (doc.Zoom() != 1) { b.AppendWord(kTagZoom); b.AppendDouble(doc.Zoom()); }
    if (!doc.UnitProperty().empty()) { b.AppendWord(kTagUnitText); AppendText(b, doc.UnitProperty()); }
    // The first sheet is left out because the reader starts from index 0.
    int active = doc.IndexOfSheet(doc.ActiveSheet());
    if (active > 0) { b.AppendWord(kTagActiveSheet); b.AppendInt(active); }
    b.AppendWord(kTagRange);
    AppendRect(b, doc.Range());
    if (!doc.Caption().empty()) { b.AppendWord(kTagCaption); AppendText(b, doc.Caption()); }
    if (f.borderIcons != 7) { b.AppendWord(kTagBorderIcons); b.AppendWord(f.borderIcons); }
    if (f.borderStyle != 3) { b.AppendWord(kTagBorderStyle); b.AppendWord(f.borderStyle); }
    if (doc.ScrollBars() != 3) { b.AppendWord(kTagScrollBars); b.AppendWord(doc.ScrollBars()); }
    if (f.windowState != 0) { b.AppendWord(kTagWindowState); b.AppendWord(f.windowState); }
    if (f.backColor != 0xFFFFFF) { b.AppendWord(kTagBackColor); b.AppendInt(f.backColor); }
    if (f.frontColor != 0) { b.AppendWord(kTagFrontColor); b.AppendInt(f.frontColor); }
    if (f.pattern != 1) { b.AppendWord(kTagPattern); b.AppendWord(f.pattern); }
    // Only one form is written; data wins when both are set.
    if (!f.pictureData.empty()) { b.AppendWord(kTagPictureData); AppendText(b, f.pictureData); }
    else if (!f.pictureFile.empty()) { b.AppendWord(kTagPictureFile); AppendText(b, f.pictureFile); }
    if (!(f.paperBounds == kDefaultPaperBounds)) { b.AppendWord(kTagPaperBounds); AppendRect(b, f.paperBounds); }
    if (!(f.paperMargin == kDefaultPaperMargin)) { b.AppendWord(kTagPaperMargin); AppendRect(b, f.paperMargin); }
    if (f.paperWidth != 210 || f.paperHeight != 296.9) {
        b.AppendWord(kTagPaperSize);
        b.AppendDouble(f.paperWidth);
        b.AppendDouble(f.paperHeight);
    }
    if (f.paperOrientation != 1) { b.AppendWord(kTagPaperOrientation); b.AppendWord(f.paperOrientation); }
    // This zero is the tag's value, not the end of the run; the reader consumes it together with
    // the tag.
    if (!f.paperVisible) { b.AppendWord(kTagPaperHidden); b.AppendWord(0); }
    b.AppendWord(0);
}

void WriteSheetRecord(const VxSheet& sheet, VxStringBuffer& b) {
    b.AppendWord(kTagSheet);
    sheet.WriteBinary(b);
}

}  // namespace

std::u16string VxDocumentBinaryText(const VxDocument& doc) {
    VxStringBuffer b(1024000);
    WriteDocumentFields(doc, b);
    for (int i = 0; i < doc.GetSheetCount(); ++i) WriteSheetRecord(*doc.GetSheet(i), b);
    // Closes the list of sheets. A document without sheets therefore ends in two zero units, one
    // for the fields and this one.
    b.AppendWord(0);
    return b.Detach();
}

bool VxDocumentWritesBinary(const VxDocument& doc, std::u16string_view text) {
    // Written a piece at a time into one small buffer, each piece compared and dropped.
    VxStringBuffer b(64 * 1024);
    size_t at = 0;
    const auto same = [&] {
        const std::u16string_view piece = b.Text();
        // The length test comes before memcmp, so the comparison stays inside the text.
        const bool ok = b.Error() == 0 && piece.size() <= text.size() - at &&
                        std::memcmp(text.data() + at, piece.data(), piece.size() * sizeof(char16_t)) == 0;
        // This advances even after a mismatch and may pass the end of the text, where the
        // subtraction above would wrap. Callers must therefore stop at the first false.
        at += piece.size();
        b.KeepLast(0);
        return ok;
    };
    WriteDocumentFields(doc, b);
    if (!same()) return false;
    for (int i = 0; i < doc.GetSheetCount(); ++i) {
        WriteSheetRecord(*doc.GetSheet(i), b);
        if (!same()) return false;
    }
    b.AppendWord(0);
    // The text must also end here: if the form has 100 units and the text 102, every piece matches
    // but the result is false.
    return same() && at == text.size();
}

int VxReadDocumentBinary(VxDocument& doc, std::u16string_view units) {
    VxDocumentFileFields& f = doc.FileFields();
    VxBinaryCursor c(units);
    doc.SetLoaded(false);
    // Holds only until a version tag in the text replaces it.
    doc.SetVersion(kVxEngineVersion);
    doc.SetActiveSheetIndex(0);
    bool read[4] = {false, false, false, false};
    int rc = 0;
    while (rc == 0 && c.Peek() != 0) rc = ReadField(doc, c, read);
    // Every run ends with its zero unit; a text that stops before it was cut short.
    if (rc == 0 && c.AtEnd()) rc = kErrReadFileFail;
    // Steps over the zero unit after the fields, so that the next peek meets a sheet tag or the
    // closing zero.
    c.Skip();
    // The writer omits these four at their defaults, so absence means the default and must
    // overwrite what the document held. This happens even when a field failed to read.
    if (!read[0]) f.borderIcons = 7;
    if (!read[1]) f.borderStyle = 3;
    if (!read[2]) doc.SetScrollBars(3);
    if (!read[3]) f.windowState = 0;
    while (rc == 0 && c.Peek() != 0) {
        uint16_t tag = 0;
        c.ReadWord(tag);
        if (tag != kTagSheet) {
            rc = kErrUnknownNode;
            break;
        }
        // The sheet belongs to this loop until it is adopted, so a failed read deletes it here,
        // while sheets adopted earlier stay in the document.
        auto* sheet = new VxSheet(&doc);
        rc = sheet->ReadBinary(c);
        if (rc != 0) {
            delete sheet;
            break;
        }
        doc.AdoptLoadedSheet(sheet);
    }
    // The closing zero must still be ahead at this point; units after it are not looked at.
    if (rc == 0 && c.AtEnd()) rc = kErrReadFileFail;
    // The loaded state is restored on failure as well, but the finishing step runs only after a
    // complete read.
    doc.SetLoaded(true);
    if (rc == 0) VxFinishDocumentLoad(doc);
    return rc;
}

}  // namespace vx
