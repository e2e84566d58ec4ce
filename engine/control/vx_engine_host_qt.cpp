// The engine's host on the window system.
#include "engine/control/vx_engine_host.h"

#include <QCoreApplication>
#include <QCursor>
#include <QString>

#include <chrono>
#include <cstdint>

#include "common/gbk.h"
#include "engine/control/vx_desktop_clipboard.h"
#include "engine/control/vx_forms.h"
#include "engine/control/vx_hint_window.h"
#include "engine/control/vx_timers.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_text.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_object_model.h"
#include "platform/dialog_service.h"

namespace vx {

namespace {

int g_controls = 0;
bool g_running = false;
bool g_applicationGone = false;

bool CursorPosition(double* x, double* y) {
    const QPoint p = QCursor::pos();
    *x = p.x();
    *y = p.y();
    return true;
}

// A message box with the text, the caption "Vectrel" and an OK button.
void ShowMessage(const std::u16string& text) { kv::Dialogs().MessageBox(kv::Utf16ToUtf8(text), "Vectrel", kv::mb::kOk); }

VxUnit* FocusedText() { return VxScriptFocusedText(); }

uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Stop() {
    if (!g_running) return;
    g_running = false;
    VxFreeAllScriptForms();
    VxDestroyHintWindow();
    VxScriptTimerHookInUse() = nullptr;
    VxTimers::KillAll();
    VxUseDesktopClipboard(false);
    VxScriptBuiltinHostInUse() = VxScriptBuiltinHost{};
    VxTearDown();
}

// The application object goes: the engine stops now, or with the last control.
void ApplicationGone() {
    g_applicationGone = true;
    if (g_controls == 0) Stop();
}

}  // namespace

void VxEngineHostAcquire() {
    ++g_controls;
    if (g_running) return;
    g_running = true;
    g_applicationGone = false;
    VxStartUp(VxEngineLibraryFolder());
    VxUseFontCacheForTexts();
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    host.cursorPos = &CursorPosition;
    host.showMessage = &ShowMessage;
    host.focusedText = &FocusedText;
    host.tickCount = &TickCount;
    // Sheets' script timers tick through the engine's timers; hints show in its window.
    VxTimers::InstallScriptTimers();
    VxCreateHintWindow();
    VxUseDesktopClipboard(true);
    qAddPostRoutine(&ApplicationGone);
}

void VxEngineHostRelease() {
    if (g_controls > 0) --g_controls;
    if (g_controls == 0 && g_applicationGone) Stop();
}

bool VxEngineHostRunning() { return g_running; }

}  // namespace vx
