// The engine's hint window: a run-mode document in a frameless tool window whose one unit,
// the text "text1", shows the hint; the popup's delays run on the engine's timers. Made when
// the engine's host starts and gone when it stops.
#include "engine/control/vx_hint_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_timers.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_text.h"
#include "engine/script/vx_hint_popup.h"
#include "platform/ui/window.h"

namespace vx {

namespace {

// Shows hints in a small document that holds one auto-sized text. HintWindow gives itself to a
// VxHintPopup as both its surface and its timer, so the popup decides and this class measures,
// places, shows and hides. A text enters through ShowThroughWindow and goes to the popup's
// ShowHint; delays run from SetInterval through VxTimers back to Tick. The one instance sits in
// Holder, and the hook is set after the window is made and cleared before it is deleted.
constexpr int32_t kSystemColor = static_cast<int32_t>(0x80000000u);
constexpr int32_t kInfoBackground = 24;
constexpr int32_t kInfoText = 23;

class HintWindow final : public VxHintSurface, public VxHintTimer {
public:
    HintWindow() : document_(false) {
        document_.Window().SetBorderStyle(1);
        document_.SetScrollBars(0);
        VxSheet* sheet = document_.AddSheet(u"sheet1");
        document_.SetActiveSheet(sheet);
        auto* text = static_cast<VxText*>(document_.CreateUnit(sheet, u"text", 0, 0, 10, 10));
        // Without the text unit the window still works as an empty one: SetText and ShowAt look
        // the unit up again and skip it when it is null.
        if (text != nullptr) {
            text->SetName(u"text1");
            text->SetFontSize(12);
            text->SetAutoSize(1);
            text->SetPattern(1);
            // The colour is joined by bits: 0x80000000 | 24 gives 0x80000018.
            text->SetBackColor(kSystemColor | kInfoBackground);
            text->SetFontColor(kSystemColor | kInfoText);
            text->SetTextAlign(1);
            text->SetBorderInterval(4);
        }
        // Comes after the setup, so that building the sheet and its text does not count as a
        // modification.
        document_.ClearModified();
        if (document_.AttachWindow(nullptr, true)) {
            kv::ui::Window* w = document_.Window().Widget();
            // The flags keep a hint from taking the keyboard focus from the window the user is
            // working in.
            w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
            w->setAttribute(Qt::WA_ShowWithoutActivating);
            w->setFocusPolicy(Qt::NoFocus);
            w->setObjectName(QStringLiteral("VXHintWindow"));
        }
        popup_ = std::make_unique<VxHintPopup>(this, this);
    }
    ~HintWindow() override {
        // The popup goes while the document and timer it was given still exist; Kill then removes
        // any record left for this owner, since a later Tick would use a deleted object.
        popup_.reset();
        VxTimers::Kill(&Tick, this);
    }

    VxHintPopup& Popup() { return *popup_; }
    VxDocument& Document() { return document_; }

    // The text unit: the last text of the active sheet.
    VxText* Text() const {
        VxSheet* sheet = document_.ActiveSheet();
        // Counts down from the last unit; without a sheet the count is 0 and the result is null.
        for (int i = sheet != nullptr ? sheet->UnitCount() : 0; i-- > 0;)
            if (sheet->UnitAt(i)->ClassId() == kClassText) return static_cast<VxText*>(sheet->UnitAt(i));
        return nullptr;
    }

    void SetText(const std::u16string& text) override {
        if (VxText* unit = Text()) unit->SetText(text);
    }
    void ContentSize(int32_t& width, int32_t& height) override {
        VxRect all;
        bool any = false;
        if (VxSheet* sheet = document_.ActiveSheet()) {
            for (int i = 0; i < sheet->UnitCount(); ++i) {
                VxRect r;
                sheet->UnitAt(i)->GetBounds(r);
                // The first rectangle is taken as it is, so the union covers units only. Bounds
                // from 10 to 72.6 give a width of 63; without units both sizes are 0.
                if (!any) all = r;
                else all.Union(r);
                any = true;
            }
        }
        width = any ? static_cast<int32_t>(std::lround(all.right - all.left)) : 0;
        height = any ? static_cast<int32_t>(std::lround(all.bottom - all.top)) : 0;
    }
    void WorkArea(int32_t& right, int32_t& bottom) override {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // QRect's right() is the last pixel inside, so an area 1024 wide from 0 gives 1023 + 1 =
        // 1024.
        right = area.right() + 1;
        bottom = area.bottom() + 1;
    }
    void ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) override {
        kv::ui::Window* w = document_.Window().Widget();
        if (w == nullptr) return;
        // The view shows the content from its corner.
        if (VxText* unit = Text()) {
            VxRect r;
            unit->GetBounds(r);
            // The text's current bounds become the document's range, which the ScrollTo below
            // reads back; a changed text would otherwise be shown from the old corner.
            document_.StoreRange(r);
        }
        w->setGeometry(left, top, width, height);
        document_.Show();
        document_.ScrollTo(document_.Range().left, document_.Range().top);
        w->raise();
        w->Invalidate();
    }
    void Hide() override { document_.Window().Hide(); }
    void MousePosition(int32_t& x, int32_t& y) override {
        const QPoint p = QCursor::pos();
        x = p.x();
        y = p.y();
    }
    void SetInterval(int32_t milliseconds) override { VxTimers::Set(&Tick, this, milliseconds); }

private:
    // Static because VxTimers takes a plain function pointer; the owner brings the object back.
    static void Tick(void* owner) { static_cast<HintWindow*>(owner)->popup_->OnTimer(); }

    VxDocument document_;
    std::unique_ptr<VxHintPopup> popup_;
};

// Made and destroyed by the host; a program that ends without stopping the engine leaves
// it alone (the window system is gone by then).
struct Holder {
    HintWindow* window = nullptr;
    HintWindow* get() const { return window; }
    HintWindow* operator->() const { return window; }
    bool operator==(std::nullptr_t) const { return window == nullptr; }
    bool operator!=(std::nullptr_t) const { return window != nullptr; }
    void reset() {
        delete window;
        window = nullptr;
    }
};
Holder& Instance() {
    static Holder instance;
    return instance;
}

void ShowThroughWindow(std::u16string_view text, bool delayed) {
    if (HintWindow* w = Instance().get()) w->Popup().ShowHint(std::u16string(text), -1, -1, delayed);
}

}  // namespace

void VxCreateHintWindow() {
    // A second call keeps the window that is there.
    if (Instance() != nullptr) return;
    Instance().window = new HintWindow();
    VxHintHookInUse() = &ShowThroughWindow;
}

void VxDestroyHintWindow() {
    // The hook goes first, so no hint is sent to a window being deleted.
    VxHintHookInUse() = nullptr;
    Instance().reset();
}

VxDocument* VxHintDocument() { return Instance() != nullptr ? &Instance()->Document() : nullptr; }

int32_t VxHintState() { return Instance() != nullptr ? Instance()->Popup().CurrentState() : 0; }

}  // namespace vx
