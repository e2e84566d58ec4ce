// Address labels and their preview window.
#include "view/address_labels.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/format.h"
#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/bitmap_file.h"
#include "editor/shell/debug_log.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "platform/draw/draw.h"
#include "platform/draw/qt_access.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_text.h"
#include "project/tables.h"
#include "view/sm_view.h"

namespace kv {

namespace {

// The register kind and number lines of each labelled field, by kind.
struct LabelFields {
  int32_t kind;
  int typeLines[3];
  int count;
};
// A kind without an entry gets no label. Every index here, and the one after it, must be below the
// kind's PropertyLineCount, because BuildAddressLabel uses them without a bounds test.
constexpr LabelFields kLabels[] = {
    {1, {71, 76}, 2},  {2, {55}, 1},  {6, {528, 534}, 2}, {7, {20}, 1},      {12, {22, 28}, 2},
    {13, {37, 42}, 2}, {14, {23}, 1}, {15, {528}, 1},     {16, {19}, 1},     {17, {19}, 1},
    {19, {21}, 1},     {23, {16}, 1}, {24, {16}, 1},      {26, {18}, 1},     {27, {528}, 1},
    {28, {15}, 1},     {29, {15}, 1}, {30, {48, 53, 65}, 3}, {31, {48, 53, 65}, 3}, {79, {19}, 1},
};

// These ids are refused before the table is searched. Both ends of the range count: 3000 and 4999
// are refused here, while 5000 gets through and then fails for want of a table entry.
bool NeverLabelled(int32_t id) { return id <= 0 || id == 100 || id == 1000 || id == 2000 || (id >= 3000 && id <= 4999); }

// The id starts at 0, so a unit that reports none falls under NeverLabelled.
int32_t IdOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

kv::ui::DialogTemplate Template() { return {kDlgAddressLabels, kAddressLabelsCaption, 200, 120, {}}; }

}  // namespace

// Splits the unit's description into lines and joins the pairs named in kLabels. The text is
// written only on success, and a null pointer turns the call into a plain test.
bool BuildAddressLabel(const vx::VxUnit& unit, std::string* text) {
  const int32_t kind = IdOf(unit);
  if (NeverLabelled(kind)) return false;
  const int n = parts::PropertyLineCount(kind);
  if (n <= 0) return false;
  const LabelFields* fields = nullptr;
  for (const LabelFields& f : kLabels)
    if (f.kind == kind) fields = &f;
  if (fields == nullptr) return false;
  // The list is split and joined as GBK and converted once at the end. CR and LF cannot be the
  // second byte of a GBK character, so the byte search does not cut one in half.
  const std::string list = gbk::FromUtf16(unit.Description());
  std::vector<std::string> lines;
  lines.reserve(size_t(n));
  // Each of the n lines needs its own line end, the last one too: with n = 3, "a\r\nb\r\nc" fails
  // because c is not closed. Text after the nth line is ignored.
  for (size_t start = 0; int(lines.size()) < n;) {
    const size_t end = list.find("\r\n", start);
    if (end == std::string::npos) return false;
    lines.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  std::string label;
  for (int i = 0; i < fields->count; ++i) {
    const size_t type = size_t(fields->typeLines[i]);
    if (i > 0) label += "/";
    label += lines[type] + lines[type + 1];
  }
  if (text) *text = gbk::ToUtf8(label);
  return true;
}

// Only the font is put back afterwards; the opaque white background and the black pen stay set on
// the caller's painter.
void DrawAddressLabel(QPainter* painter, int x, int y, const std::string& text) {
  if (painter == nullptr) return;
  const QFont old = painter->font();
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(10);
  painter->setFont(font);
  // Opaque mode fills the ground behind the characters, which keeps the label readable on top of
  // the part's picture.
  painter->setBackgroundMode(Qt::OpaqueMode);
  painter->setBackground(Qt::white);
  painter->setPen(Qt::black);
  const QString q = kv::ui::ToQString(text);
  const QFontMetrics metrics(font);
  painter->drawText(QRect(x, y, metrics.horizontalAdvance(q) + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, q);
  painter->setFont(old);
}

// Labels are drawn in unit order, so a later one covers an earlier one where they overlap.
// Positions are sheet coordinates cut to whole pixels (12.9 becomes 12), so they fit only a
// picture painted unscaled from the sheet's origin.
void DrawAddressLabels(QPainter& painter, const vx::VxSheet& sheet) {
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    const vx::VxUnit* unit = sheet.UnitAt(i);
    if (unit == nullptr || NeverLabelled(IdOf(*unit))) continue;
    std::string text;
    if (!BuildAddressLabel(*unit, &text)) continue;
    double left = 0, top = 0;
    unit->get_Left(left);
    unit->get_Top(top);
    DrawAddressLabel(&painter, int(left), int(top), text);
  }
}

// The window is made once and kept hidden; ShowAddressLabels gives it a picture before showing it.
AddressLabelPreviewDialog::AddressLabelPreviewDialog(CSmView& view) : Dialog(Template(), &view), view_(view) {
  Create();
  hide();
}

// A null picture replaces the stored one but leaves caption and size as they were.
void AddressLabelPreviewDialog::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  if (picture_.isNull()) return;
  std::string caption = kAddressLabelsCaption;
  // The caption constant must contain "%s": without it find returns npos and replace throws.
  caption.replace(caption.find("%s"), 2, gbk::ToUtf8(view_.GetActiveScreenName()));
  SetCaption(caption);
  const int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  setFixedSize(picture_.width(), picture_.height() + captionHeight + 10);
  move(0, 0);
  update();
}

// The labels are not part of the stored picture. They are read from the active sheet at every
// paint, whereas the picture changes only through SetPicture.
void AddressLabelPreviewDialog::Paint(QPainter& painter) const {
  if (picture_.isNull()) return;
  painter.drawImage(0, 0, picture_);
  if (vx::VxSheet* sheet = view_.Canvas().ActiveSheet()) DrawAddressLabels(painter, *sheet);
}

QImage AddressLabelPreviewDialog::Painted() const {
  // Without a picture the image is a single white pixel, since QPainter cannot paint on an empty
  // image.
  QImage image(picture_.size().isEmpty() ? QSize(1, 1) : picture_.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Paint(painter);
  return image;
}

void AddressLabelPreviewDialog::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  Paint(painter);
}

void AddressLabelPreviewDialog::mousePressEvent(QMouseEvent* event) {
  // A press anywhere moves the window as its caption would.
  if (event->button() == Qt::LeftButton && windowHandle() != nullptr) windowHandle()->startSystemMove();
  Dialog::mousePressEvent(event);
}

// Brings back the last picture as it was; only ShowAddressLabels paints the page anew.
void AddressLabelPreviewDialog::Toggle() { setVisible(!isVisible()); }

bool AddressLabelPreviewDialog::PreTranslateKey(int virtualKey, unsigned modifiers) {
  (void)modifiers;
  if (virtualKey != kv::ui::vk::kF2 && virtualKey != kv::ui::vk::kEscape) return false;
  Toggle();
  return true;
}

// Closing only hides the window, so the view can show the same object again.
void AddressLabelPreviewDialog::OnClose() { hide(); }

void AddressLabelPreviewDialog::OnCancel() { hide(); }

}  // namespace kv

// ---- the view's side -----------------------------------------------------------------

namespace kv {

// The name is returned in GBK, so callers convert it for display; without an active sheet it is
// empty.
std::string CSmView::GetActiveScreenName() const {
  const vx::VxSheet* sheet = canvas_.ActiveSheet();
  return sheet ? gbk::FromUtf16(sheet->Name()) : std::string();
}

// Opening goes through ShowAddressLabels rather than Toggle, so the page is painted afresh each
// time.
void CSmView::OnAddressLabels() {
  if (labelPreview_ && labelPreview_->isVisible()) {
    labelPreview_->hide();
    return;
  }
  ShowAddressLabels();
}

namespace {

// The debug copies of the labelled pages, numbered through the run.
int g_labelPageCopies = 0;

// The page (the painting without its last row and column) as "BMP\NNNN.bmp" in the
// program folder, while the editor runs in debug mode.
void WriteLabelPageCopy(const kv::draw::Bitmap& painted, int width, int height) {
  if (GetDebugMode() != 1) return;
  const std::string folder = GetAppDirectory() + "/BMP";
  // Passing the error code keeps a failure to create the folder from throwing into the preview.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  kv::draw::Bitmap page;
  if (!page.Create(width, height)) return;
  // Rows are copied one at a time because the narrower page can have a different stride. At three
  // bytes a pixel, a width of 799 copies 2397 bytes per row.
  for (int y = 0; y < height; ++y)
    std::memcpy(page.Bits() + size_t(y) * size_t(page.Stride()), painted.Bits() + size_t(y) * size_t(painted.Stride()),
                size_t(width) * 3);
  (void)SaveBitmapToFile(page, folder + "/" + Format("%04d.bmp", g_labelPageCopies++));
}

}  // namespace

void CSmView::ShowAddressLabels() {
  if (!labelPreview_) return;
  const int index = canvas_.ActiveSheetIndex();
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  // The index also selects the screen table entry below, so it must lie inside that table.
  if (sheet == nullptr || index < 0 || index >= project::kScreenTableEntries) return;
  // The page is painted from its origin whatever the canvas's zoom and scroll.
  KeepModified([&] { canvas_.ScrollTo(0, 0); });
  const project::ScreenTableEntry& entry = project::Tables().screens[size_t(index)];
  kv::draw::Bitmap painted;
  // The preview drops the last row and column, so a side of 1 would leave 0 pixels; 2 is the
  // smallest usable size. The mask keeps the low 24 bits of the stored colour.
  if (entry.width < 2 || entry.height < 2 ||
      !painted.Create(entry.width, entry.height, kv::draw::Color(entry.backColor) & 0xFFFFFF)) {
    WriteDebugLog("WriteWindowToDIB hBitmap == NULL.");
    return;
  }
  vx::VxGraphics dc(painted);
  canvas_.Document()->PaintTo(dc, sheet);
  WriteLabelPageCopy(painted, entry.width - 1, entry.height - 1);
  const QImage& image = kv::draw::QtImage(painted);
  // QImage::copy makes a deep copy, so the dialog's picture outlives the local bitmap it was taken
  // from.
  labelPreview_->SetPicture(image.copy(0, 0, entry.width - 1, entry.height - 1));
  labelPreview_->show();
  labelPreview_->update();
}

}  // namespace kv
