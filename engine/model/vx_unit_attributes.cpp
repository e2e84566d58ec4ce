// Reading and writing the unit's common attributes: as XML attributes of the unit's
// element node, and as tagged fields of its binary record. Out-of-range values read from
// a file are replaced by the attribute's default; attributes no class knows are kept as
// property values in the property store until the unit has loaded.
#include <cmath>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_library_instance.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_name_index.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_unit_binary_fields.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_script_value.h"

namespace vx {

using namespace unit_fields;

namespace {

constexpr char16_t kSavedLink[] = u"SavedLink";

// C-library rules: the leading number counts, a text without one gives 0; values beyond
// 32 bits give the fallback.
int32_t ReadInt(std::u16string_view text, int32_t fallback) {
    // The two limits count as overflow when the parse also reports failure, so a text that parses
    // cleanly to 2147483647 keeps that value instead of taking the fallback.
    int32_t v = 0;
    if (!ParseIntValue(text, v) && (v == INT32_MAX || v == INT32_MIN)) return fallback;
    return v;
}

double ReadNumber(std::u16string_view text) {
    double v = 0;
    ParseNumberPrefix(text, v);
    return v;
}

bool FirstLetterIs(std::u16string_view text, char16_t upper) {
    return !text.empty() && (text[0] == upper || text[0] == upper + 32);
}

std::u16string NumberList(std::initializer_list<double> values) {
    std::u16string out;
    out.reserve(values.size() * 12);
    for (double v : values) {
        if (!out.empty()) out += u',';
        VxAppendNumber(out, v);
    }
    return out;
}

// The count is in UTF-16 units and stands in front of the text, with no terminator behind it,
// which is the form cursor.ReadText takes apart.
void AppendText(VxStringBuffer& buffer, std::u16string_view text) {
    buffer.AppendInt(static_cast<int32_t>(text.size()));
    buffer.Append(text);
}

}  // namespace

// Keeps a value in the property store under its name, replacing an earlier one.
static void StoreValue(VxOwnedList*& store, std::u16string_view name, std::u16string_view value) {
    if (store == nullptr) store = new VxOwnedList(10, true);
    std::u16string key(name);
    int existing = store->Find(key.c_str());
    // Deleting before adding keeps one value per name, so an attribute repeated in a file ends
    // with its last text.
    if (existing >= 0) store->Delete(existing);
    store->Add(new VxScriptValue(key.c_str(), VxAllocString(value), kVxString, true));
}

std::u16string VxUnitLinkText(const VxUnit& unit) {
    std::u16string text;
    // Builds pairs of partner name and foot name: links to A at foot Left and to B at foot Top
    // give A,Left,B,Top. A link without a partner is skipped together with its foot, so the
    // remaining names and feet stay paired.
    for (int i = 0; i < unit.LinkCount(); ++i) {
        const VxUnit* partner = unit.LinkedUnit(i);
        if (partner == nullptr) continue;
        if (!text.empty()) text += u',';
        text += partner->Name() + u"," + unit.LinkFootName(unit.LinkFoot(i));
    }
    return text;
}

int VxUnit::ReadXmlAttribute(std::u16string_view name, std::u16string_view value) {
    return ReadXmlAttribute(VxAttributeByName(name), value);
}

// The value arrives as it stands in the XML, so the cases for name, hint, description, link and
// library decode entities themselves. kErrUnknownNode makes LoadFromXml keep the attribute as a
// property value. A bad number is no error: it gives the default or leaves the field as it was.
int VxUnit::ReadXmlAttribute(VxAttr attr, std::u16string_view value) {
    using A = VxAttr;
    switch (attr) {
    case A::kName:
        if (VxXmlHasEntity(value)) StoreName(VxXmlUnescape(value));
        else StoreName(value);
        break;
    case A::kType: SetType(value); break;
    case A::kId: id_ = ReadInt(value, 0); break;
    case A::kTag: tag_ = ReadInt(value, 0); break;
    case A::kHint: hint_ = VxXmlUnescape(value); break;
    case A::kDescription: description_ = VxXmlUnescape(value); break;
    case A::kLink: StoreValue(propertyStore_, kSavedLink, VxXmlUnescape(value)); break;
    // An element naming a library becomes a copy of its library sheet.
    case A::kLib:
        // For other classes this code sends the attribute the way of an unknown one, so
        // LoadFromXml stores it instead of failing.
        if (ClassId() != kClassElement) return kErrUnknownNode;
        return VxReadLibraryReference(static_cast<VxElement&>(*this), VxXmlUnescape(value));
    case A::kAngle: {
        double angle = NormalizeAngle(ReadNumber(value));
        int32_t version = document_ != nullptr ? document_->Version() : kVxEngineVersion;
        // Angles of files older than this version are taken as turning the other way: 30 becomes
        // 330. An angle of 0 becomes 360, which is why the result is normalized a second time.
        // Without a document the text counts as being of the engine's own version.
        if (version < kVxVersionAlignGridAngles) angle = NormalizeAngle(360 - angle);
        angle_ = angle;
        UpdateAngleCache();
        break;
    }
    // Numbers out of range are replaced, not clipped: 150 gives 100, and so does -5. The fallback
    // of -1 lies outside the range so that an overflowing number ends at 100 too, while a text
    // without a number reads as 0.
    case A::kAlpha: alpha_ = static_cast<uint8_t>(InRange(ReadInt(value, -1), 0, 100, 100)); break;
    case A::kLocked:
        // Only the first letter counts, in either case. Locked needs a T, whereas visible and
        // enabled are stored inverted and need an F to change, so an empty or unclear text leaves
        // a unit unlocked, visible and enabled.
        state_ = FirstLetterIs(value, u'T') ? (state_ | kStateLocked) : (state_ & ~kStateLocked);
        break;
    case A::kVisible:
        state_ = FirstLetterIs(value, u'F') ? (state_ | kStateHidden) : (state_ & ~kStateHidden);
        break;
    case A::kEnabled:
        state_ = FirstLetterIs(value, u'F') ? (state_ | kStateDisabled) : (state_ & ~kStateDisabled);
        break;
    case A::kShowHint: showHint_ = !FirstLetterIs(value, u'F'); break;
    case A::kPrintable: printable_ = !FirstLetterIs(value, u'F'); break;
    case A::kShadowVisible: shadowVisible_ = !FirstLetterIs(value, u'F'); break;
    case A::kBounds: {
        double b[4];
        // The rectangle changes as a whole or not at all: fewer than four numbers, or one beyond
        // the limit as in 0,0,1e300,50, leave the old bounds. A NaN is refused as well, because
        // its comparison is false.
        if (ParseNumberList(value, b, 4) == 4 && std::fabs(b[0]) <= kMaxCoordinate &&
            std::fabs(b[1]) <= kMaxCoordinate && std::fabs(b[2]) <= kMaxCoordinate &&
            std::fabs(b[3]) <= kMaxCoordinate)
            SetRect(b[0], b[1], b[2], b[3]);
        break;
    }
    case A::kOrigin: {
        double o[2];
        if (ParseNumberList(value, o, 2) == 2 && std::fabs(o[0]) <= kMaxCoordinate &&
            std::fabs(o[1]) <= kMaxCoordinate) {
            xOrigin_ = o[0];
            yOrigin_ = o[1];
        }
        break;
    }
    case A::kCursor: cursor_ = static_cast<int16_t>(InRange(ReadInt(value, 0), 0, 0x7FFF, 0)); break;
    case A::kProtect: protect_ = static_cast<uint16_t>(InRange(ReadInt(value, 0), 0, 1023, 0)); break;
    // Coordinate turns a number of too great a size into 0, and max then lifts a negative one to
    // 0, so 1e300 and -5 both read as 0.
    case A::kZoomMin: zoomMin_ = std::max(0.0, Coordinate(ReadNumber(value))); break;
    case A::kZoomMax: zoomMax_ = std::max(0.0, Coordinate(ReadNumber(value))); break;
    case A::kSelectMode: selectMode_ = static_cast<uint8_t>(InRange(ReadInt(value, 0), 0, 1, 0)); break;
    case A::kShadowAlpha:
        shadowAlpha_ = static_cast<uint8_t>(InRange(ReadInt(value, -1), 0, 100, 100));
        break;
    case A::kShadowColor: {
        int32_t color = 0;
        shadowColor_ = ParseIntValue(value, color) ? color : 0;
        break;
    }
    case A::kShadowOffsetX: shadowOffsetX_ = Coordinate(ReadNumber(value)); break;
    case A::kShadowOffsetY: shadowOffsetY_ = Coordinate(ReadNumber(value)); break;
    default: return kErrUnknownNode;
    }
    return 0;
}

// The bounds as the writers store them: a mirrored library instance has left and right
// (top and bottom) exchanged, so that the refit after loading mirrors it again. The
// library reference, for an instance.
static VxRect StoredBounds(const VxUnit& unit, const VxOwnedList* store, const std::u16string** library) {
    VxRect b{unit.Left(), unit.Top(), unit.Right(), unit.Bottom()};
    *library = unit.ClassId() == kClassElement ? VxLibraryFileOf(static_cast<const VxElement&>(unit)) : nullptr;
    if (*library == nullptr) return b;
    const int bits = VxMirrorBits(store);
    // With the first bit set, bounds of 10,20,110,70 are written as 110,20,10,70. The exchange is
    // made in the copy, not in the unit.
    if ((bits & 1) != 0) std::swap(b.left, b.right);
    if ((bits & 2) != 0) std::swap(b.top, b.bottom);
    return b;
}

// Values equal to their default are left out, so a reader relies on the unit holding the defaults
// already. The conditions and their order match WriteBinaryAttributes: a default changed in one
// has to be changed in the other, and in the readers' fallbacks.
void VxUnit::WriteXmlAttributes(VxXmlNode& node) const {
    if (!name_.empty()) node.AddStringAttr(u"name", VxXmlEscape(name_));
    const std::u16string* library = nullptr;
    const VxRect b = StoredBounds(*this, propertyStore_, &library);
    // Before the placement: reading the reference replaces what the element holds.
    if (library != nullptr)
        node.AddStringAttr(u"lib", VxXmlEscape(VxLibraryReference(static_cast<const VxElement&>(*this))));
    if (cursor_ != 0) node.AddIntAttr(u"cursor", cursor_);
    if (!description_.empty()) node.AddStringAttr(u"description", VxXmlEscape(description_));
    if (xOrigin_ != 0 || yOrigin_ != 0) node.AddStringAttr(u"origin", NumberList({xOrigin_, yOrigin_}));
    // The test can use the unit's own edges, since exchanging them in b does not change whether
    // one of them differs from 0.
    if (ClassId() != kClassLine && (left_ != 0 || top_ != 0 || right_ != 0 || bottom_ != 0))
        node.AddStringAttr(u"bounds", NumberList({b.left, b.top, b.right, b.bottom}));
    if (angle_ != 0) node.AddDoubleAttr(u"angle", angle_);
    if (alpha_ != 100) node.AddIntAttr(u"alpha", alpha_);
    // A line starts from mode 1 and the other classes from 0, so a line in mode 0 is written and
    // one in mode 1 is not.
    if (selectMode_ != (ClassId() == kClassLine ? 1 : 0)) node.AddIntAttr(u"selectmode", selectMode_);
    if (state_ & kStateHidden) node.AddBoolAttr(u"visible", false);
    if (state_ & kStateLocked) node.AddBoolAttr(u"locked", true);
    if (state_ & kStateDisabled) node.AddBoolAttr(u"enabled", false);
    if (protect_ != 0) node.AddIntAttr(u"protect", protect_);
    if (zoomMin_ != 0) node.AddDoubleAttr(u"zoommin", zoomMin_);
    if (zoomMax_ != 0) node.AddDoubleAttr(u"zoommax", zoomMax_);
    if (tag_ != 0) node.AddIntAttr(u"tag", tag_);
    if (id_ != 0) node.AddIntAttr(u"id", id_);
    if (!hint_.empty()) node.AddStringAttr(u"hint", VxXmlEscape(hint_));
    if (!showHint_) node.AddBoolAttr(u"showHint", false);
    if (!printable_) node.AddBoolAttr(u"printable", false);
    if (shadowVisible_) node.AddBoolAttr(u"shadowvisible", true);
    if (shadowOffsetX_ != 0) node.AddDoubleAttr(u"shadowoffsetx", shadowOffsetX_);
    if (shadowOffsetY_ != 0) node.AddDoubleAttr(u"shadowoffsety", shadowOffsetY_);
    if (shadowAlpha_ != 100) node.AddIntAttr(u"shadowalpha", shadowAlpha_);
    if (shadowColor_ != 0) node.AddStringAttr(u"shadowcolor", VxColorText(shadowColor_));
    WritePropertyValues(node);
    if (LinkCount() > 0) node.AddStringAttr(u"link", VxXmlEscape(VxUnitLinkText(*this)));
}

int VxUnit::ReadXmlChild(const VxXmlNode& node) {
    // The base's only child is the script text ("programe"); other children are ignored.
    if (!EqualNoCase(node.Name(), u"programe")) return 0;
    return VxReadUnitScript(*this, node.TextView(), true);
}

void VxUnit::WriteXmlChildren(VxXmlNode& node) const {
    if (memberTable_ == nullptr) return;
    std::u16string wrapped = GetProgram(true);
    // The wrapper takes 6 characters in front and 5 behind, so fewer than 12 means an empty
    // script. The check also keeps the length computed below from going under zero.
    if (wrapped.size() < 12) return;
    // The comment wrapper keeps the text readable without escaping. A text holding "--"
    // cannot sit in a comment (it would end it early at "-->"), so it is written escaped
    // instead, which the reader decodes because it lacks the wrapper.
    std::u16string_view inner = std::u16string_view(wrapped).substr(6, wrapped.size() - 6 - 5);
    // inner looks into wrapped, so the search has to come before the move. A script containing i--
    // takes the second branch.
    if (inner.find(u"--") == std::u16string_view::npos) node.AddChild(u"programe", std::move(wrapped));
    else node.AddChild(u"programe", VxXmlEscape(GetProgram(false)));
}

void VxUnit::WriteXml(VxXmlNode& node) const {
    WriteXmlAttributes(node);
    WriteXmlChildren(node);
}

// Attributes are read first, in file order, then the children. The first error ends the load
// without calling Loaded, and what was read up to then stays in the unit.
int VxUnit::LoadFromXml(const VxXmlNode& node) {
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const VxXmlNode* attr = node.Attribute(i);
        if (!attr->HasText()) return kErrPropertySyntax;
        // The name's attribute is looked up once per name of the tree and kept in its tag
        // (the attribute's number + 1).
        unsigned tag = attr->NameTag();
        if (tag == 0) [[unlikely]] {
            // A name that is not known gets a number as well, which leads to kErrUnknownNode
            // below, so it too is looked up once. The tag is stored in a byte, so attribute
            // numbers have to stay below 255.
            tag = unsigned(VxAttributeByName(attr->Name())) + 1;
            attr->SetNameTag(uint8_t(tag));
        }
        int rc = ReadXmlAttribute(VxAttr(tag - 1), attr->TextView());
        if (rc == kErrUnknownNode) {
            StoreValue(propertyStore_, attr->Name(), VxXmlUnescape(attr->TextView()));
            rc = 0;
        }
        if (rc != 0) return rc;
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        int rc = ReadXmlChild(*node.Child(i));
        if (rc != 0) return rc;
    }
    // Has to come after the attributes and children, because until then the property store may
    // lack values such as the saved links.
    Loaded();
    return 0;
}

// The fields whose storing calls out, out of line (vx_unit_binary_fields.h).
namespace unit_fields {

[[gnu::noinline]] void TakeSparseText(VxSparseText& field, std::u16string_view text) { field = text; }

[[gnu::noinline]] void TakeStoredValue(VxOwnedList*& store, bool links, std::u16string_view name,
                                       std::u16string_view value) {
    StoreValue(store, links ? std::u16string_view(kSavedLink) : name, value);
}

}  // namespace unit_fields

int VxUnit::ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) {
    // For another class the library tag goes on to ReadUnitField, which has no case for it and
    // returns kErrUnknownNode. A binary field cannot be kept as a property the way LoadFromXml
    // does it, since the size of an unknown payload cannot be told, so that code ends the run.
    if (tag == unit_fields::kTagLibrary && ClassId() == kClassElement) {
        std::u16string_view text;
        if (!cursor.ReadText(text)) return kErrReadFileFail;
        return VxReadLibraryReference(static_cast<VxElement&>(*this), text);
    }
    return ReadUnitField(tag, cursor);
}

int VxUnit::ReadBinaryFields(VxBinaryCursor& cursor) {
    for (uint16_t tag = 0; cursor.NextTag(tag);)
        if (int rc = ReadBinaryField(tag, cursor); rc != 0) return rc;
    return 0;
}

int VxUnit::ReadBinaryAttribute(VxBinaryCursor& cursor) {
    // The copy marks the place of the tag. If the field is unknown or cut short, the cursor goes
    // back there and the caller can read the same field another way.
    const VxBinaryCursor start = cursor;
    uint16_t tag = 0;
    if (!cursor.ReadWord(tag)) return kErrReadFileFail;
    int rc = ReadBinaryField(tag, cursor);
    if (rc != 0) cursor = start;
    return rc;
}

void VxUnit::WriteBinaryAttributes(VxStringBuffer& buffer) const {
    auto tagged = [&buffer](uint16_t tag) { buffer.AppendWord(tag); };
    // The comma operator puts the tag and its payload under one condition. The payload's type has
    // to match what ReadUnitField reads for that tag: a word written where an int is expected
    // would shift the fields behind it.
    if (!name_.empty()) tagged(kTagName), AppendText(buffer, name_);
    const std::u16string* library = nullptr;
    const VxRect b = StoredBounds(*this, propertyStore_, &library);
    if (library != nullptr) tagged(kTagLibrary), AppendText(buffer, VxLibraryReference(static_cast<const VxElement&>(*this)));
    if (cursor_ != 0) tagged(kTagCursor), buffer.AppendInt(cursor_);
    if (!description_.empty()) tagged(kTagDescription), AppendText(buffer, description_);
    if (xOrigin_ != 0 || yOrigin_ != 0) tagged(kTagOrigin), buffer.AppendDouble(xOrigin_), buffer.AppendDouble(yOrigin_);
    if (ClassId() != kClassLine && (left_ != 0 || top_ != 0 || right_ != 0 || bottom_ != 0)) {
        tagged(kTagBounds);
        for (double v : {b.left, b.top, b.right, b.bottom}) buffer.AppendDouble(v);
    }
    if (angle_ != 0) tagged(kTagAngle), buffer.AppendDouble(angle_);
    if (alpha_ != 100) tagged(kTagAlpha), buffer.AppendWord(alpha_);
    if (selectMode_ != (ClassId() == kClassLine ? 1 : 0)) tagged(kTagSelectMode), buffer.AppendWord(selectMode_);
    // The stored word says visible or enabled, not hidden or disabled, so a set state bit is
    // written as 0. Locked keeps its sense and is written as 1.
    if (state_ & kStateHidden) tagged(kTagVisible), buffer.AppendWord(0);
    if (state_ & kStateLocked) tagged(kTagLocked), buffer.AppendWord(1);
    if (state_ & kStateDisabled) tagged(kTagEnabled), buffer.AppendWord(0);
    if (protect_ != 0) tagged(kTagProtect), buffer.AppendWord(protect_);
    if (zoomMin_ != 0) tagged(kTagZoomMin), buffer.AppendDouble(zoomMin_);
    if (zoomMax_ != 0) tagged(kTagZoomMax), buffer.AppendDouble(zoomMax_);
    if (tag_ != 0) tagged(kTagTag), buffer.AppendInt(tag_);
    if (id_ != 0) tagged(kTagId), buffer.AppendInt(id_);
    if (!hint_.empty()) tagged(kTagHint), AppendText(buffer, hint_);
    if (!showHint_) tagged(kTagShowHint), buffer.AppendWord(0);
    if (!printable_) tagged(kTagPrintable), buffer.AppendWord(0);
    if (shadowVisible_) tagged(kTagShadowVisible), buffer.AppendWord(1);
    if (shadowOffsetX_ != 0) tagged(kTagShadowOffsetX), buffer.AppendDouble(shadowOffsetX_);
    if (shadowOffsetY_ != 0) tagged(kTagShadowOffsetY), buffer.AppendDouble(shadowOffsetY_);
    if (shadowAlpha_ != 100) tagged(kTagShadowAlpha), buffer.AppendWord(shadowAlpha_);
    if (shadowColor_ != 0) tagged(kTagShadowColor), buffer.AppendInt(shadowColor_);
    WritePropertyValuesBinary(buffer);
    if (LinkCount() > 0) tagged(kTagLinks), AppendText(buffer, VxUnitLinkText(*this));
}

int VxUnit::ReadBinaryChild(VxBinaryCursor& cursor) {
    if (cursor.Peek() != kTagScriptText) return 0;  // left to the class
    // The script text: int32 count, the text, a zero unit. The script layer parses it.
    VxBinaryCursor probe = cursor;
    uint16_t tag = 0, zero = 1;
    std::u16string_view text;
    // The probe moves in place of the cursor, so a record that is cut short or lacks its closing
    // zero leaves the cursor on the tag.
    if (!probe.ReadWord(tag) || !probe.ReadText(text) || !probe.ReadWord(zero) || zero != 0)
        return kErrReadFileFail;
    cursor = probe;
    // The binary record holds the text as it is: no entities to decode.
    return VxReadUnitScript(*this, text, false);
}

void VxUnit::WriteBinaryChildren(VxStringBuffer& buffer) const {
    if (memberTable_ == nullptr) return;
    std::u16string text = GetProgram(false);
    if (text.size() <= 11) return;
    buffer.AppendWord(kTagScriptText);
    AppendText(buffer, text);
    buffer.AppendWord(0);
}

void VxUnit::WriteBinary(VxStringBuffer& buffer) const {
    WriteBinaryAttributes(buffer);
    // This zero closes the attribute run and the last one closes the child records. A unit without
    // a script has them side by side, and ReadBinary takes them one after the other.
    buffer.AppendWord(0);
    WriteBinaryChildren(buffer);
    buffer.AppendWord(0);
}

int VxUnit::ReadBinary(VxBinaryCursor& cursor) {
    if (int rc = ReadBinaryFields(cursor); rc != 0) return rc;
    // The run stopped at its zero, which is read here, or at the end of the data.
    uint16_t zero = 0;
    if (!cursor.ReadWord(zero)) return kErrReadFileFail;  // the run ended without its zero
    while (cursor.Peek() != 0) {
        // ReadBinaryChild may return 0 without reading anything. Comparing the positions catches
        // that; otherwise the loop would meet the same tag for ever.
        size_t before = cursor.Position();
        int rc = ReadBinaryChild(cursor);
        if (rc != 0) return rc;
        // A child record that neither the class nor the base reads ends the load.
        if (cursor.Position() == before) return kErrUnknownNode;
    }
    if (!cursor.ReadWord(zero)) return kErrReadFileFail;
    Loaded();
    return 0;
}

int VxUnit::LoadFromBuffer(std::u16string_view text) {
    if (IsBusy()) return kErrUnitBusy;
    VxXmlNode top;
    // Parsing comes before the first change, so a syntax error leaves the unit as it was. So does
    // text with no unit or with several, which returns 0.
    if (int rc = top.Parse(text); rc != 0) return rc;
    // Unit text has no root element; a declaration in front holds the units instead.
    const VxXmlNode* holder = top.ChildCount() == 1 && top.Child(0)->Name() == u"?xml" ? top.Child(0) : &top;
    if (holder->ChildCount() != 1) return 0;
    const VxXmlNode& unit = *holder->Child(0);
    // Called before the load and again after it, because the new text can move or resize the unit:
    // first for the old extent, then for the new one.
    Invalidate(true);
    ClearLinks();
    std::u16string oldName = name_;
    bool selected = (state_ & kStateSelected) != 0;
    bool sheet = ClassId() == kClassElement && (state_ & kStateSheet) != 0;
    // Sheet text for a sheet is read into the element as it stands. Otherwise the old content or
    // script goes first and the type is taken from the node's name, before the attributes are
    // read.
    if (!(unit.Name() == u"sheet" && sheet)) {
        if (ClassId() == kClassElement) static_cast<VxElement*>(this)->Clear();
        else FreeScriptTables();
        SetType(unit.Name());
    }
    int rc = LoadFromXml(unit);
    // Runs also when the load failed, since the name may have changed before the error. The parent
    // is told before the document, so that it is up to date when the notification goes out.
    if (name_ != oldName) {
        if (parent_ != nullptr) parent_->RenameChild(this);
        if (document_ != nullptr) document_->Notify(kNotifyUnitRenamed, 0, this);
    }
    state_ = selected ? (state_ | kStateSelected) : (state_ & ~kStateSelected);
    Invalidate(true);
    return rc;
}

}  // namespace vx
