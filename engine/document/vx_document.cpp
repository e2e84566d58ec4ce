// VxDocument: sheets, modified state, update lock, settings, view geometry and hit tests.
#include "engine/document/vx_document.h"

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"

namespace vx {

namespace {
// Stand-in for the screen size that a new document's range starts from.
constexpr double kDefaultRangeWidth = 1024;
constexpr double kDefaultRangeHeight = 768;
// The tools that mark the grid point their click would take: placing the clipboard's
// units, splitting text cells.
constexpr int32_t kGridMarkingTools[] = {116, 123};
}  // namespace

VxDocument::VxDocument(bool design, bool) : sheets_(this), undo_(std::make_unique<VxUndoBuffer>(this)), design_(design) {
    range_ = {0, 0, kDefaultRangeWidth, kDefaultRangeHeight};
    window_ = std::make_unique<VxDocWindow>(*this);
    sheets_.SetOnInsert(&VxDocument::OnSheetInserted);
    sheets_.SetOnRemove(&VxDocument::OnSheetRemoved);
    if (ScriptHooks().documentCreated) ScriptHooks().documentCreated(this);
}

VxDocument::~VxDocument() {
    if (ScriptHooks().documentDestroyed) ScriptHooks().documentDestroyed(this);
    // Nothing reaches the host while the document goes away, and no message reaches the
    // document: its window goes first.
    hostCallback_ = nullptr;
    errorHandler_ = nullptr;
    window_->Destroy();
    if (RubberUnit() != nullptr && RubberUnit()->Document() == this) RubberUnit() = nullptr;
    // Snap marks repaint on their owner's window: a later Clear must not reach this one.
    if (VxMarkers::Owner() == this) VxMarkers::Clear(nullptr);
    if (InputState().pressDocument == this) InputState().pressDocument = nullptr;
    activeSheet_ = nullptr;
    if (undo_) undo_->Reset();
    sheets_.SetOnRemove(nullptr);
    DeleteAllSheets();
    undo_.reset();
}

void VxDocument::OnSheetInserted(VxList* list, void* item) {
    static_cast<SheetList*>(list)->Document()->Notify(kNotifyAddSheet, 0, item);
}

void VxDocument::OnSheetRemoved(VxList* list, void* item) {
    static_cast<SheetList*>(list)->Document()->Notify(kNotifyDeleteSheet, 0, item);
}

void VxDocument::ResetDefaults() {
    range_ = {0, 0, kDefaultRangeWidth, kDefaultRangeHeight};
    zoom_ = 1;
    zoomLineWidth_ = true;
    unitName_.clear();
    caption_.clear();
    fileName_.clear();
    gridSize_ = 8;
    tool_ = kVxDefaultTool;
    modified_ = false;
    loaded_ = true;
    coordinate_ = 0;
    updateLock_ = 0;
    pendingSheetIndex_ = 0;
    modalResult_ = 0;
    focusOnClick_ = true;
    version_ = kVxEngineVersion;
    if (window_) window_->SetText(caption_);
}

void VxDocument::Reset() {
    if (undo_) undo_->Reset();
    activeSheet_ = nullptr;
    VxList::Callback onInsert = &VxDocument::OnSheetInserted;
    VxList::Callback onRemove = &VxDocument::OnSheetRemoved;
    // Reset fires no notification.
    sheets_.SetOnInsert(nullptr);
    sheets_.SetOnRemove(nullptr);
    DeleteAllSheets();
    sheets_.SetOnInsert(onInsert);
    sheets_.SetOnRemove(onRemove);
    ResetDefaults();
}

void VxDocument::DeleteAllSheets() {
    // Last first, each taken out of the list before it goes, as the list's own clearing
    // does; the sheet that goes is known, so its farewell needs no search of the list.
    while (sheets_.Count() > 0) {
        VxUnit* sheet = sheets_.At(sheets_.Count() - 1);
        sheets_.Extract(sheets_.Count() - 1);
        if (sheet->Document() != this) sheet->MoveToDocument(this);
        leavingSheet_ = sheet;
        delete sheet;
    }
    leavingSheet_ = nullptr;
    sheets_.Clear(false);
}

void VxDocument::TakeLoadedContent(VxDocument& from, const VxLoadRecord& record) {
    // What the readers set on the document.
    loaded_ = false;
    version_ = from.version_;
    coordinate_ = from.coordinate_;
    gridSize_ = from.gridSize_;
    zoomLineWidth_ = from.zoomLineWidth_;
    zoom_ = from.zoom_;
    range_ = from.range_;
    unitName_ = from.unitName_;
    pendingSheetIndex_ = from.pendingSheetIndex_;
    fileFields_ = from.fileFields_;
    caption_ = from.caption_;
    window_->SetText(caption_);
    // Both documents were marked modified when they took the file's name, before the read.
    if (from.scrollBars_ != scrollBars_) {
        scrollBars_ = from.scrollBars_;
        if (HasWindow() && !design_) {
            scroll_.SetBars(scrollBars_);
            window_->SetScrollBars(scrollBars_);
        }
    }
    if (from.undo_) from.undo_->Reset();
    from.activeSheet_ = nullptr;
    from.sheets_.SetOnRemove(nullptr);
    // The sheets join in the order they were read, each when its arrival was recorded. The
    // stand-in's name index is taken over once all have joined, unless the host looked a
    // sheet up (which indexes those that have joined) or changed the list meanwhile.
    sheets_.DropIndex();
    int next = 0;
    // A sheet the read passed on already belongs to this document (PassOnReadSheet).
    auto takeSheet = [&] {
        auto* sheet = static_cast<VxSheet*>(from.sheets_.At(next++));
        if (sheet->Document() != this) MoveInReadSheet(sheet);
        sheets_.Add(sheet);
    };
    for (const VxLoadRecord::Entry& e : record.entries) {
        if (e.code == 0) ReportError(this, e.text);
        else if (e.code == kNotifyAddSheet && next < from.sheets_.Count() && from.sheets_.At(next) == e.ptrArg) takeSheet();
        else Notify(e.code, e.intArg, e.ptrArg);
    }
    while (next < from.sheets_.Count()) takeSheet();
    sheets_.TakeIndexOf(from.sheets_);
    from.sheets_.Clear(false);
    from.sheets_.SetOnRemove(&VxDocument::OnSheetRemoved);
    loaded_ = true;
}

void VxDocument::PassOnReadSheet(VxSheet* sheet) { loadRecord_->taker->MoveInReadSheet(sheet); }

void VxDocument::MoveInReadSheet(VxSheet* sheet) {
    // Cached client bounds were worked out with the stand-in's view. A sheet's are dropped
    // as it moves, while its units are still in the caches, and before the host can ask.
    sheet->MoveToDocument(this);
    sheet->InvalidateBoundsCache();
}

// --- sheets --------------------------------------------------------------------------------

VxSheet* VxDocument::AddSheet(const char16_t* name) {
    std::u16string given = name ? std::u16string(name) : std::u16string();
    if (!given.empty() && (given.size() > kVxMaxNameLength || SheetByName(given) != nullptr)) return nullptr;
    auto* sheet = new VxSheet(this);
    sheet->StoreName(given.empty() ? sheets_.UniqueName() : given);
    sheet->SetVisibleState(false);
    sheets_.Add(sheet);
    SetModified();
    return sheet;
}

int VxDocument::ReadXmlChild(const VxXmlNode& node) {
    if (EqualNoCase(node.Name(), u"sheet")) {
        auto* sheet = new VxSheet(this);
        int rc = sheet->LoadFromXml(node);
        if (rc != 0) {
            delete sheet;
            return rc;
        }
        // Two sheets of one name would make SheetByName ambiguous.
        if (sheet->Name().empty() || SheetByName(sheet->Name()) != nullptr)
            sheet->StoreName(sheets_.UniqueName());
        sheets_.Add(sheet);
        if (loadRecord_ != nullptr && loadRecord_->taker != nullptr) PassOnReadSheet(sheet);
        return 0;
    }
    // The page settings of old files are read by the page model.
    if (EqualNoCase(node.Name(), u"page") && version_ < kVxEngineVersion) {
        // The page is a unit of the document itself, which a trial read cannot hand over.
        if (loadRecord_ != nullptr) loadRecord_->reread = true;
        return Page()->LoadFromXml(node);
    }
    return kErrUnknownNode;
}

VxSheet* VxDocument::SheetByName(std::u16string_view name) const {
    return static_cast<VxSheet*>(sheets_.ByName(name));
}

void VxDocument::SheetRenaming(const VxUnit* sheet, std::u16string_view name) { sheets_.Renaming(sheet, name); }

// --- the sheet list and its name index -----------------------------------------------------

std::u16string VxDocument::SheetList::Key(std::u16string_view name) {
    std::u16string key(name);
    // The folding of EqualNoCase: ASCII letters only.
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    return key;
}

int VxDocument::SheetList::ClaimOf(std::u16string_view name) {
    constexpr std::u16string_view kStem = u"sheet";
    if (name.size() <= kStem.size() || !EqualNoCase(name.substr(0, kStem.size()), kStem)) return 0;
    int64_t n = 0;
    for (size_t p = kStem.size(); p < name.size() && name[p] >= u'0' && name[p] <= u'9' && n < 1000000000; ++p)
        n = n * 10 + (name[p] - u'0');
    if (n <= 0) return 0;
    // Numbers from 2^24 on are handed out but not kept; one that turns negative as an int
    // takes the lowest free number instead, as a number claimed twice does.
    const int number = static_cast<int>(n);
    if (number < 1) return -1;
    return number < (1 << 24) ? number : 0;
}

void VxDocument::SheetList::Claim(std::u16string_view name, int step) const {
    const int n = ClaimOf(name);
    if (n == 0) return;
    if (n < 0) {
        oddClaims_ += step;
        return;
    }
    int& count = claims_[n];
    if (step > 0 && count > 0) ++oddClaims_;
    if (step < 0 && count > 1) --oddClaims_;
    count += step;
    if (count == 0) {
        claims_.erase(n);
        if (n < lowestFree_) lowestFree_ = n;
    }
}

void VxDocument::SheetList::Index() const {
    byName_.clear();
    claims_.clear();
    oddClaims_ = 0;
    lowestFree_ = 1;
    unique_ = true;
    for (int i = 0; i < Count(); ++i) {
        if (!byName_.emplace(Key(At(i)->Name()), At(i)).second) unique_ = false;
        Claim(At(i)->Name(), 1);
    }
    indexed_ = true;
}

std::u16string VxDocument::SheetList::UniqueName() const {
    if (!indexed_) Index();
    // A number claimed twice takes another: which one follows from the sheets' order.
    if (oddClaims_ > 0) return MakeUniqueName(u"sheet");
    while (claims_.count(lowestFree_) > 0) ++lowestFree_;
    std::u16string name = u"sheet";
    for (char c : std::to_string(lowestFree_)) name.push_back(static_cast<char16_t>(c));
    return name;
}

void VxDocument::SheetList::TakeIndexOf(SheetList& other) {
    const bool may = mayTakeIndex_;
    mayTakeIndex_ = false;
    if (!may || indexed_ || !other.indexed_ || other.Count() != Count()) return;
    for (int i = 0; i < Count(); ++i)
        if (At(i) != other.At(i)) return;
    byName_.swap(other.byName_);
    claims_.swap(other.claims_);
    std::swap(oddClaims_, other.oddClaims_);
    std::swap(lowestFree_, other.lowestFree_);
    std::swap(unique_, other.unique_);
    indexed_ = true;
    other.indexed_ = false;
}

VxUnit* VxDocument::SheetList::ByName(std::u16string_view name) const {
    if (!indexed_) Index();
    auto it = byName_.find(Key(name));
    return it == byName_.end() ? nullptr : it->second;
}

void VxDocument::SheetList::Joining(const VxUnit* sheet, int index) {
    if (!indexed_) return;
    Claim(sheet->Name(), 1);
    auto [it, added] = byName_.emplace(Key(sheet->Name()), const_cast<VxUnit*>(sheet));
    if (added) return;
    unique_ = false;
    // A second sheet of a name found first only when it goes behind the first.
    if (index < Count() && IndexOf(it->second) >= index) indexed_ = false;
}

int VxDocument::SheetList::Add(void* item) {
    Joining(static_cast<const VxUnit*>(item), Count());
    return VxUnitList::Add(item);
}

void VxDocument::SheetList::Insert(void* item, int index) {
    mayTakeIndex_ = false;
    if (index < 0 || index > Count()) return;
    Joining(static_cast<const VxUnit*>(item), index);
    VxUnitList::Insert(item, index);
}

void VxDocument::SheetList::Extract(int index) {
    mayTakeIndex_ = false;
    if (index < 0 || index >= Count()) return;
    if (indexed_) {
        auto it = byName_.find(Key(At(index)->Name()));
        if (unique_ && it != byName_.end() && it->second == At(index)) {
            byName_.erase(it);
            Claim(At(index)->Name(), -1);
        } else {
            indexed_ = false;
        }
    }
    VxUnitList::Extract(index);
}

void VxDocument::SheetList::Clear(bool deleteItems) {
    mayTakeIndex_ = false;
    indexed_ = false;
    VxUnitList::Clear(deleteItems);
    Index();
}

void VxDocument::SheetList::Move(int from, int to) {
    mayTakeIndex_ = false;
    // With unique names the order does not matter to the index.
    if (!unique_) indexed_ = false;
    VxUnitList::Move(from, to);
}

void VxDocument::SheetList::Renaming(const VxUnit* sheet, std::u16string_view name) {
    mayTakeIndex_ = false;
    if (!indexed_) return;
    if (!unique_) {
        indexed_ = false;
        return;
    }
    // With unique names every sheet of the list stands in the index under its own name: a
    // sheet found there under another is none of the list's (one being read, say).
    auto it = byName_.find(Key(sheet->Name()));
    if (it == byName_.end() || it->second != sheet) return;
    byName_.erase(it);
    Claim(sheet->Name(), -1);
    Claim(name, 1);
    if (!byName_.emplace(Key(name), const_cast<VxUnit*>(sheet)).second) indexed_ = false;
}

VxSheet* VxDocument::GetSheet(int index) const { return static_cast<VxSheet*>(sheets_.At(index)); }

void VxDocument::MoveSheet(int from, int to) {
    // Both ends are checked before the sheet leaves the list, so no sheet can get lost.
    if (from < 0 || from >= sheets_.Count() || to < 0 || to >= sheets_.Count()) return;
    VxUnit* sheet = sheets_.At(from);
    sheets_.Extract(from);
    sheets_.Insert(sheet, to);
    SetModified();
}

void VxDocument::SetActiveSheetIndex(int index) {
    if (!loaded_) {
        pendingSheetIndex_ = index;
        return;
    }
    if (index < 0 || index >= sheets_.Count()) index = -1;
    if (index >= 0 && sheets_.At(index) == activeSheet_) return;
    if (activeSheet_ != nullptr && IsShown()) activeSheet_->FireOnHide();
    if (undo_) undo_->Reset();
    if (index < 0) {
        activeSheet_ = AddSheet(nullptr);
    } else {
        activeSheet_ = static_cast<VxSheet*>(sheets_.At(index));
        SetModified();
    }
    handleDirty_ = true;
    UpdateRotateHandle();
    SetTool(tool_);  // the cursor follows the new sheet
    Notify(kNotifySheetChange, 0, activeSheet_);
    if (activeSheet_ != nullptr && IsShown()) activeSheet_->FireOnShow();
    // The new sheet reaches the screen at once.
    if (HasWindow()) {
        RepaintBuffer();
        window_->PresentBackBuffer();
    }
}

bool VxDocument::SetActiveSheet(VxSheet* sheet) {
    int index = sheets_.IndexOf(sheet);
    if (sheet == nullptr || index < 0) return false;
    SetActiveSheetIndex(index);
    return true;
}

int VxDocument::DeleteSheetAt(int index) {
    auto* sheet = static_cast<VxSheet*>(sheets_.At(index));
    if (sheet == nullptr) return kErrIndexOutOfRange;
    if (sheet->IsBusy()) return kErrUnitBusy;
    sheets_.Extract(index);
    if (sheet == activeSheet_) {
        activeSheet_ = nullptr;
        int next = index < sheets_.Count() ? index : sheets_.Count() - 1;
        SetActiveSheetIndex(next);
    }
    delete sheet;
    SetModified();
    return 0;
}

int VxDocument::DeleteSheet(VxSheet* sheet) {
    int index = sheets_.IndexOf(sheet);
    if (sheet == nullptr || index < 0) return kErrNoSuchSheet;
    return DeleteSheetAt(index);
}

void VxDocument::ForgetUnit(const VxUnit* unit) {
    if (undo_) undo_->Forget(unit);
    VxForgetInputUnit(unit);
    // Only a sheet can stand in the sheet list: the units below a sheet, which are nearly
    // all that go, cost no search of it.
    if ((unit->StateBits() & kStateSheet) == 0) return;
    if (activeSheet_ == unit) activeSheet_ = nullptr;
    if (unit == leavingSheet_) return;
    int i = sheets_.IndexOf(unit);
    if (i >= 0) {
        sheets_.SetOnRemove(nullptr);
        sheets_.Extract(i);
        sheets_.SetOnRemove(&VxDocument::OnSheetRemoved);
    }
}

// --- modified state and update lock --------------------------------------------------------

void VxDocument::SetModified() {
    if (modified_) return;
    modified_ = true;
    Notify(kNotifyModifyChange, 1, reinterpret_cast<void*>(static_cast<intptr_t>(1)));
}

void VxDocument::ClearModified() {
    if (!modified_) return;
    if (undo_) undo_->Reset();
    modified_ = false;
    Notify(kNotifyModifyChange, 0, nullptr);
}

void VxDocument::EndUpdate() {
    if (updateLock_ <= 0) return;  // an unmatched EndUpdate changes nothing
    --updateLock_;
    if (updateLock_ == 0 && activeSheet_ != nullptr) Notify(kNotifySelectChange);
    handleDirty_ = true;
}

void VxDocument::Notify(int32_t code, int32_t intArg, void* ptrArg) {
    if (loadRecord_ != nullptr) {
        loadRecord_->entries.push_back({code, intArg, ptrArg, {}});
        return;
    }
    if (hostCallback_ == nullptr) return;
    ++callbackDepth_;
    hostCallback_(this, code, intArg, ptrArg);
    --callbackDepth_;
}

// --- settings ------------------------------------------------------------------------------

void VxDocument::SetFileName(std::u16string name) {
    fileName_ = std::move(name);
    SetModified();
}

void VxDocument::SetCaption(std::u16string caption) {
    caption_ = std::move(caption);
    window_->SetText(caption_);
    SetModified();
}

bool VxDocument::SetScrollBars(int32_t mode) {
    if (mode < 0 || mode > 4 || mode == scrollBars_) return false;
    scrollBars_ = mode;
    SetModified();
    if (HasWindow() && !design_) {
        scroll_.SetBars(mode);
        window_->SetScrollBars(mode);
    }
    return true;
}

void VxDocument::SetCoordinate(int32_t mode) {
    if (mode == coordinate_) return;
    coordinate_ = mode;
    RecalcUnits();
    UpdateTextFonts();
    window_->Invalidate();
    Notify(kNotifyCoordinateChanged);
}

namespace {

// One unit after the view's coordinates changed: its cached client bounds go, labels are
// placed again, and a fixed-size unit re-routes its links.
void RecalcUnit(VxUnit* unit) {
    unit->InvalidateBoundsCache();
    if (unit->ClassId() == kClassElement) {
        auto* element = static_cast<VxElement*>(unit);
        for (int i = 0; i < element->UnitCount(); ++i) RecalcUnit(element->UnitAt(i));
    } else if (unit->ClassId() == kClassShape || unit->ClassId() == kClassLine) {
        static_cast<VxFilledUnit*>(unit)->LayoutLabels();
    }
    if ((unit->GetProtect() & kProtectFixedSize) != 0 && unit->LinkCount() > 0) unit->RefreshLinks();
}

}  // namespace

void VxDocument::RecalcUnits() {
    for (int i = 0; i < sheets_.Count(); ++i) RecalcUnit(sheets_.At(i));
}

// Drawing fonts follow the zoom and the direction of the y axis.
void VxDocument::UpdateTextFonts() {
    for (int i = 0; i < sheets_.Count(); ++i) VxUpdateTextFonts(sheets_.At(i));
}

bool VxDocument::SetGridSize(int32_t n) {
    if (n < 4 || n > 32 || n == gridSize_) return false;
    gridSize_ = n;
    window_->Invalidate();
    return true;
}

void VxDocument::SetZoomLineWidth(bool on) {
    zoomLineWidth_ = on;
    window_->Invalidate();
    SetModified();
}

void VxDocument::SetShowSelection(bool on) {
    showSelection_ = on;
    window_->Invalidate();
    SetModified();
}

void VxDocument::SetTool(int32_t id) {
    // Leaving the rotate tool takes its handles off the screen.
    if (tool_ == kVxToolRotate && id != kVxToolRotate) window_->Invalidate();
    // Leaving the paste or the cell-split tool takes its grid mark off.
    const bool marking = tool_ == kGridMarkingTools[0] || tool_ == kGridMarkingTools[1];
    if (design_ && marking && id != tool_ && activeSheet_ != nullptr && activeSheet_->IsShown() &&
        SystemParams().showGrid && VxMarkers::Owner() == this)
        VxMarkers::Clear(this);
    tool_ = id;
    Notify(kNotifyToolChanged, id);
}

// --- hit tests -----------------------------------------------------------------------------

VxUnit* VxDocument::HandlerUnitAtPoint(VxElement* element, std::u16string_view event, VxIntPoint point) const {
    if (element == nullptr) return nullptr;
    bool enabled = true;
    element->get_Enabled(enabled);
    if (!enabled) return nullptr;
    if (VxUnit* child = element->UnitAtPoint(point, nullptr)) {
        bool childEnabled = true;
        child->get_Enabled(childEnabled);
        if (!childEnabled) return nullptr;
        if (child->ClassId() == kClassElement) {
            if (VxUnit* inner = HandlerUnitAtPoint(static_cast<VxElement*>(child), event, point)) return inner;
        } else if (UnitHasHandler(child, event)) {
            return child;
        }
    }
    return UnitHasHandler(element, event) ? element : nullptr;
}

namespace {

bool IsTableCell(const VxUnit& unit) {
    int32_t mode = 0;
    unit.get_SelectMode(mode);
    return unit.ClassId() == kClassText && unit.Angle() == 0 && mode == 1;
}

}  // namespace

bool VxDocument::CellFits(const VxUnit* unit) const {
    if (unit == nullptr || !unit->IsNormalized()) return false;
    const VxElement* sheet = unit->Parent();
    if (sheet == nullptr || !sheet->IsSheet() || !IsTableCell(*unit)) return true;
    VxRect a;
    unit->GetBounds(a);
    for (int i = 0; i < sheet->UnitCount(); ++i) {
        const VxUnit* other = sheet->UnitAt(i);
        if (other == unit || !IsTableCell(*other)) continue;
        VxRect b;
        other->GetBounds(b);
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) return false;
    }
    return true;
}

VxUnit* VxDocument::EditableTextAt(VxUnit* unit, VxIntPoint point) const {
    if (unit == nullptr || unit->IsLocked()) return nullptr;
    switch (unit->ClassId()) {
    case kClassText: {
        auto* text = static_cast<VxText*>(unit);
        return text->IsEditable() && text->HitTest(point) != 0 ? text : nullptr;
    }
    case kClassElement: {
        auto* element = static_cast<VxElement*>(unit);
        for (int i = 0; i < element->UnitCount(); ++i)
            if (VxUnit* found = EditableTextAt(element->UnitAt(i), point)) return found;
        return nullptr;
    }
    case kClassShape:
    case kClassLine: {
        auto* filled = static_cast<VxFilledUnit*>(unit);
        for (int i = 0; i < filled->LabelCount(); ++i)
            if (VxUnit* found = EditableTextAt(filled->LabelAt(i), point)) return found;
        return nullptr;
    }
    default: return nullptr;
    }
}

VxUnit* VxDocument::UnitAtPointExcept(VxIntPoint point, const VxUnit* except) const {
    for (int i = sheets_.Count() - 1; i >= 0; --i) {
        auto* sheet = static_cast<VxSheet*>(sheets_.At(i));
        if (sheet != activeSheet_ && !sheet->IsShown()) continue;
        if (VxUnit* u = sheet->UnitAtPoint(point, except)) return u;
    }
    return nullptr;
}

VxUnit* VxDocument::NextFocusUnit(VxUnit* unit, bool forward) const {
    VxElement* container = unit ? unit->Parent() : activeSheet_;
    if (container == nullptr || !container->IsShown() || container->IsLocked()) return nullptr;
    auto eligible = [](VxUnit* u) { return u->IsShown() && !u->IsLocked(); };
    int n = container->UnitCount();
    int start = unit ? container->IndexOfUnit(unit) : -1;
    for (int step = 1; step <= n; ++step) {
        int i;
        if (forward)
            i = start < 0 ? step - 1 : (start + step) % n;
        else
            i = start < 0 ? n - step : ((start - step) % n + n) % n;
        VxUnit* u = container->UnitAt(i);
        if (u != nullptr && eligible(u)) return u;
    }
    return nullptr;
}

int VxDocument::BringToFront(VxUnit* unit, bool toTop) {
    if (unit == nullptr || unit->Parent() == nullptr) return 0;
    int index = unit->Parent()->IndexOfUnit(unit);
    int target = toTop ? -1 : index + 1;
    if (!toTop && target >= unit->Parent()->UnitCount()) return 0;
    NotifyChange(VxChange(unit, kChangeZOrder, target));
    return 0;
}

int VxDocument::SendToBack(VxUnit* unit, bool toBottom) {
    if (unit == nullptr || unit->Parent() == nullptr) return 0;
    int index = unit->Parent()->IndexOfUnit(unit);
    int target = toBottom ? 0 : index - 1;
    if (target < 0) return 0;
    NotifyChange(VxChange(unit, kChangeZOrder, target));
    return 0;
}

}  // namespace vx
