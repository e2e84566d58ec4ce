// The PDF file of page images over Qt's PDF writer.
#include "platform/draw/pdf_writer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>

#include "platform/draw/qt_access.h"

namespace kv::draw {

// The painter is declared after the writer it paints on, so it is destroyed first.
struct PdfWriter::Impl {
    explicit Impl(const std::string& path) : writer(QString::fromStdString(path)) {}
    QPdfWriter writer;
    QPainter painter;
    int pages = 0;
};

PdfWriter::PdfWriter() = default;
PdfWriter::~PdfWriter() { Close(); }

bool PdfWriter::Open(const std::string& path, const std::u16string& title, double widthMm, double heightMm,
                     int dpi) {
    // A document still open is finished before the new one starts.
    Close();
    impl_ = std::make_unique<Impl>(path);
    QPdfWriter& writer = impl_->writer;
    writer.setResolution(dpi);
    writer.setTitle(QString::fromStdU16String(title));
    writer.setCreator(QStringLiteral("Kestrun"));
    // The page size takes the shorter side first and the orientation turns it: 297 by 210 becomes
    // 210 by 297 in landscape.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(std::min(widthMm, heightMm), std::max(widthMm, heightMm)),
                                               QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     widthMm > heightMm ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    if (impl_->painter.begin(&writer)) return true;
    // Dropping impl_ makes AddPage and Close do nothing after a failed start.
    impl_.reset();
    return false;
}

void PdfWriter::AddPage(const Bitmap& image) {
    if (!impl_) return;
    // Painting begins on a first page that already exists, so only later images need a new one.
    if (impl_->pages > 0) impl_->writer.newPage();
    // One image pixel covers one dot at the resolution given to Open.
    impl_->painter.drawImage(QRect(0, 0, image.Width(), image.Height()), QtImage(image));
    ++impl_->pages;
}

void PdfWriter::Close() {
    if (!impl_) return;
    impl_->painter.end();
    impl_.reset();
}

}  // namespace kv::draw
