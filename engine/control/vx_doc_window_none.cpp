// The document window in a build without the window system (the fuzz build): there is no
// window, so it cannot be created, the wrappers do nothing and sizes are 0; form loops end
// at once with 0.
#ifdef KV_ENGINE_NO_WINDOW

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"

namespace vx {

// Stands in for the window where KV_ENGINE_NO_WINDOW is defined, so that code using VxDocWindow
// and VxCaret links unchanged. Create fails and Exists answers false, and the other methods give
// the answers of a document without a window. Nothing is remembered between calls.
struct VxDocWindow::Impl {};

// impl_ stays null here, so no method in this build may dereference it.
VxDocWindow::VxDocWindow(VxDocument& document) : document_(document) {}
// Defined after Impl is complete, as the unique_ptr needs the full type to delete it.
VxDocWindow::~VxDocWindow() = default;
bool VxDocWindow::Create(QWidget*, bool) { return false; }
void VxDocWindow::Destroy() {}
bool VxDocWindow::Exists() const { return false; }
kv::ui::Window* VxDocWindow::Widget() const { return nullptr; }
QWidget* VxDocWindow::AsParent() const { return nullptr; }
QWidget* VxDocWindow::ActiveWindow() { return nullptr; }
VxDocWindow* VxDocWindow::FromWidget(const QWidget*) { return nullptr; }
void VxDocWindow::ClearFocus() {}
bool VxDocWindow::PostClose(int32_t) { return false; }
// Still called by the form value setters, which store the value and mark the document modified in
// this build too.
void VxDocWindow::Reframe() {}
void VxDocWindow::ApplyFormSettings() {}
void VxDocWindow::SetScrollBars(int32_t) {}
bool VxDocWindow::HasScrollBar(bool) const { return false; }
void VxDocWindow::Show() {}
void VxDocWindow::Hide() {}
bool VxDocWindow::IsVisible() const { return false; }
void VxDocWindow::SetText(std::u16string_view) {}
void VxDocWindow::Move(int32_t, int32_t, int32_t, int32_t) {}
// With no window origin to add, the point comes back unchanged.
VxIntPoint VxDocWindow::ClientToScreen(VxIntPoint p) const { return p; }
VxIntPoint VxDocWindow::ScreenToClient(VxIntPoint p) const { return p; }
void VxDocWindow::SetCapture() {}
void VxDocWindow::ReleaseCapture() {}
void VxDocWindow::SetFocus() {}
bool VxDocWindow::HasFocus() const { return false; }
void VxDocWindow::UpdateWindow() {}
void VxDocWindow::BringToTop() {}
// ClientWidth and ClientHeight are computed from this rectangle, so they need no version of their
// own.
VxIntRect VxDocWindow::GetClientRect() const { return {}; }
void VxDocWindow::Invalidate() {}
void VxDocWindow::Invalidate(const VxIntRect&) {}
VxIntPoint VxDocWindow::CursorPosition() const { return {}; }
void VxDocWindow::SetScrollRange(bool, int32_t) {}
int32_t VxDocWindow::ScrollRangeMax(bool) const { return 0; }
void VxDocWindow::SetScrollPos(bool, int32_t) {}
int32_t VxDocWindow::ScrollPos(bool) const { return 0; }
void VxDocWindow::PresentBackBuffer() {}
void VxDocWindow::ScrollPixels(int32_t, int32_t) {}
int VxDocWindow::FormLoopsRun() { return 0; }
// The gesture is neither run nor finished; false reads as not committed.
bool VxDocWindow::RunGesture(VxGesture&, bool) { return false; }
bool VxDocWindow::InGesture() const { return false; }
void VxDocWindow::ShowCursor(int32_t) {}
bool VxDocWindow::PostReload() { return false; }
void VxDocWindow::FitToRange() {}
int32_t VxDocWindow::ShowModal() { return 0; }
int32_t VxDocWindow::Popup(int32_t, int32_t) { return 0; }

void VxCaret::SetWindowAndSize(VxDocWindow*, int32_t, int32_t) {}
void VxCaret::SetPosition(VxIntPoint) {}
VxIntPoint VxCaret::GetPosition() { return {}; }
VxDocWindow* VxCaret::Window() { return nullptr; }
bool VxCaret::IsShown() { return false; }
void VxCaret::Show() {}
void VxCaret::Hide() {}
void VxCaret::Toggle() {}
void VxCaret::Forget(const VxDocWindow*) {}

}  // namespace vx

#endif
