// VxUnit: construction, names, state bits, coordinates and the geometric operations.
#include "engine/model/vx_unit.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_xml.h"

namespace vx {

double NormalizeAngle(double angle) {
    if (!IsFiniteValue(angle)) return 0;
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;  // -1e-18 + 360 rounds to 360
    return a;
}

namespace {
// A set of unit addresses kept as bits: one for every eight bytes of a 32 KiB page of the
// address space that holds units (a unit's address is a multiple of eight), the 512 bytes
// of a page's bits with the page's number in one slot of an array probed linearly from the
// number's hash. The slot last used for a page of the same lowest number bits is tried
// first, so units made or destroyed one after another in a few stretches of memory (units
// of each size share blocks of their own) mark bits in a few slots and look in the array
// once a page (a slot for each address would cost a look at a far-off slot for every
// unit), and nothing is allocated per unit (a node-based set allocates a node per unit).
// The pages are large so that a large document's units, which fill tens of megabytes,
// look in an array that also fills megabytes, a miss in the caches, only once every
// hundred units or so. A slot whose last bit goes is emptied, and the entries after it
// move back where their probe allows, so the set never holds markers of pages without
// units.
class UnitSet {
public:
    void Insert(const VxUnit* unit) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(unit);
        const uintptr_t number = address >> kPageShift;
        size_t& recent = recent_[number % kRecent];
        size_t i = recent;
        if (slots_.empty() || slots_[i].number != number) {
            // Growing is out of line, which keeps a unit's constructor to the probe.
            if ((pages_ + 1) * 2 > slots_.size()) return GrowAndInsert(unit);
            for (i = Home(number); slots_[i].number != number; i = (i + 1) & mask_) {
                if (slots_[i].number == 0) {
                    slots_[i].number = number;
                    ++pages_;
                    break;
                }
            }
            recent = i;
        }
        uint64_t& word = slots_[i].bits[Word(address)];
        const uint64_t bit = Bit(address);
        count_ += (word & bit) == 0;
        word |= bit;
    }
    bool Contains(const VxUnit* unit) const {
        const uintptr_t address = reinterpret_cast<uintptr_t>(unit);
        if (address % kUnitAlignment != 0) return false;
        const size_t i = Find(address >> kPageShift);
        return i != kAbsent && (slots_[i].bits[Word(address)] & Bit(address)) != 0;
    }
    void Erase(const VxUnit* unit) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(unit);
        const uintptr_t number = address >> kPageShift;
        size_t& recent = recent_[number % kRecent];
        size_t hole = recent;
        if (slots_.empty() || slots_[hole].number != number) {
            hole = Find(number);
            if (hole == kAbsent) return;
            recent = hole;
        }
        Page& page = slots_[hole];
        uint64_t& word = page.bits[Word(address)];
        const uint64_t bit = Bit(address);
        if ((word & bit) == 0) return;
        word &= ~bit;
        --count_;
        if (word != 0) return;
        for (uint64_t w : page.bits)
            if (w != 0) return;
        page = Page{};
        --pages_;
        for (size_t j = (hole + 1) & mask_; slots_[j].number != 0; j = (j + 1) & mask_) {
            // The entry at j may fill the hole when its home does not lie after the hole
            // (cyclically) up to j.
            const size_t home = Home(slots_[j].number);
            const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            slots_[j] = Page{};
            hole = j;
        }
    }
    size_t Size() const { return count_; }

private:
    static constexpr int kPageShift = 15;
    static constexpr uintptr_t kUnitAlignment = 8;
    static constexpr size_t kAbsent = ~size_t{0};
    static_assert(alignof(VxUnit) >= kUnitAlignment);

    struct Page {
        uintptr_t number = 0;  // 0 for a free slot: no unit lies in the first page
        uint64_t bits[(size_t{1} << kPageShift) / kUnitAlignment / 64] = {};
    };

    static size_t Word(uintptr_t address) {
        return (address >> 9) & ((size_t{1} << (kPageShift - 9)) - 1);
    }
    static uint64_t Bit(uintptr_t address) { return uint64_t{1} << ((address >> 3) & 63); }
    size_t Home(uintptr_t number) const {
        return static_cast<size_t>((number * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    size_t Find(uintptr_t number) const {
        if (slots_.empty()) return kAbsent;
        for (size_t i = Home(number); slots_[i].number != 0; i = (i + 1) & mask_)
            if (slots_[i].number == number) return i;
        return kAbsent;
    }
    [[gnu::noinline]] void GrowAndInsert(const VxUnit* unit) {
        Grow();
        Insert(unit);
    }
    void Grow() {
        std::vector<Page> old = std::move(slots_);
        const size_t size = old.empty() ? 64 : old.size() * 2;
        slots_.assign(size, Page{});
        mask_ = size - 1;
        shift_ = 64;
        for (size_t n = size; n > 1; n /= 2) --shift_;
        for (const Page& page : old) {
            if (page.number == 0) continue;
            size_t i = Home(page.number);
            while (slots_[i].number != 0) i = (i + 1) & mask_;
            slots_[i] = page;
        }
    }

    std::vector<Page> slots_;
    size_t pages_ = 0;
    size_t count_ = 0;
    size_t mask_ = 0;
    // The slot last used for a page of each value of the number's lowest bits, if it still
    // holds that page.
    static constexpr size_t kRecent = 64;
    size_t recent_[kRecent] = {};
    int shift_ = 64;
};

// The units that exist now, by address. Made before any code runs and never destroyed:
// units may still go while the process exits.
union LiveUnitSet {
    constexpr LiveUnitSet() : set() {}
    ~LiveUnitSet() {}
    UnitSet set;
};
constinit LiveUnitSet g_liveUnits;

UnitSet& LiveUnits() { return g_liveUnits.set; }
}  // namespace

bool VxUnitExists(const VxUnit* unit) { return unit && LiveUnits().Contains(unit); }
std::size_t VxUnitCount() { return LiveUnits().Size(); }

VxUnit::VxUnit(VxDocument* document) : document_(document) { LiveUnits().Insert(this); }

namespace {
void (*g_automationRelease)(VxUnit*, void*) = nullptr;
}  // namespace

void VxSetAutomationRelease(void (*release)(VxUnit* unit, void* object)) { g_automationRelease = release; }

VxUnit::~VxUnit() {
    if (void* automation = AutomationObject(); automation != nullptr) {
        if (g_automationRelease != nullptr) g_automationRelease(this, automation);
        extras_->automation = nullptr;
    }
    LiveUnits().Erase(this);
    if (ScriptHooks().unitDestroyed) ScriptHooks().unitDestroyed(this);
    // Partners must not keep a pointer to a unit that is gone.
    ClearLinks();
    if (parent_ != nullptr) parent_->ForgetChild(this);
    if (document_ != nullptr) document_->ForgetUnit(this);
    FreeScriptTables();
}

namespace {
// The type names that units of the engine's own classes bear, each one constant that
// every unit of that name shares instead of a copy of its own.
struct SharedTypeNames {
    std::u16string rect{u"rect"}, text{u"text"}, line{u"line"}, shape{u"shape"}, sheet{u"sheet"},
        circle{u"circle"}, element{u"element"}, linkline{u"linkline"};
};

// The names, made on first use and never destroyed (units may still go while the process
// exits); made out of line, so that a lookup keeps no frame for the making.
std::atomic<const SharedTypeNames*> g_sharedTypeNames{nullptr};

[[gnu::noinline, gnu::cold]] const SharedTypeNames* MakeSharedTypeNames() {
    static const SharedTypeNames* const names = new SharedTypeNames;
    g_sharedTypeNames.store(names, std::memory_order_release);
    return names;
}

const std::u16string* SharedTypeName(std::u16string_view type) {
    const SharedTypeNames* names = g_sharedTypeNames.load(std::memory_order_acquire);
    if (names == nullptr) [[unlikely]] names = MakeSharedTypeNames();
    const SharedTypeNames& kNames = *names;
    // The length picks the names to compare, each a compare of a constant size.
    const auto is = [&type](const auto& word) {
        return std::memcmp(type.data(), word, sizeof word - sizeof(char16_t)) == 0;
    };
    switch (type.size()) {
    case 4:
        if (is(u"rect")) return &kNames.rect;
        if (is(u"text")) return &kNames.text;
        if (is(u"line")) return &kNames.line;
        return nullptr;
    case 5:
        if (is(u"shape")) return &kNames.shape;
        if (is(u"sheet")) return &kNames.sheet;
        return nullptr;
    case 6: return is(u"circle") ? &kNames.circle : nullptr;
    case 7: return is(u"element") ? &kNames.element : nullptr;
    case 8: return is(u"linkline") ? &kNames.linkline : nullptr;
    default: return nullptr;
    }
}

// A type name that takes the place of one held before, or that has no shared constant.
[[gnu::noinline]] void ReplaceType(VxSparseText& held, const std::u16string* shared, std::u16string_view type) {
    if (shared != nullptr) held.share(*shared);
    else held.assign(type);
}
}  // namespace

void VxUnit::SetType(std::u16string_view type) {
    type = type.substr(0, std::min(type.size(), kVxMaxNameLength));
    const std::u16string* shared = SharedTypeName(type);
    // A unit that bears no type yet (one being made or read) takes the constant in line.
    if (shared != nullptr && type_.empty()) type_.share(*shared);
    else ReplaceType(type_, shared, type);
}

void VxUnit::StoreName(std::u16string_view name) {
    if (parent_ != nullptr) parent_->ChildNameChanging(this);
    name = name.substr(0, std::min(name.size(), kVxMaxNameLength));
    if ((state_ & kStateSheet) != 0 && document_ != nullptr) document_->SheetRenaming(this, name);
    name_.assign(name);
}

bool VxUnit::SetName(std::u16string_view name) {
    if (name.size() > kVxMaxNameLength) return false;
    if (parent_ != nullptr) {
        if (parent_->UnitByName(name) != nullptr) return false;
        if (!name.empty() || !name_.empty()) {
            StoreName(name);
            parent_->RenameChild(this);
        }
    } else {
        StoreName(name);
    }
    MarkModified();
    if (document_) document_->Notify(kNotifyUnitRenamed, 0, this);
    return true;
}

VxUnit* VxUnit::Container() const { return parent_ != nullptr ? parent_ : LabelOwner(); }

bool VxUnit::IsInside(const VxUnit* container) const {
    for (const VxUnit* u = this; u != nullptr; u = u->Container())
        if (u == container) return true;
    return false;
}

void VxUnit::MarkModified() {
    if (document_) document_->SetModified();
}

bool VxUnit::Notify(VxChange change) {
    if (document_ != nullptr) return document_->NotifyChange(std::move(change));
    if (change.code == kChangeGroupBegin || change.code == kChangeGroupEnd || change.unit == nullptr)
        return true;
    return change.unit->ApplyChange(change);
}

// --- state -----------------------------------------------------------------------------

// A two-terminal part has no size handles: it is sized by its nodes (vx_element_nodes.h).
bool VxUnit::HasHandles() const {
    if (ClassId() == kClassElement && VxHasTwoStartNodes(static_cast<const VxElement&>(*this))) return false;
    return selectMode_ == 0;
}
int32_t VxUnit::ClassId() const { return kClassUnit; }
const char16_t* VxUnit::ClassName() const { return u"unit"; }
bool VxUnit::IsNormalized() const { return right_ - left_ >= 0 && bottom_ - top_ >= 0; }

void VxUnit::SetEnabledState(bool enabled) {
    if (enabled)
        state_ &= static_cast<uint8_t>(~kStateDisabled);
    else
        state_ |= kStateDisabled;
}

bool VxUnit::SetSelected(bool selected) {
    bool old = (state_ & kStateSelected) != 0;
    if (old == selected) return old;
    if (!selected) {
        Invalidate(true);
        state_ &= static_cast<uint8_t>(~kStateSelected);
    } else {
        state_ |= kStateSelected;
    }
    if (document_ && parent_ != nullptr && parent_ == document_->ActiveSheet()) InvalidateBoundsCache();
    if (selected) Invalidate(false);
    return old;
}

bool VxUnit::SetVisibleState(bool visible) {
    bool old = (state_ & kStateHidden) == 0;
    if (old == visible) return old;
    if (visible) {
        state_ &= static_cast<uint8_t>(~kStateHidden);
        Invalidate(true);
    } else {
        Invalidate(true);
        state_ |= kStateHidden;
    }
    return old;
}

bool VxUnit::SetLockedState(bool locked) {
    bool old = (state_ & kStateLocked) != 0;
    if (locked)
        state_ |= kStateLocked;
    else
        state_ &= static_cast<uint8_t>(~kStateLocked);
    return old;
}

bool VxUnit::IsBusy() const { return busy_ > 0; }
uint16_t VxUnit::GetProtect() const { return protect_; }
bool VxUnit::IsSelected() const { return (state_ & kStateSelected) != 0; }
bool VxUnit::IsVisible() const { return (state_ & kStateHidden) == 0; }
bool VxUnit::IsLocked() const { return (state_ & kStateLocked) != 0; }

void VxUnit::GetBounds(VxRect& bounds) const { bounds = {left_, top_, right_, bottom_}; }

void VxUnit::SetBusy(bool raise) {
    if (raise)
        ++busy_;
    else if (busy_ > 0)
        --busy_;
}

VxPoint VxUnit::GetCenter() const { return {(left_ + right_) / 2, (top_ + bottom_) / 2}; }

void VxUnit::SetDescription(std::u16string_view text) {
    if (text != description_.view()) MarkModified();
    description_.assign(text);
}

void VxUnit::SetHint(std::u16string_view text) {
    if (text != hint_.view()) MarkModified();
    hint_.assign(text);
}

void VxUnit::NotifyLinkChanged() {
    if (document_) document_->Notify(kNotifyLinkChanged, 0, this);
}

VxElement* VxUnit::GetSheet() const {
    const VxUnit* u = Container();
    if (u == nullptr) return nullptr;
    while (u->Container() != nullptr) u = u->Container();
    // A label of a unit that lies in no element has no sheet.
    if (u->ClassId() != kClassElement) return nullptr;
    return const_cast<VxElement*>(static_cast<const VxElement*>(u));
}

VxUnit* VxUnit::NextChild(int&) const { return nullptr; }

void VxUnit::MoveToDocument(VxDocument* document) {
    document_ = document;
    int position = 0;
    while (VxUnit* child = NextChild(position)) child->MoveToDocument(document);
}

void VxUnit::InvalidateBoundsCache() {
    cacheValid_ = false;
    NoteBoundsDropped();
}

void VxUnit::NoteBoundsDropped() {
    // The unit's bounds, and so those of every element it lies in, are worked out again and
    // placed anew in the grids that hold them.
    for (VxUnit* u = this; u->parent_ != nullptr; u = u->parent_) {
        u->parent_->cacheValid_ = false;
        u->parent_->GridTouched(u->gridSlot_);
    }
}

void VxUnit::NotePlaced() {
    if (parent_ != nullptr) parent_->GridPlaced(gridSlot_, *clientBounds_);
}

bool VxUnit::CanResize(int direction) const {
    bool keep = (protect_ & kProtectKeepRatio) != 0;
    bool fixedW = (protect_ & kProtectFixedWidth) != 0;
    bool fixedH = (protect_ & kProtectFixedHeight) != 0;
    if (direction == 1) return !fixedW && !(keep && fixedH);
    if (direction == 2) return !fixedH && !(keep && fixedW);
    return true;
}

void VxUnit::Normalize() {
    if (left_ > right_) std::swap(left_, right_);
    if (top_ > bottom_) std::swap(top_, bottom_);
}

void VxUnit::OffsetBy(double dx, double dy) {
    left_ += dx;
    right_ += dx;
    top_ += dy;
    bottom_ += dy;
    xOrigin_ += dx;
    yOrigin_ += dy;
    InvalidateBoundsCache();
}

void VxUnit::Scale(double factor) {
    left_ = xOrigin_ + factor * (left_ - xOrigin_);
    right_ = xOrigin_ + factor * (right_ - xOrigin_);
    top_ = yOrigin_ + factor * (top_ - yOrigin_);
    bottom_ = yOrigin_ + factor * (bottom_ - yOrigin_);
}

bool VxUnit::SetRect(double left, double top, double right, double bottom) {
    if (!VxRect{left, top, right, bottom}.IsFinite()) return false;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    InvalidateBoundsCache();
    return true;
}

int VxUnit::GetCorners(VxPoint* points) const {
    points[0] = {left_, top_};
    points[1] = {right_, top_};
    points[2] = {right_, bottom_};
    points[3] = {left_, bottom_};
    return 4;
}

void VxUnit::UpdateAngleCache() {
    double r = angle_ * kVxPi / 180.0;
    cos_ = std::cos(r);
    sin_ = std::sin(r);
    InvalidateBoundsCache();
}

void VxUnit::GetNaturalSize(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
}

void VxUnit::RunOnLoad() {}

// --- coordinates -------------------------------------------------------------------------

void VxUnit::RotatePoint(VxPoint& p, bool inverse) const {
    if (angle_ == 0) return;
    double ox = xOrigin_, oy = yOrigin_;
    double dx = p.x - ox, dy = p.y - oy;
    double a = inverse ? 360.0 - angle_ : angle_;
    if (a == 90) {
        p = {ox - dy, oy + dx};
    } else if (a == 180) {
        p = {2 * ox - p.x, 2 * oy - p.y};
    } else if (a == 270) {
        p = {ox + dy, oy - dx};
    } else if (!inverse) {
        p = {ox + dx * cos_ - dy * sin_, oy + dx * sin_ + dy * cos_};
    } else {
        p = {ox + dx * cos_ + dy * sin_, oy - dx * sin_ + dy * cos_};
    }
}

void VxUnit::LocalToSheet(VxPoint& point) const {
    for (const VxUnit* u = this; u != nullptr; u = u->Container()) u->RotatePoint(point, false);
}

void VxUnit::LocalToSheetN(VxPoint* points, int n) const {
    for (int i = 0; i < n; ++i) LocalToSheet(points[i]);
}

void VxUnit::SheetToLocal(VxPoint& point) const {
    const VxUnit* chain[64];
    int depth = 0;
    for (const VxUnit* u = this; u != nullptr && depth < 64; u = u->Container()) chain[depth++] = u;
    for (int i = depth - 1; i >= 0; --i) chain[i]->RotatePoint(point, true);
}

static const VxUnit* FixedSizeUnit(const VxUnit* from) {
    for (const VxUnit* u = from; u != nullptr; u = u->Container())
        if ((u->GetProtect() & kProtectFixedSize) != 0 && u->Container() != nullptr) return u;
    return nullptr;
}

using ClientStep = VxClientTransform::Step;

// Hands the steps from the unit's local coordinates to client pixels to `step`, in order:
// up to the sheet through the unit's and its containers' rotations, then to the client
// through the document's view. A fixed-size container (one not sized by the zoom) stops
// the walk below it: points go back into its local coordinates and on from there, and the
// container itself keeps its offset from its origin unzoomed. Rotations by 0 are left out.
template <class Visit>
void ForEachClientStep(const VxUnit& unit, Visit&& step) {
    const VxDocument* doc = unit.Document();
    auto up = [&step](const VxUnit* from) {
        for (const VxUnit* u = from; u != nullptr; u = u->Container())
            if (u->Angle() != 0) step(ClientStep{ClientStep::Kind::Rotate, false, u, nullptr, {}, {}});
    };
    const VxUnit* current = &unit;
    for (;;) {
        const VxUnit* fixed = FixedSizeUnit(current);
        if (fixed == nullptr) {
            up(current);
            if (doc) step(ClientStep{ClientStep::Kind::ToClient, false, nullptr, doc, {}, {}});
            return;
        }
        if (fixed == current) {
            VxPoint s{current->XOrigin(), current->YOrigin()};
            current->LocalToSheet(s);
            VxPoint c = s;
            if (doc) doc->SheetToClient(c);
            up(current);
            step(ClientStep{ClientStep::Kind::FixedShift, doc && doc->Coordinate() != 0, nullptr, nullptr, s, c});
            return;
        }
        up(current);
        const VxUnit* chain[64];
        int depth = 0;
        for (const VxUnit* u = fixed; u != nullptr && depth < 64; u = u->Container()) chain[depth++] = u;
        for (int i = depth - 1; i >= 0; --i)
            if (chain[i]->Angle() != 0) step(ClientStep{ClientStep::Kind::RotateBack, false, chain[i], nullptr, {}, {}});
        current = fixed;
    }
}

void ApplyClientStep(const ClientStep& step, VxPoint* points, int n) {
    switch (step.kind) {
    case ClientStep::Kind::Rotate:
        for (int i = 0; i < n; ++i) step.unit->RotatePoint(points[i], false);
        break;
    case ClientStep::Kind::RotateBack:
        for (int i = 0; i < n; ++i) step.unit->RotatePoint(points[i], true);
        break;
    case ClientStep::Kind::ToClient:
        for (int i = 0; i < n; ++i) step.doc->SheetToClient(points[i]);
        break;
    case ClientStep::Kind::FixedShift: {
        const VxPoint s = step.sheet, c = step.client;
        for (int i = 0; i < n; ++i) {
            points[i].x += c.x - s.x;
            points[i].y = step.up ? c.y - (points[i].y - s.y) : points[i].y + c.y - s.y;
        }
        break;
    }
    }
}

void AppendClientStepKey(const ClientStep& step, std::vector<double>& key) {
    key.push_back(static_cast<double>(step.kind));
    switch (step.kind) {
    case ClientStep::Kind::Rotate:
    case ClientStep::Kind::RotateBack: {
        const VxUnit& u = *step.unit;
        key.insert(key.end(), {u.angle_, u.xOrigin_, u.yOrigin_, u.cos_, u.sin_});
        break;
    }
    case ClientStep::Kind::ToClient: {
        const VxDocument& doc = *step.doc;
        const VxRect& range = doc.Range();
        const VxPoint scroll = doc.ScrollPosition();
        key.insert(key.end(), {doc.Zoom(), range.left, range.top, range.bottom, scroll.x, scroll.y,
                               static_cast<double>(doc.Coordinate())});
        break;
    }
    case ClientStep::Kind::FixedShift:
        key.insert(key.end(), {step.up ? 1.0 : 0.0, step.sheet.x, step.sheet.y, step.client.x, step.client.y});
        break;
    }
}

void VxUnit::LocalToClient(VxPoint* points, int n) const {
    ForEachClientStep(*this, [points, n](const ClientStep& step) { ApplyClientStep(step, points, n); });
}

VxClientTransform::VxClientTransform(const VxUnit& unit) {
    ForEachClientStep(unit, [this](const ClientStep& step) { steps_.push_back(step); });
}

void VxClientTransform::Apply(VxPoint* points, int n) const {
    for (const Step& step : steps_) ApplyClientStep(step, points, n);
}

void VxClientTransform::AppendKey(std::vector<double>& key) const {
    key.push_back(static_cast<double>(steps_.size()));
    for (const Step& step : steps_) AppendClientStepKey(step, key);
}

VxPoint VxUnit::ClientToLocal(VxPoint point) const {
    ClientToLocal(&point, 1);
    return point;
}

void VxUnit::ClientToLocal(VxPoint* points, int n) const {
    const VxUnit* fixed = FixedSizeUnit(this);
    if (fixed == nullptr) {
        for (int i = 0; i < n; ++i) {
            if (document_) document_->ClientToSheet(points[i]);
            SheetToLocal(points[i]);
        }
        return;
    }
    if (fixed == this) {
        VxPoint s{xOrigin_, yOrigin_};
        LocalToSheet(s);
        VxPoint c = s;
        if (document_) document_->SheetToClient(c);
        bool up = document_ && document_->Coordinate() != 0;
        for (int i = 0; i < n; ++i) {
            points[i].x -= c.x - s.x;
            points[i].y = up ? s.y - (points[i].y - c.y) : points[i].y - (c.y - s.y);
            SheetToLocal(points[i]);
        }
        return;
    }
    fixed->ClientToLocal(points, n);
    for (int i = 0; i < n; ++i) {
        fixed->LocalToSheet(points[i]);
        SheetToLocal(points[i]);
    }
}

static bool FixedBelowSheet(const VxUnit* unit) {
    for (const VxUnit* u = unit; u != nullptr && u->Container() != nullptr; u = u->Container())
        if ((u->GetProtect() & kProtectFixedSize) != 0) return true;
    return false;
}

double VxUnit::ZoomLength(double length) const {
    if (document_ == nullptr || FixedBelowSheet(this)) return length;
    return length * document_->Zoom();
}

double VxUnit::UnzoomLength(double length) const {
    if (document_ == nullptr || FixedBelowSheet(this)) return length;
    return length / document_->Zoom();
}

bool VxUnit::IsShown() const {
    if (!IsVisible()) {
        if (document_ == nullptr) return false;
        if (document_->ActiveSheet() == this) return true;
        return document_->IsDesign() && SystemParams().showInVisible && parent_ != nullptr &&
               parent_ == document_->ActiveSheet();
    }
    double z = document_ ? document_->Zoom() : 1.0;
    return z > zoomMin_ && (zoomMax_ <= 0 || z < zoomMax_);
}

void VxUnit::Invalidate(bool erase) {
    if (parent_ == nullptr || document_ == nullptr || document_->NoPaint() || !document_->IsShown() ||
        document_->ActiveSheet() == nullptr || !IsShown())
        return;
    const VxIntRect r = GetClientBounds().ToIntRect();
    if (r.right > r.left && r.bottom > r.top) document_->InvalidateClientRect(r, erase);
}

void VxUnit::SetOrigin(double x, double y) {
    if (!IsFiniteValue(x) || !IsFiniteValue(y)) return;
    Invalidate(true);
    // The frame moves by d = D - R^-1(D), D the move of the origin and R the rotation, so
    // that every point of the rotated unit stays where it was. Moving the origin back
    // gives exactly -d.
    double dx = x - xOrigin_, dy = y - yOrigin_;
    VxPoint back{dx, dy};
    if (angle_ == 90)
        back = {dy, -dx};
    else if (angle_ == 180)
        back = {-dx, -dy};
    else if (angle_ == 270)
        back = {-dy, dx};
    else if (angle_ != 0)
        back = {dx * cos_ + dy * sin_, -dx * sin_ + dy * cos_};
    OffsetBy(dx - back.x, dy - back.y);
    xOrigin_ = x;
    yOrigin_ = y;
    InvalidateBoundsCache();
    Invalidate(false);
}

void VxUnit::Mirror(int mode, double a, double b) {
    double ox0 = xOrigin_, oy0 = yOrigin_;
    VxPoint centre = GetCenter();
    RotatePoint(centre, false);
    SetOrigin(centre.x, centre.y);
    double ox = xOrigin_, oy = yOrigin_;
    auto apply = [this](VxChange c) { ApplyChange(c); };
    if (mode == 3) {
        apply(VxChange(this, kChangeOffset, 0, 2 * (a - ox), 2 * (b - oy)));
        SetOrigin(2 * a - ox0, 2 * b - oy0);
    } else if (mode == 5 || mode == 6) {
        double old = angle_;
        apply(VxChange(this, kChangeAngle, 0, 360 - angle_));
        if (mode == 5)
            apply(VxChange(this, kChangeOffset, 0, 2 * (a - ox), 0));
        else
            apply(VxChange(this, kChangeOffset, 0, 0, 2 * (b - oy)));
        SetOrigin(a, b);
        apply(VxChange(this, kChangeAngle, 0, old));
        SetOrigin(2 * a - ox0, 2 * b - oy0);
    } else if ((mode & 1) != 0) {
        apply(VxChange(this, kChangeAngle, 0, 360 - angle_));
        apply(VxChange(this, kChangeOffset, 0, 2 * (a - ox), 0));
        SetOrigin(2 * a - ox0, oy0);
    } else if ((mode & 2) != 0) {
        apply(VxChange(this, kChangeAngle, 0, 360 - angle_));
        apply(VxChange(this, kChangeOffset, 0, 0, 2 * (b - oy)));
        SetOrigin(ox0, 2 * b - oy0);
    }
}

int VxUnit::Assign(const VxUnit& source) {
    if (IsBusy()) return kErrUnitBusy;
    if (&source == this) return 0;
    ClearLinks();
    bool selected = IsSelected();
    std::u16string oldName = name_;
    // The source as it would be written, read back into this unit: class attributes and
    // children come with it. The common fields are copied first, so that attributes the
    // writer leaves out at their defaults do not keep this unit's old values.
    VxXmlNode node(source.Type().empty() ? std::u16string_view(source.ClassName()) : std::u16string_view(source.Type()));
    source.WriteXml(node);
    // An element removes its own children before (VxElement::Assign) and keeps its script.
    if (ClassId() != kClassElement) FreeScriptTables();
    type_ = source.type_;
    left_ = source.left_;
    top_ = source.top_;
    right_ = source.right_;
    bottom_ = source.bottom_;
    xOrigin_ = source.xOrigin_;
    yOrigin_ = source.yOrigin_;
    angle_ = source.angle_;
    alpha_ = source.alpha_;
    state_ = static_cast<uint8_t>((source.state_ & ~kStateSelected) | (selected ? kStateSelected : 0));
    protect_ = source.protect_;
    description_ = source.description_;
    shadowVisible_ = source.shadowVisible_;
    shadowOffsetX_ = source.shadowOffsetX_;
    shadowOffsetY_ = source.shadowOffsetY_;
    shadowColor_ = source.shadowColor_;
    shadowAlpha_ = source.shadowAlpha_;
    hint_ = source.hint_;
    selectMode_ = source.selectMode_;
    showHint_ = source.showHint_;
    printable_ = source.printable_;
    cursor_ = source.cursor_;
    zoomMin_ = source.zoomMin_;
    zoomMax_ = source.zoomMax_;
    id_ = source.id_;
    tag_ = source.tag_;
    UpdateAngleCache();
    int rc = LoadFromXml(node);
    if (selected) state_ |= kStateSelected; else state_ &= static_cast<uint8_t>(~kStateSelected);
    // Names stay unique among the siblings: a taken name leaves the old one.
    if (parent_ != nullptr && name_ != oldName) {
        // The name index is out of order until re-sorted, so the siblings are scanned.
        for (int i = 0; i < parent_->UnitCount(); ++i) {
            const VxUnit* sibling = parent_->UnitAt(i);
            if (sibling != this && EqualNoCase(sibling->Name(), name_)) {
                StoreName(oldName);
                break;
            }
        }
        parent_->RenameChild(this);
    }
    InvalidateBoundsCache();
    if (rc != 0 && document_ && document_->ErrorHandler()) document_->ErrorHandler()(document_, ErrorText(rc));
    return rc;
}

}  // namespace vx
