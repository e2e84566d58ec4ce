// Fill and stroke of filled units: setters through the change hub, change application with
// inverse, file attributes, client bounds and outline path operations.
#include "engine/model/vx_filled_unit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_name_index.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_unit_binary_fields.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_value.h"
#ifndef KV_ENGINE_NO_DRAW
#include "engine/model/vx_picture.h"
#endif

namespace vx {

using namespace unit_fields;

namespace {

// Takes the fallback when the text does not parse as an integer. The callers pass 0 for line and
// front colour and 0xFFFFFF for back colour, the same values the writers below leave out.
int32_t ReadColor(std::u16string_view text, int32_t fallback) {
    int32_t value = 0;
    return ParseIntValue(text, value) ? value : fallback;
}

}  // namespace

// A decimal integer at the start of the text; no number reads as 0.
int32_t VxLeadingInt(std::u16string_view text) {
    // One to nine digits and nothing else, as nearly every such value is, read directly.
    if (int32_t v; !text.empty() && text[0] != u'$' && number_detail::ReadPlainIntValue(text, v)) return v;
    // Reached by what the direct read declines, such as a text starting with '$'. The general
    // parser works in double, so the result is cut back to 32 bits afterwards.
    double value = 0;
    ParseNumberPrefix(text, value);
    return VxCutToInt32(value);
}

// Attribute names are matched without regard to case.
bool VxAttributeNameIs(std::u16string_view a, std::u16string_view b) {
    // Unequal lengths end here, which also keeps b[i] in range below. Only A to Z are folded, by
    // adding 32 ('A' is 65, 'a' is 97); other letters have to match exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

VxFilledUnit::VxFilledUnit(VxDocument* document) : VxUnit(document) {}

namespace {

// The type tag that marks a member table entry as a label. AddLabel stores it and LabelOf tests
// it, so both have to use this one value.
constexpr int32_t kLabelType = kVxObjectBase + kVxClassText;
// The record tag of a label child in the binary form.
constexpr uint16_t kTagLabel = 53;

// The member table also holds entries that are not labels. The type test is what makes the cast
// valid; other entries and a null value give null.
VxText* LabelOf(const VxScriptValue* value) {
    return value != nullptr && value->type == kLabelType ? static_cast<VxText*>(value->payload.obj) : nullptr;
}

}  // namespace

// The table entries do not own their labels, so the texts are deleted here. Each entry is made to
// forget its text first, because the entry is still in the table once the text is gone.
VxFilledUnit::~VxFilledUnit() {
    ReplacePicture(nullptr);
    if (memberTable_ == nullptr) return;
    for (int i = 0; i < memberTable_->Count(); ++i) {
        VxScriptValue* value = memberTable_->At(i);
        if (VxText* text = LabelOf(value)) {
            value->Forget();
            delete text;
        }
    }
}

int VxFilledUnit::LabelCount() const {
    int n = 0;
    for (int i = 0; memberTable_ != nullptr && i < memberTable_->Count(); ++i) n += LabelOf(memberTable_->At(i)) != nullptr;
    return n;
}

// The index counts labels, not table positions: index-- is reached only for an entry that is a
// label. With entries value, label A, label B, LabelAt(1) skips the value, steps past A and
// returns B. An index past the last label gives null, which is what ends the label loops in this
// class.
VxText* VxFilledUnit::LabelAt(int index) const {
    for (int i = 0; memberTable_ != nullptr && i < memberTable_->Count(); ++i)
        if (VxText* text = LabelOf(memberTable_->At(i)); text != nullptr && index-- == 0) return text;
    return nullptr;
}

// Here position is a table index, unlike the index of LabelAt. It is left one past the label
// returned, so a caller starting at 0 and passing the same variable again visits each label in one
// walk of the table. Null means no label is left.
VxUnit* VxFilledUnit::NextChild(int& position) const {
    for (; memberTable_ != nullptr && position >= 0 && position < memberTable_->Count(); ++position)
        if (VxText* text = LabelOf(memberTable_->At(position))) {
            ++position;
            return text;
        }
    return nullptr;
}

namespace {

// Out of line, so that a unit without a member table is moved without the frame the walk
// needs.
[[gnu::noinline]] void MoveLabelsToDocument(const VxOwnedList& table, VxDocument* document) {
    for (int i = 0; i < table.Count(); ++i)
        if (VxText* text = LabelOf(table.At(i))) text->MoveToDocument(document);
}

}  // namespace

void VxFilledUnit::MoveToDocument(VxDocument* document) {
    // The walk VxUnit does through NextChild, without a call for each entry.
    document_ = document;
    if (memberTable_ != nullptr) MoveLabelsToDocument(*memberTable_, document);
}

// The unit takes over the text: the destructor or RemoveLabel deletes it later. The entry is named
// from text->Name() at this moment, so a label has to be named or loaded before it is added. The
// table is created with the first label.
void VxFilledUnit::AddLabel(VxText* text) {
    if (text == nullptr) return;
    text->SetLabelOwner(this);
    if (memberTable_ == nullptr) memberTable_ = new VxOwnedList(10, true);
    // Not owned by the entry: the unit deletes its labels itself.
    memberTable_->Add(new VxScriptValue(text->Name().c_str(), text, kLabelType));
}

// Returns the first label when there is one, so repeated calls do not add more. Otherwise it makes
// one with default settings.
VxText* VxFilledUnit::SetLabel() {
    if (LabelCount() > 0) return LabelAt(0);
    auto* text = new VxText(document_);
    text->StoreName(u"text1");
    text->SetLabelOwner(this);
    text->Loaded();
    // These go straight to the label's ApplyChange and not through SendChange, as they set up a
    // label that is not yet attached to the table.
    const std::pair<int32_t, int32_t> settings[] = {{kChangeTextAlign, 5}, {kChangeBorder, 0}, {kChangePattern, 0}};
    for (auto [code, value] : settings) {
        VxChange c(text, code, value);
        text->ApplyChange(c);
    }
    // The label has to be in the table before the layout, since LabelAt finds labels only there.
    AddLabel(text);
    LayoutLabels();
    return text;
}

// Deletes the labels in table order and stops at the first busy one with kErrUnitBusy. Labels
// ahead of the busy one are gone by then; it and those after it stay. Without labels the result is
// 0.
int VxFilledUnit::RemoveLabel() {
    Invalidate(true);
    // The index moves on only past entries that are not labels. After a Delete the next entry
    // takes the same position, so stepping then would skip it.
    for (int i = 0; memberTable_ != nullptr && i < memberTable_->Count();) {
        VxScriptValue* value = memberTable_->At(i);
        VxText* text = LabelOf(value);
        if (text == nullptr) {
            ++i;
            continue;
        }
        if (text->IsBusy()) return kErrUnitBusy;
        // The entry lets go of the text before it is removed, so that the text is deleted once, by
        // the line after the removal.
        value->Forget();
        memberTable_->Delete(i);
        delete text;
    }
    return 0;
}

// Gives each label the unit's frame less the inset on all four sides. Origin and angle are set
// first, then the label is moved, then sized. The arguments are differences taken from the label's
// current frame, so each change has to be applied before the next one is computed.
void VxFilledUnit::FitLabels(VxPoint inset) {
    for (int i = 0; VxText* label = LabelAt(i); ++i) {
        auto apply = [label](VxChange c) { label->ApplyChange(c); };
        apply(VxChange(label, kChangeOrigin, 0, (left_ + right_) / 2, (top_ + bottom_) / 2));
        apply(VxChange(label, kChangeAngle, 0, 0));
        // For a unit from 10 to 110 across, an inset of 4 and a label from 0 to 50, the move is 4
        // + 10 - 0 = 14, giving 14 to 64. The right edge then changes by 100 - 8 - 50 = 42 and
        // ends at 106, 4 short of the unit's edge.
        apply(VxChange(label, kChangeMoveInFrame, 0, inset.x + left_ - label->Left(), inset.y + top_ - label->Top()));
        apply(VxChange(label, kChangeRight, 0, (right_ - left_) - 2 * inset.x - (label->Right() - label->Left())));
        apply(VxChange(label, kChangeBottom, 0, (bottom_ - top_) - 2 * inset.y - (label->Bottom() - label->Top())));
    }
}

void VxFilledUnit::Mirror(int mode, double x, double y) {
    VxUnit::Mirror(mode, x, y);
    // Taken after the unit itself has been mirrored: the labels are mirrored about the unit's new
    // centre, not about x, y.
    const VxPoint centre = GetCenter();
    for (int i = 0; VxText* label = LabelAt(i); ++i) label->Mirror(mode, centre.x, centre.y);
}

// Labels hold their own coordinates, so they are shifted by the same amount as the unit.
void VxFilledUnit::OffsetBy(double dx, double dy) {
    VxUnit::OffsetBy(dx, dy);
    for (int i = 0; VxText* label = LabelAt(i); ++i) label->OffsetBy(dx, dy);
}

// A text child becomes a label; other children go to the base class. The node's name is kept as
// the label's type, so that WriteXmlChildren writes it back under the same name. A label that
// fails to load is deleted and its error returned, with the member table untouched.
int VxFilledUnit::ReadXmlChild(const VxXmlNode& node) {
    if (!VxAttributeNameIs(node.Name(), u"text")) return VxUnit::ReadXmlChild(node);
    auto* text = new VxText(document_);
    text->SetType(node.Name());
    text->SetLabelOwner(this);
    if (int rc = text->LoadFromXml(node); rc != 0) {
        delete text;
        return rc;
    }
    AddLabel(text);
    return 0;
}

void VxFilledUnit::WriteXmlChildren(VxXmlNode& node) const {
    for (int i = 0; VxText* label = LabelAt(i); ++i)
        label->WriteXml(*node.AddChild(label->Type().empty() ? std::u16string_view(u"text") : label->Type()));
    VxUnit::WriteXmlChildren(node);
}

int VxFilledUnit::ReadBinaryChild(VxBinaryCursor& cursor) {
    if (cursor.Peek() != kTagLabel) return VxUnit::ReadBinaryChild(cursor);
    // The label is read through a copy of the cursor, with the tag skipped. The caller's cursor
    // moves only after success, so after an error it still stands at the label's tag.
    VxBinaryCursor probe = cursor;
    probe.Skip();
    auto* text = new VxText(document_);
    text->SetLabelOwner(this);
    if (int rc = text->ReadBinary(probe); rc != 0) {
        delete text;
        return rc;
    }
    cursor = probe;
    AddLabel(text);
    return 0;
}

// Each label is preceded by the tag that ReadBinaryChild peeks at and skips. Labels come before
// the base class's children.
void VxFilledUnit::WriteBinaryChildren(VxStringBuffer& buffer) const {
    for (int i = 0; VxText* label = LabelAt(i); ++i) {
        buffer.AppendWord(kTagLabel);
        label->WriteBinary(buffer);
    }
    VxUnit::WriteBinaryChildren(buffer);
}

bool VxFilledUnit::SendChange(VxChange change) { return Notify(std::move(change)); }

// The setters drop the result of SendChange and return 0. Values are checked in ApplyChange, not
// here.
int VxFilledUnit::SetBackColor(int32_t value) { SendChange(VxChange(this, kChangeBackColor, value)); return 0; }
int VxFilledUnit::SetFrontColor(int32_t value) { SendChange(VxChange(this, kChangeFrontColor, value)); return 0; }
int VxFilledUnit::SetLineColor(int32_t value) { SendChange(VxChange(this, kChangeLineColor, value)); return 0; }
int VxFilledUnit::SetLineType(int32_t value) { SendChange(VxChange(this, kChangeLineType, value)); return 0; }
int VxFilledUnit::SetPattern(int32_t value) { SendChange(VxChange(this, kChangePattern, value)); return 0; }
int VxFilledUnit::SetLineWidth(double value) {
    SendChange(VxChange(this, kChangeLineWidth, 0, value));
    return 0;
}

// The base class has the first go, and only a change it does not handle reaches the switch. A
// field change that takes effect leaves the old value in the record, so applying the record again
// reverses it: with width 1 and c.x 3, the width becomes 3 and c.x 1. A value equal to the current
// one is not handled and leaves the record as it was.
bool VxFilledUnit::ApplyChange(VxChange& c) {
    bool handled = VxUnit::ApplyChange(c);
    if (!handled) {
        switch (c.code) {
        case kChangeLineType: {
            uint8_t value = static_cast<uint8_t>(c.intArg);
            if (value == lineType_) break;
            Invalidate(true);
            c.intArg = lineType_;
            lineType_ = value;
            handled = true;
            break;
        }
        case kChangeLineWidth: {
            // A width that is no number or negative would poison the bounds.
            if (!std::isfinite(c.x) || c.x < 0 || c.x == lineWidth_) break;
            // The line width is part of the client bounds. The first call works with the old
            // width; the cached bounds are then dropped, so that the second works with the new
            // one.
            Invalidate(true);
            std::swap(lineWidth_, c.x);
            InvalidateBoundsCache();
            Invalidate(false);
            handled = true;
            break;
        }
        case kChangeLineColor:
        case kChangeBackColor:
        case kChangeFrontColor: {
            // The three colours differ only in the field they refer to. They do not enter the
            // client bounds, so the bounds cache stays.
            int32_t& field = c.code == kChangeLineColor ? lineColor_
                             : c.code == kChangeBackColor ? backColor_ : frontColor_;
            if (field == c.intArg) break;
            std::swap(field, c.intArg);
            Invalidate(false);
            handled = true;
            break;
        }
        case kChangePattern: {
            // The range check comes before the cast, so the stored byte equals the requested code.
            // 300 or -1 is refused and the old pattern stays.
            if (c.intArg < 0 || c.intArg > 255 || c.intArg == pattern_) break;
            int32_t old = pattern_;
            pattern_ = static_cast<uint8_t>(c.intArg);
            Invalidate(pattern_ == 0);
            c.intArg = old;
            handled = true;
            break;
        }
        case kChangePicture: handled = ApplyPictureChange(c); break;
        default: break;
        }
    }
    // Rotated labels recompute their rotated fonts.
    if (c.code == kChangeAngle || c.code == kChangeRotateBy)
        for (int i = 0; VxText* label = LabelAt(i); ++i) {
            VxChange follow(label, kChangeRotateBy, 0, 0);
            label->ApplyChange(follow);
        }
    // A move inside the frame (code 2) leaves the labels behind unless they are laid out too.
    if (handled && c.code >= kChangeMoveInFrame && c.code <= kChangeBottom) LayoutLabels();
    return handled;
}

// --- picture -------------------------------------------------------------------------------

#ifndef KV_ENGINE_NO_DRAW

bool VxFilledUnit::IsFilled() const {
    // Codes 0, 254 and 255 can be stored but do not count as a fill; with them the unit is filled
    // only if it holds a picture that is not empty.
    return (pattern_ >= 1 && pattern_ <= 253) || (picture_ != nullptr && !picture_->IsEmpty());
}

// Takes ownership of the picture and deletes the one held before, so the held picture itself must
// not be passed in. An empty picture is deleted and counts as none. The unloaded name is cleared
// too, so a caller that wants to keep a name has to assign it after this call.
void VxFilledUnit::ReplacePicture(VxPicture* picture) {
    unloadedPicture_.clear();
    if (picture != nullptr && picture->IsEmpty()) {
        delete picture;
        picture = nullptr;
    }
    delete picture_;
    picture_ = picture;
}

void VxFilledUnit::ReadPictureFile(std::u16string_view name) {
    // A picture already held wins, and ReadPictureData makes the same test. Of a file name and
    // embedded data, the first that yields a picture is used.
    if (picture_ != nullptr) return;
    const std::u16string path = ResolvePath(document_ != nullptr ? document_->FileName() : std::u16string(), name);
    if (!path.empty()) {
        auto* picture = new VxPicture();
        picture->LoadFromFile(path, false);
        ReplacePicture(picture);
    }
    // A name whose file gave no picture is kept as written, so that saving the document writes it
    // out again. This has to follow ReplacePicture, which clears it.
    if (picture_ == nullptr && !name.empty()) unloadedPicture_.assign(name);
}

void VxFilledUnit::ReadPictureData(std::u16string_view text) {
    if (picture_ == nullptr) ReplacePicture(new VxPicture(text));
}

bool VxFilledUnit::ApplyPictureChange(VxChange& c) {
    // The requested name is moved out first, because c.text is then overwritten with the current
    // one.
    std::optional<std::u16string> name = std::move(c.text);
    const std::u16string base = document_ != nullptr ? document_->FileName() : std::u16string();
    // The record takes the current file name back, for undo, in the form that resolves to
    // the same file again.
    c.text = unloadedPicture_.empty() ? std::nullopt : std::optional<std::u16string>(unloadedPicture_.str());
    if (picture_ != nullptr && picture_->FileName()) c.text = MakeRelativePath(base, *picture_->FileName());
    // No name removes the picture, a name loads that file, and an empty name reloads the file of
    // the current picture if it has one.
    if (!name) {
        ReplacePicture(nullptr);
    } else if (!name->empty()) {
        const std::u16string path = ResolvePath(base, *name);
        auto* picture = new VxPicture();
        picture->LoadFromFile(path, false);
        ReplacePicture(picture);
        // A file that cannot be loaded here stays named, as in a document read.
        if (picture_ == nullptr) unloadedPicture_.assign(*name);
        // A unit without a size takes the picture's size in pixels.
        if (picture_ != nullptr && right_ == left_ && bottom_ == top_) {
            // Applies only when both width and height are zero. The change adds to the edge: with
            // left and right at 10, a picture 64 wide puts the right edge at 74.
            VxChange width(this, kChangeRight, 0, picture_->GetWidth());
            ApplyChange(width);
            VxChange height(this, kChangeBottom, 0, picture_->GetHeight());
            ApplyChange(height);
        }
    } else if (picture_ != nullptr && picture_->FileName()) {
        const std::u16string path = *picture_->FileName();
        auto* picture = new VxPicture();
        picture->LoadFromFile(path, false);
        ReplacePicture(picture);
    }
    Invalidate(false);
    return true;
}

// The value is empty both without a picture and for a picture that has no file name.
int VxFilledUnit::GetPicture(std::optional<std::u16string>& value) const {
    value = picture_ != nullptr ? picture_->FileName() : std::nullopt;
    return 0;
}

int VxFilledUnit::GetPictureData(std::optional<std::u16string>& value) const {
    value = picture_ != nullptr ? picture_->GetData() : std::nullopt;
    return 0;
}

// Acts on the unit directly, without the VxChange that SetPicture sends. No text removes the
// picture.
int VxFilledUnit::SetPictureData(const std::optional<std::u16string>& text) {
    ReplacePicture(text ? new VxPicture(*text) : nullptr);
    Invalidate(false);
    return 0;
}

// The pointer leads into the unit's own picture and is valid only until that picture is replaced
// or the unit destroyed.
int VxFilledUnit::GetPictureBitmap(const kv::draw::Bitmap*& value) const {
    value = picture_ != nullptr ? &picture_->Image() : nullptr;
    return 0;
}

// A null pointer and a null bitmap both remove the picture.
int VxFilledUnit::SetPictureBitmap(const kv::draw::Bitmap* bitmap) {
    ReplacePicture(bitmap != nullptr && !bitmap->IsNull() ? new VxPicture(*bitmap) : nullptr);
    Invalidate(false);
    return 0;
}

#else  // a build without the drawing layer holds no pictures

bool VxFilledUnit::IsFilled() const { return pattern_ >= 1 && pattern_ <= 253; }
void VxFilledUnit::ReplacePicture(VxPicture*) { unloadedPicture_.clear(); }
// The name is still kept, so a document read and saved by this build does not lose its picture
// reference.
void VxFilledUnit::ReadPictureFile(std::u16string_view name) {
    if (!name.empty()) unloadedPicture_.assign(name);
}
void VxFilledUnit::ReadPictureData(std::u16string_view) {}
// Reports the change as not handled, and leaves the record as it was.
bool VxFilledUnit::ApplyPictureChange(VxChange&) { return false; }
int VxFilledUnit::GetPicture(std::optional<std::u16string>& value) const { value.reset(); return 0; }
int VxFilledUnit::GetPictureData(std::optional<std::u16string>& value) const { value.reset(); return 0; }
int VxFilledUnit::SetPictureData(const std::optional<std::u16string>&) { return 0; }
int VxFilledUnit::GetPictureBitmap(const kv::draw::Bitmap*& value) const { value = nullptr; return 0; }
int VxFilledUnit::SetPictureBitmap(const kv::draw::Bitmap*) { return 0; }

#endif

// The optional is passed on as it is: no name and an empty name mean different things to
// ApplyPictureChange.
int VxFilledUnit::SetPicture(std::optional<std::u16string> name) {
    VxChange c(this, kChangePicture);
    c.text = std::move(name);
    SendChange(std::move(c));
    return 0;
}

int VxFilledUnit::MoveWithLinks(const std::function<int()>& move) {
    // An unlinked unit's move is one change, which merges with the unit's previous move;
    // one that drags linked units along is one compound step with their changes.
    if (LinkCount() == 0) return move();
    // The commit is opened before the move and pushed after the links are refreshed, so that the
    // changes of both fall into one step. RefreshLinks comes after the move because the links have
    // to follow the unit's new position.
    VxCommit commit(document_);
    int rc = move();
    RefreshLinks();
    commit.Push();
    return rc;
}

int VxFilledUnit::MoveTo(double x, double y) {
    // The call is qualified because a plain MoveTo would come back to this override and recurse
    // without end.
    return MoveWithLinks([&] { return VxUnit::MoveTo(x, y); });
}

int VxFilledUnit::MoveBy(double dx, double dy) {
    return MoveWithLinks([&] { return VxUnit::MoveBy(dx, dy); });
}

// Cached until InvalidateBoundsCache, so a change to something read here has to drop the cache, as
// the line width change does. Labels are joined in last and get no line margin of their own.
VxRect VxFilledUnit::GetClientBounds() {
    if (cacheValid_) return CachedClientBounds();
    VxRect r = VxUnit::GetClientBounds();
    double width = lineWidth_;
    if (document_ != nullptr && document_->ZoomLineWidth()) width *= document_->Zoom();
    // The margin is five line widths: a width of 2 gives 10. Where line widths follow the zoom,
    // the same line at zoom 1.5 counts as 3 and gives 15.
    double margin = width / 2 * 10;
    r.Inflate(margin, margin);
    r.right += 1;
    r.bottom += 1;
    for (int i = 0; VxText* label = LabelAt(i); ++i) r.Union(label->GetClientBounds());
    return CacheClientBounds(r);
}

int VxFilledUnit::ReadXmlAttribute(VxAttr attr, std::u16string_view value) {
    // The switch below reads every attribute of this range (ORDER VxAttr) and no other.
    if (attr < VxAttr::kLineType || attr > VxAttr::kPictureData) return VxUnit::ReadXmlAttribute(attr, value);
    return ReadFilledXmlAttribute(attr, value);
}

[[gnu::noinline]] int VxFilledUnit::ReadFilledXmlAttribute(VxAttr attr, std::u16string_view value) {
    using A = VxAttr;
    switch (attr) {
    case A::kLineType: {
        int32_t v = VxLeadingInt(value);
        // A negative type reads as 1, the value the writers leave out; a text without a number
        // reads as 0.
        lineType_ = v < 0 ? 1 : static_cast<uint8_t>(v);
        break;
    }
    case A::kLineWidth: {
        double v = 0;
        ParseNumberPrefix(value, v);
        // Keeps the width from being negative, as ApplyChange does, but by falling back to 1 where
        // ApplyChange refuses the value.
        lineWidth_ = v < 0 ? 1.0 : v;
        break;
    }
    case A::kLineColor: lineColor_ = ReadColor(value, 0); break;
    case A::kBackColor: backColor_ = ReadColor(value, 0xFFFFFF); break;
    case A::kFrontColor: frontColor_ = ReadColor(value, 0); break;
    case A::kPattern: {
        int32_t v = VxLeadingInt(value);
        // Out of range codes such as -1 or 300 read as 1, whereas ApplyChange refuses them.
        pattern_ = v < 0 || v > 255 ? 1 : static_cast<uint8_t>(v);
        break;
    }
    case A::kPicture:
    case A::kPictureData:
        // For documents of this version the attribute is accepted without error, but no picture is
        // read.
        if (document_ != nullptr && document_->Version() == kVxVersionPicturesNotRead) return 0;
        // Only a name that contains an entity is unescaped; others are passed on without building
        // a new string.
        if (attr == A::kPicture && VxXmlHasEntity(value)) ReadPictureFile(VxXmlUnescape(value));
        else if (attr == A::kPicture) ReadPictureFile(value);
        else
            ReadPictureData(value);
        break;
    default: return VxUnit::ReadXmlAttribute(attr, value);  // not reached (see above)
    }
    return 0;
}

void VxFilledUnit::WriteXmlAttributes(VxXmlNode& node) const {
    VxUnit::WriteXmlAttributes(node);
    // A value is written only when it differs from the default. Reading leaves a field alone when
    // its attribute is missing, so these defaults have to match what a new unit starts with.
    if (lineType_ != 1) node.AddIntAttr(u"linetype", lineType_);
    if (lineWidth_ != 1.0) node.AddDoubleAttr(u"linewidth", lineWidth_);
    if (lineColor_ != 0) node.AddStringAttr(u"linecolor", VxColorText(lineColor_));
    if (backColor_ != 0xFFFFFF) node.AddStringAttr(u"backcolor", VxColorText(backColor_));
    if (frontColor_ != 0) node.AddStringAttr(u"frontcolor", VxColorText(frontColor_));
    if (pattern_ != 0) node.AddIntAttr(u"pattern", pattern_);
#ifndef KV_ENGINE_NO_DRAW
    if (picture_ != nullptr) picture_->WriteXml(node, document_ != nullptr ? document_->FileName() : u"", VxFullPictureNames::Active());
#endif
    // Written only when no picture is held, so the picture attribute is not added twice. The
    // escaping is undone on reading.
    if (picture_ == nullptr && !unloadedPicture_.empty()) node.AddStringAttr(u"picture", VxXmlEscape(unloadedPicture_.str()));
}

int VxFilledUnit::ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) { return ReadFilledField(tag, cursor); }

// Each field is a tag word followed by its value: a word for line type and pattern, a double for
// the width, an int for the colours. The reader has to take the same sizes, and the defaults left
// out are those of the XML form.
void VxFilledUnit::WriteBinaryAttributes(VxStringBuffer& buffer) const {
    VxUnit::WriteBinaryAttributes(buffer);
    if (lineType_ != 1) buffer.AppendWord(kTagLineType), buffer.AppendWord(lineType_);
    if (lineWidth_ != 1.0) buffer.AppendWord(kTagLineWidth), buffer.AppendDouble(lineWidth_);
    if (lineColor_ != 0) buffer.AppendWord(kTagLineColor), buffer.AppendInt(lineColor_);
    if (backColor_ != 0xFFFFFF) buffer.AppendWord(kTagBackColor), buffer.AppendInt(backColor_);
    if (frontColor_ != 0) buffer.AppendWord(kTagFrontColor), buffer.AppendInt(frontColor_);
    if (pattern_ != 0) buffer.AppendWord(kTagPattern), buffer.AppendWord(pattern_);
#ifndef KV_ENGINE_NO_DRAW
    if (picture_ != nullptr) picture_->WriteBinary(buffer, document_ != nullptr ? document_->FileName() : u"",
                                             VxFullPictureNames::Active());
#endif
    if (picture_ == nullptr && !unloadedPicture_.empty()) {
        buffer.AppendWord(kTagPictureFile);
        // The length counts UTF-16 units, not bytes, and comes before the characters.
        buffer.AppendInt(static_cast<int32_t>(unloadedPicture_.str().size()));
        buffer.Append(unloadedPicture_.str());
    }
}

// --- outline path operations ------------------------------------------------------------

namespace {

// The close flag is masked off first, so a starting point that also carries it is still
// recognised.
bool StartsFigure(uint8_t kind) { return (kind & ~kPointClose) == kPointMoveTo; }

double Distance(VxPoint a, VxPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// Adds the straight distances between neighbouring points within each figure; the control points
// of curves count like other points. The closed argument, not the close flags in kinds, decides
// whether each figure gets its closing edge. The points (0,0), (3,0), (3,4) give 3 + 4 = 7 open
// and 12 closed.
double OutlineLength(const VxPoint* points, const uint8_t* kinds, int count, bool closed) {
    double length = 0;
    int figureStart = 0;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || StartsFigure(kinds[i]))
            figureStart = i;
        else
            length += Distance(points[i - 1], points[i]);
        // The count is tested first, so kinds is not read past its end.
        bool lastOfFigure = i + 1 == count || StartsFigure(kinds[i + 1]);
        if (lastOfFigure && closed && i > figureStart) length += Distance(points[i], points[figureStart]);
    }
    return length;
}

std::vector<VxPoint> FlattenBezierRun(VxPoint p0, const VxPoint* run) {
    // Uniform subdivision: enough steps that no chord is longer than about two units.
    VxPoint p1 = run[0], p2 = run[1], p3 = run[2];
    // The control polygon is at least as long as the curve, so its length gives a step count
    // without measuring the curve. Legs of 30, 40 and 30 give 100 / 2 = 50 steps and 51 points.
    // Above a length of 512 the count stays at 256 and the chords grow longer.
    double polygon = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p3);
    int steps = std::clamp(static_cast<int>(polygon / 2), 1, 256);
    std::vector<VxPoint> out;
    out.reserve(steps + 1);
    for (int s = 0; s <= steps; ++s) {
        // At t = 0 and t = 1 the weights reduce to p0 and p3 exactly, so the flattened curve joins
        // its neighbours without a gap.
        double t = static_cast<double>(s) / steps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    return out;
}

// Visits the outline's edges in order until the visitor returns true, then returns the index of
// the point that edge starts from; -1 means no edge was accepted. For a curve this is the point
// before its three control entries, for a closing edge the figure's last point.
int ForEachOutlineSegment(const VxPoint* points, const uint8_t* kinds, int count,
                          const VxSegmentVisitor& visit) {
    int figureStart = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t kind = kinds[i];
        if (StartsFigure(kind)) {
            figureStart = i;
        } else if ((kind & kPointBezier) && i > 0 && i + 2 < count) {
            // A curve takes the point before it and the three entries from i on, which is why i +
            // 2 has to be below count.
            std::vector<VxPoint> flat = FlattenBezierRun(points[i - 1], points + i);
            for (size_t k = 1; k < flat.size(); ++k)
                if (visit(flat[k - 1].x, flat[k - 1].y, flat[k].x, flat[k].y)) return i - 1;
            // Together with the loop's own step this passes the three entries. The kind is read
            // again because the closing test below looks at the flag of the curve's last point.
            i += 2;
            kind = kinds[i];
        } else if (i > 0) {
            if (visit(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y)) return i - 1;
        }
        // The closing edge is visited only where the close flag stands on the last point of a
        // figure. The visit is the last operand of the condition, so it runs only after the other
        // tests hold.
        bool lastOfFigure = i + 1 >= count || StartsFigure(kinds[i + 1]);
        if ((kind & kPointClose) && !StartsFigure(kind) && lastOfFigure &&
            visit(points[i].x, points[i].y, points[figureStart].x, points[figureStart].y))
            return i;
    }
    return -1;
}

// Tells whether the segment touches the square reaching 5 to each side of the point. The segment
// is cut to the square's vertical range and what is left is compared horizontally. From (0,0) to
// (20,20) with the point (16,4), the cut part spans x 0 to 9 while the square starts at 11, so it
// misses; with (12,8) it spans 3 to 13 against 7 to 17 and meets.
bool SegmentMeetsBox(double x1, double y1, double x2, double y2, VxIntPoint point) {
    constexpr double kTolerance = 5;
    double left = point.x - kTolerance, right = point.x + kTolerance;
    double top = point.y - kTolerance, bottom = point.y + kTolerance;
    // Puts the upper end first, so that the clipping below has one case for each edge.
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    if (y1 > bottom || y2 < top) return false;
    double xa = x1, xb = x2;
    // A horizontal segment is already inside the vertical range here and keeps its full width; it
    // would otherwise divide by zero.
    if (y2 != y1) {
        double slope = (x2 - x1) / (y2 - y1);
        if (y1 < top) xa = x1 + (top - y1) * slope;
        if (y2 > bottom) xb = x1 + (bottom - y1) * slope;
    }
    // A segment that runs leftwards as y grows gives its ends in reverse order.
    if (xa > xb) std::swap(xa, xb);
    return xb >= left && xa <= right;
}

}  // namespace vx
