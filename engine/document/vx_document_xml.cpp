#include "engine/document/vx_document_xml.h"

#include <functional>
#include <new>

#include "common/gbk.h"
#include "engine/control/vx_doc_window.h"

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"

namespace vx {

namespace {

// Largest zoom a file may set; larger values load as 1.
constexpr double kFileZoomMax = 100000;
const VxRect kDefaultPaperBounds{0, 0, 210, 296.9};
const VxRect kDefaultPaperMargin{10, 10, 10, 10};

std::u16string RectText(const VxRect& r) {
    std::u16string text;
    for (double v : {r.left, r.top, r.right, r.bottom}) {
        if (!text.empty()) text += u',';
        VxAppendNumber(text, v);
    }
    return text;
}

bool FirstLetterIs(std::u16string_view v, char16_t upper) {
    return !v.empty() && (v[0] == upper || v[0] == char16_t(upper + 32));
}

// Four numbers each separated by one character; the rectangle keeps what was not read.
void ReadRect(std::u16string_view v, VxRect& r) {
    double d[4] = {r.left, r.top, r.right, r.bottom};
    ParseNumberList(v, d, 4);
    r = {d[0], d[1], d[2], d[3]};
}

int32_t IntOr(std::u16string_view v, int32_t fallback) {
    int32_t n = 0;
    return ParseIntValue(v, n) ? n : fallback;
}

// One root attribute. Unknown names are ignored.
int ReadRootAttribute(VxDocument& doc, VxDocumentFileFields& f, std::u16string_view name,
                      std::u16string_view v, bool read[4]) {
    auto is = [&](std::u16string_view n) { return name.size() == n.size() && EqualNoCase(name, n); };
    if (is(u"version")) {
        int32_t version = 0;
        if (!ParseIntValue(v, version) || version < kVxOldestFileVersion || version > kVxNewestFileVersion)
            return kErrWrongFileVersion;
        doc.SetVersion(version);
    } else if (is(u"coordinate")) {
        int32_t c = IntOr(v, 0);
        doc.SetCoordinate(c == 1 ? 1 : 0);
    } else if (is(u"gridsize")) {
        int32_t g = IntOr(v, 8);
        if (doc.Version() >= kVxVersionPlainGridZoom) {
            doc.SetGridSize(g >= 4 && g <= 32 ? g : 8);
        } else if (g >= 1) {
            doc.SetGridSize(g < 4 ? 4 : g > 32 ? 8 : g);
        }
    } else if (is(u"zoomlinewidth")) {
        doc.SetZoomLineWidth(FirstLetterIs(v, u'T'));
    } else if (is(u"zoom")) {
        double zoom = 1;
        if (doc.Version() >= kVxVersionPlainGridZoom) {
            if (!ParseNumber(v, zoom)) zoom = 1;
        } else {
            double z = 0;
            size_t used = ParseNumberPrefix(v, z);
            int32_t mode = 100;
            if (used < v.size() && v[used] == u',') mode = IntOr(v.substr(used + 1), 100) & 0xFF;
            if (mode == 1 || mode == 2) {
                f.fitMode = mode;
                zoom = z / 100;
            } else if (mode == 100) {
                f.fitMode = 0;
                zoom = z / 100;
            } else {
                return kErrBadString;
            }
        }
        if (!(zoom >= SystemParams().zoomMin && zoom <= kFileZoomMax)) zoom = 1;
        // A zoom outside what a host may set is not taken either.
        if (zoom >= kVxLowestZoom && zoom <= kVxHighestZoom) doc.StoreZoom(zoom);
    } else if (is(u"unit")) {
        doc.SetUnitProperty(VxXmlUnescape(v));
    } else if (is(u"activesheetindex")) {
        int32_t index = IntOr(v, 0);
        doc.SetActiveSheetIndex(index < 0 ? 0 : index);
    } else if (is(u"range")) {
        VxRect r = doc.Range();
        ReadRect(v, r);
        doc.StoreRange(r);
    } else if (is(u"caption")) {
        doc.SetCaption(VxXmlUnescape(v));
    } else if (is(u"bordericons")) {
        int32_t n = IntOr(v, 7);
        f.borderIcons = n >= 0 && n <= 7 ? n : 7;
        read[0] = true;
    } else if (is(u"borderstyle")) {
        int32_t n = IntOr(v, 0);
        f.borderStyle = n >= 0 && n <= 5 ? n : 0;
        read[1] = true;
    } else if (is(u"scrollbars")) {
        int32_t n = IntOr(v, 3);
        doc.SetScrollBars(n >= 0 && n <= 3 ? n : 3);
        read[2] = true;
    } else if (is(u"windowstate")) {
        int32_t n = IntOr(v, 0);
        f.windowState = n >= 0 && n <= 2 ? n : 0;
        read[3] = true;
    } else if (is(u"backcolor")) {
        f.backColor = IntOr(v, 0xFFFFFF);
    } else if (is(u"frontcolor")) {
        f.frontColor = IntOr(v, 0);
    } else if (is(u"pattern")) {
        int32_t n = IntOr(v, 1);
        f.pattern = static_cast<uint32_t>(n) > 255 ? 1 : n;
    } else if (is(u"picturedata") || is(u"picture")) {
        if (doc.Version() != kVxVersionPicturesNotRead && f.pictureData.empty() && f.pictureFile.empty() && !v.empty()) {
            if (is(u"picture")) f.pictureFile = VxXmlUnescape(v);
            else f.pictureData = std::u16string(v);
        }
    } else if (is(u"paperbounds")) {
        ReadRect(v, f.paperBounds);
    } else if (is(u"papermargin")) {
        ReadRect(v, f.paperMargin);
    } else if (is(u"paperwidth")) {
        double d = 0;
        if (ParseNumber(v, d)) f.paperWidth = d;
    } else if (is(u"paperheight")) {
        double d = 0;
        if (ParseNumber(v, d)) f.paperHeight = d;
    } else if (is(u"paperorientation")) {
        int32_t n = IntOr(v, 1);
        f.paperOrientation = n == 1 || n == 2 ? n : 1;
    } else if (is(u"papervisible")) {
        f.paperVisible = !FirstLetterIs(v, u'F');
    }
    return 0;
}

}  // namespace

namespace {

// The root's attributes: the document's settings.
void BuildRootAttributes(const VxDocument& doc, VxXmlNode& root) {
    const VxDocumentFileFields& f = doc.FileFields();
    root.AddIntAttr(u"version", kVxEngineVersion);
    if (doc.Coordinate() != 0) root.AddIntAttr(u"coordinate", doc.Coordinate());
    if (doc.GridSize() != 8) root.AddIntAttr(u"gridsize", doc.GridSize());
    if (!doc.ZoomLineWidth()) root.AddBoolAttr(u"zoomlinewidth", false);
    if (doc.Zoom() != 1) root.AddDoubleAttr(u"zoom", doc.Zoom());
    if (!doc.UnitProperty().empty()) root.AddStringAttr(u"unit", VxXmlEscape(doc.UnitProperty()));
    int active = doc.IndexOfSheet(doc.ActiveSheet());
    if (active > 0) root.AddIntAttr(u"activesheetIndex", active);
    root.AddStringAttr(u"range", RectText(doc.Range()));
    if (!doc.Caption().empty()) root.AddStringAttr(u"caption", VxXmlEscape(doc.Caption()));
    if (f.borderIcons != 7) root.AddIntAttr(u"bordericons", f.borderIcons);
    if (f.borderStyle != 3) root.AddIntAttr(u"borderstyle", f.borderStyle);
    if (doc.ScrollBars() != 3) root.AddIntAttr(u"scrollbars", doc.ScrollBars());
    if (f.windowState != 0) root.AddIntAttr(u"windowstate", f.windowState);
    if (f.backColor != 0xFFFFFF) root.AddStringAttr(u"backcolor", VxColorText(f.backColor));
    if (f.frontColor != 0) root.AddStringAttr(u"frontcolor", VxColorText(f.frontColor));
    if (f.pattern != 1) root.AddIntAttr(u"pattern", f.pattern);
    if (!f.pictureData.empty()) root.AddStringAttr(u"picturedata", f.pictureData);
    else if (!f.pictureFile.empty()) root.AddStringAttr(u"picture", VxXmlEscape(f.pictureFile));
    if (!(f.paperBounds == kDefaultPaperBounds)) root.AddStringAttr(u"paperbounds", RectText(f.paperBounds));
    if (!(f.paperMargin == kDefaultPaperMargin)) root.AddStringAttr(u"papermargin", RectText(f.paperMargin));
    if (f.paperWidth != 210 || f.paperHeight != 296.9) {
        root.AddDoubleAttr(u"paperwidth", f.paperWidth);
        root.AddDoubleAttr(u"paperheight", f.paperHeight);
    }
    if (f.paperOrientation != 1) root.AddIntAttr(u"paperorientation", f.paperOrientation);
    if (!f.paperVisible) root.AddBoolAttr(u"papervisible", false);
}

}  // namespace

void VxBuildDocumentNode(const VxDocument& doc, VxXmlNode& root) {
    BuildRootAttributes(doc, root);
    for (int i = 0; i < doc.GetSheetCount(); ++i) doc.GetSheet(i)->WriteXml(*root.AddChild(u"sheet"));
}

namespace {

// The declaration with the encoding name, then the tree, built and written one sheet at a
// time into the buffer; piece(last) is told after the start and after each sheet, whether
// the text is done, and a false answer (or a failed append) ends the text there.
bool WriteDocumentText(const VxDocument& document, std::u16string_view encoding, VxStringBuffer& buffer,
                       const std::function<bool(bool last)>& piece) {
    VxXmlNode root(u"vx");
    BuildRootAttributes(document, root);
    VxXmlNode::WriteDeclaration(buffer, encoding);
    // A sheet's subtree writes the same text alone as below the root.
    const int sheets = document.GetSheetCount();
    const bool open = root.WriteStart(buffer, sheets > 0);
    bool ok = piece(false);
    for (int i = 0; ok && i < sheets; ++i) {
        VxXmlNode sheet(u"sheet");
        document.GetSheet(i)->WriteXml(sheet);
        sheet.Write(buffer);
        ok = buffer.Error() == 0 && piece(false);
    }
    if (ok && open) root.WriteEnd(buffer);
    return ok && buffer.Error() == 0 && piece(true);
}

}  // namespace

std::u16string VxDocumentXmlText(const VxDocument& document, std::u16string_view encoding) {
    VxStringBuffer buffer(102400);
    WriteDocumentText(document, encoding, buffer, [](bool) { return true; });
    return buffer.Detach();
}

bool VxWriteDocumentXmlUtf8(const VxDocument& document, const std::function<bool(std::string_view)>& write) {
    // The wide buffer goes on in UTF-8 pieces of about 64 KB, both kept and reused, so that
    // they stay in the caches: the text of a large document, twice the size of its bytes in
    // wide units, is never held.
    constexpr size_t kPiece = 64 * 1024;
    VxStringBuffer buffer(102400);
    std::string bytes;
    bytes.reserve(kPiece + kPiece / 2);
    return WriteDocumentText(document, u"utf-8", buffer, [&](bool last) {
        // A piece never ends between the two halves of a pair: the first waits for the rest.
        std::u16string_view text = buffer.Text();
        const size_t held = !last && !text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00 ? 1 : 0;
        try {
            kv::AppendUtf16AsUtf8(bytes, text.substr(0, text.size() - held));
        } catch (const std::bad_alloc&) {
            return false;
        }
        buffer.KeepLast(held);
        if (!last && bytes.size() < kPiece) return true;
        const bool ok = write(bytes);
        bytes.clear();
        return ok;
    });
}

namespace {

// The document's tree, built one sheet at a time, against another of `otherSheets` sheets
// whose root, its children aside, is `otherRoot`; sameSheet(i, sheet) compares sheet i. The
// roots compare as WritesSameAs compares them: name, text and attributes, the number of
// children and, without children, whether there is a text. Every sheet of the document is
// built, in order, whatever the answer.
bool WritesSameAsOther(const VxDocument& document, const VxXmlNode& otherRoot, int otherSheets,
                       const std::function<bool(int, const VxXmlNode&)>& sameSheet) {
    VxXmlNode root(u"vx");
    BuildRootAttributes(document, root);
    const int sheets = document.GetSheetCount();
    bool same = root.StartsSameAs(otherRoot) && otherSheets == sheets && (sheets > 0 || root.HasText() == otherRoot.HasText());
    for (int i = 0; i < sheets; ++i) {
        VxXmlNode sheet(u"sheet");
        document.GetSheet(i)->WriteXml(sheet);
        same = same && sameSheet(i, sheet);
    }
    return same;
}

}  // namespace

bool VxDocumentWritesSameAs(const VxDocument& document, const VxXmlNode& other) {
    return WritesSameAsOther(document, other, other.ChildCount(),
                             [&other](int i, const VxXmlNode& sheet) { return sheet.WritesSameAs(*other.Child(i)); });
}

bool VxDocumentsWriteSame(const VxDocument& document, const VxDocument& other) {
    VxXmlNode root(u"vx");
    BuildRootAttributes(other, root);
    return WritesSameAsOther(document, root, other.GetSheetCount(), [&other](int i, const VxXmlNode& sheet) {
        VxXmlNode otherSheet(u"sheet");
        other.GetSheet(i)->WriteXml(otherSheet);
        return sheet.WritesSameAs(otherSheet);
    });
}

namespace {

// The first steps of a read: the document's settings from the root's attributes. 0 or the
// first error.
int ReadRootAttributes(VxDocument& doc, const VxXmlNode& root) {
    VxDocumentFileFields& f = doc.FileFields();
    doc.SetLoaded(false);
    doc.SetVersion(kVxEngineVersion);
    doc.SetActiveSheetIndex(0);
    bool read[4] = {false, false, false, false};
    int rc = 0;
    for (int i = 0; rc == 0 && i < root.AttributeCount(); ++i) {
        const VxXmlNode* attr = root.Attribute(i);
        if (!attr->HasText()) rc = kErrPropertySyntax;
        else rc = ReadRootAttribute(doc, f, attr->Name(), attr->TextView(), read);
    }
    if (!read[0]) f.borderIcons = 7;
    if (!read[1]) f.borderStyle = 3;
    if (!read[2]) doc.SetScrollBars(3);
    if (!read[3]) f.windowState = 0;
    return rc;
}

// The last step of a read, with the result of the steps before.
int EndRead(VxDocument& doc, int rc) {
    doc.SetLoaded(true);
    if (rc == 0) VxFinishDocumentLoad(doc);
    return rc;
}

// The root element as VxParseDocumentXml finds it in the tree of top, or null.
const VxXmlNode* RootOf(const VxXmlNode& top) {
    const VxXmlNode* first = top.Child(0);
    if (first == nullptr) return nullptr;
    return first->Name() != u"?xml" ? first : first->Child(0);
}

}  // namespace

int VxReadDocumentNode(VxDocument& doc, const VxXmlNode& root) {
    int rc = ReadRootAttributes(doc, root);
    for (int i = 0; rc == 0 && i < root.ChildCount(); ++i) rc = doc.ReadXmlChild(*root.Child(i));
    return EndRead(doc, rc);
}

int VxReadDocumentTreeOf(VxDocument& doc, const VxDocument& source) {
    VxXmlNode root(u"vx");
    BuildRootAttributes(source, root);
    int rc = ReadRootAttributes(doc, root);
    for (int i = 0; rc == 0 && i < source.GetSheetCount(); ++i) {
        VxXmlNode sheet(u"sheet");
        source.GetSheet(i)->WriteXml(sheet);
        rc = doc.ReadXmlChild(sheet);
    }
    return EndRead(doc, rc);
}

namespace {

// The root element of a parsed text (see VxParseDocumentXml).
int FindDocumentRoot(const VxXmlNode& top, bool complete, const VxXmlNode*& root) {
    // A text that ends before its root element closes was cut off: what it holds is not
    // the whole document, and a user who saved it would lose the rest.
    if (!complete) return kErrReadFileFail;
    // The parser keeps the declaration open as an element that holds the root. A text
    // without declaration has the root on top; it is taken as it stands rather than
    // reading its first sheet as the document.
    root = RootOf(top);
    return root != nullptr ? 0 : kErrReadFileFail;
}

}  // namespace

int VxParseDocumentXml(std::u16string text, VxXmlNode& top, const VxXmlNode*& root, VxXmlNode::ParseHook* hook) {
    root = nullptr;
    bool complete = false;
    if (int rc = top.ParseOwned(std::move(text), &complete, hook); rc != 0) return rc;
    return FindDocumentRoot(top, complete, root);
}

int VxParseDocumentXmlBytes(std::string_view bytes, bool utf8, VxXmlNode& top, const VxXmlNode*& root,
                            VxXmlNode::ParseHook* hook) {
    root = nullptr;
    bool complete = false;
    if (int rc = top.ParseBytes(bytes, utf8, &complete, hook); rc != 0) return rc;
    return FindDocumentRoot(top, complete, root);
}

int VxReadDocumentXml(VxDocument& document, std::u16string_view text) {
    VxXmlNode top;
    const VxXmlNode* root = nullptr;
    if (int rc = VxParseDocumentXml(std::u16string(text), top, root); rc != 0) return rc;
    return VxReadDocumentNode(document, *root);
}

// The children of the root close at depth 2, or 3 below a declaration; deeper nodes are
// no concern of the read.
VxStreamedDocumentRead::VxStreamedDocumentRead(VxDocument& document, const VxXmlNode& top)
    : ParseHook(3), document_(document), top_(top) {}

bool VxStreamedDocumentRead::Closed(VxXmlNode& node) {
    if (root_ == nullptr) root_ = RootOf(top_);
    // The root's attributes, the children of a sheet and nodes beside the root stay.
    const VxXmlNode* parent = node.Parent();
    if (root_ == nullptr || parent != root_ || root_->Child(root_->ChildCount() - 1) != &node) return false;
    if (!begun_) {
        // The root's start tag has ended before its first child: its attributes are read
        // before any sheet, as a read of the whole tree reads them.
        begun_ = true;
        attributes_ = root_->AttributeCount();
        rc_ = ReadRootAttributes(document_, *root_);
    }
    // Malformed text can give the root an attribute after a child; the whole tree would
    // have read it before every sheet, so Finish has the text read again as a whole.
    if (root_->AttributeCount() != attributes_) whole_ = true;
    // After an error the parse goes on without building: an error of the text behind it
    // (cut off, nested too deep) is what the read of the whole tree would report.
    if (rc_ == 0 && !whole_) rc_ = document_.ReadXmlChild(node);
    return true;
}

int VxStreamedDocumentRead::Finish(const VxXmlNode& root, bool& whole) {
    whole = whole_ || (begun_ && root.AttributeCount() != attributes_) || root.ChildCount() != 0;
    if (whole) return 0;
    if (!begun_) rc_ = ReadRootAttributes(document_, root);
    return EndRead(document_, rc_);
}

void VxFinishDocumentLoad(VxDocument& doc) {
    // A trial read's stand-in: the step runs on the document that takes the content.
    if (doc.LoadRecord() != nullptr) return;
    for (int i = 0; i < doc.GetSheetCount(); ++i) doc.GetSheet(i)->RunOnLoad();
    doc.Window().ApplyFormSettings();
    int index = doc.PendingSheetIndex();
    if (index < 0 || index >= doc.GetSheetCount()) index = 0;
    doc.SetActiveSheetIndex(index);
    if (doc.Version() == kVxEngineVersion) {
        doc.ClearModified();
    } else {
        doc.SetModified();
    }
}

}  // namespace vx
