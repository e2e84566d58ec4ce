// The editor canvas.
#include "view/project_canvas.h"

#include <QPainter>
#include <QWidget>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "platform/draw/draw.h"
#include "platform/draw/qt_access.h"

namespace kv {
namespace {

// The engine's shared state lives while a canvas does, unless someone else started it.
int g_liveCanvases = 0;
// True only when a canvas itself called VxStartUp, so an engine already started elsewhere is left
// running by the last canvas.
bool g_startedEngine = false;

}  // namespace

// Keeps no document of its own but asks the canvas for the current one at each paint. Load can
// therefore replace the document and needs only an update() to show it.
class ProjectCanvas::Window : public QWidget {
 public:
  Window(ProjectCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    vx::VxDocument* doc = canvas_.Document();
    if (doc == nullptr || doc->ActiveSheet() == nullptr) return;
    kv::draw::Bitmap bitmap;
    // Without a bitmap the white fill above is all that shows, as it is when there is no active
    // sheet.
    if (!bitmap.Create(width(), height())) return;
    vx::VxGraphics dc(bitmap);
    doc->PaintTo(dc, doc->ActiveSheet());
    painter.drawImage(0, 0, kv::draw::QtImage(bitmap));
  }

 private:
  ProjectCanvas& canvas_;
};

ProjectCanvas::ProjectCanvas(QWidget* parent) : window_(new Window(*this, parent)) {
  // The count rises even when the engine already runs. With two canvases the first sees 0 and may
  // start the engine, while the second sees 1 and skips it.
  if (g_liveCanvases++ == 0 && !vx::VxIsStartedUp()) {
    vx::VxStartUp();
    g_startedEngine = true;
  }
}

ProjectCanvas::~ProjectCanvas() {
  delete window_;
  // Released by hand because members are destroyed only after this body, which would be after
  // VxTearDown.
  document_.reset();
  if (--g_liveCanvases == 0 && g_startedEngine) {
    vx::VxTearDown();
    g_startedEngine = false;
  }
}

QWidget* ProjectCanvas::Widget() const { return window_; }

void ProjectCanvas::Load(bool design, std::u16string_view file) {
  // A document is reused while the mode stays the same and replaced when it changes. Going from
  // Design to Run destroys the old document, so sheet pointers taken from it must not be kept.
  if (!document_ || document_->IsDesign() != design) {
    if (document_) document_->ClearModified();
    document_ = std::make_unique<vx::VxDocument>(design);
  }
  // Emptied first, so a file that does not load leaves an empty document.
  lastLoadError_ = vx::VxLoadDocumentFile(*document_, {}, false);
  // With an empty name the result of the emptying load above stays in lastLoadError_.
  if (!file.empty()) lastLoadError_ = vx::VxLoadDocumentFile(*document_, file, false);
  window_->update();
}

void ProjectCanvas::Design(std::u16string_view file) { Load(true, file); }
void ProjectCanvas::Run(std::u16string_view file) { Load(false, file); }

bool ProjectCanvas::SaveToFile(std::u16string_view file) {
  return document_ && !file.empty() && vx::VxSaveDocumentFile(*document_, file);
}

int ProjectCanvas::Execute(std::u16string_view statement) {
  // 0 is also the answer when there is no document and nothing ran.
  if (!document_) return 0;
  vx::VxScriptTable locals;
  vx::VxScriptValue result;
  // The statement runs against the sheet active at this moment. Its locals and result last for
  // this call only; the caller gets just the error code.
  vx::VxScriptEngine engine(document_.get(), u"Execute", document_->ActiveSheet(), nullptr);
  const int error = engine.Run(statement, nullptr, &locals, &result);
  // Repaints after an error too, since a statement may have changed something before it failed.
  window_->update();
  return error;
}

bool ProjectCanvas::Modified() const { return document_ && document_->IsModified(); }

void ProjectCanvas::SetModified(bool modified) {
  if (!document_) return;
  if (modified) document_->SetModified();
  else document_->ClearModified();
}

void ProjectCanvas::SetZoom(double zoom) {
  if (document_) document_->SetZoom(zoom);
}

void ProjectCanvas::SetPaperWidth(double width) {
  if (document_) document_->FileFields().paperWidth = width;
}

void ProjectCanvas::SetPaperHeight(double height) {
  if (document_) document_->FileFields().paperHeight = height;
}

int ProjectCanvas::SheetCount() const { return document_ ? document_->GetSheetCount() : 0; }

vx::VxSheet* ProjectCanvas::Sheet(int index) const { return document_ ? document_->GetSheet(index) : nullptr; }

vx::VxSheet* ProjectCanvas::ActiveSheet() const { return document_ ? document_->ActiveSheet() : nullptr; }

int ProjectCanvas::SetActiveSheetIndex(int index) {
  // SheetCount() is 0 without a document, so even index 0 is refused here and the lines below can
  // use document_ unchecked.
  if (index < 0 || index >= SheetCount()) return vx::kErrIndexOutOfRange;
  document_->SetActiveSheet(document_->GetSheet(index));
  window_->update();
  return 0;
}

void ProjectCanvas::SetBackColor(int32_t color) {
  if (document_) document_->FileFields().backColor = color;
  window_->update();
}

void ProjectCanvas::SetPattern(int32_t pattern) {
  if (document_) document_->FileFields().pattern = pattern;
  window_->update();
}

void ProjectCanvas::SetPicture(std::u16string_view file) {
  if (document_) document_->FileFields().pictureFile = std::u16string(file);
  window_->update();
}

}  // namespace kv
