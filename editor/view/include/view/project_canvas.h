// The editor canvas: the engine document that holds the open project, and the window that
// shows it. Its members are those of the engine's control that the view uses, under the
// same names, so that the control takes its place without the view changing.
//
// Until the control comes, the canvas keeps the document itself and its window shows the
// active sheet as a picture (no editing on it yet).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

class QWidget;

namespace vx {
class VxDocument;
class VxSheet;
}  // namespace vx

namespace kv {

class ProjectCanvas {
 public:
  explicit ProjectCanvas(QWidget* parent);
  ~ProjectCanvas();
  ProjectCanvas(const ProjectCanvas&) = delete;
  ProjectCanvas& operator=(const ProjectCanvas&) = delete;

  QWidget* Widget() const;

  // A new document in design mode (Design) or run mode (Run), loaded from the file; an
  // empty name leaves it empty. A file that cannot be read or does not load leaves an empty
  // document (LastLoadError tells the engine's error).
  void Design(std::u16string_view file);
  void Run(std::u16string_view file);
  int LastLoadError() const { return lastLoadError_; }
  // Writes the whole document to the file, through a new file renamed over the old one.
  // False when nothing was written: the old file and the modified flag stay.
  bool SaveToFile(std::u16string_view file);
  // Runs one statement of the script language; 0 or the engine's error.
  int Execute(std::u16string_view statement);

  bool Modified() const;
  void SetModified(bool modified);
  void SetZoom(double zoom);
  void SetPaperWidth(double width);
  void SetPaperHeight(double height);

  int SheetCount() const;
  vx::VxSheet* Sheet(int index) const;
  vx::VxSheet* ActiveSheet() const;
  // -1111 for an index outside the sheets, else 0.
  int SetActiveSheetIndex(int index);
  // The background of the document: colour, fill pattern and picture file (a name that
  // names no file, such as one blank, shows none).
  void SetBackColor(int32_t color);
  void SetPattern(int32_t pattern);
  void SetPicture(std::u16string_view file);

  // The document (never null once Design or Run ran).
  vx::VxDocument* Document() const { return document_.get(); }

 private:
  void Load(bool design, std::u16string_view file);

  class Window;
  Window* window_;
  std::unique_ptr<vx::VxDocument> document_;
  int lastLoadError_ = 0;
};

}  // namespace kv
