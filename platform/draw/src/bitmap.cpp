// 24-bit bitmaps with direct pixel access and the per-byte blend of two bitmaps.
#include "draw_impl.h"
#include "platform/draw/qt_access.h"

namespace kv::draw {

// Even a null bitmap owns an Impl, so the other methods use d_ without a test; null means only
// that the image in it is null.
Bitmap::Bitmap() : d_(std::make_unique<Impl>()) {}
Bitmap::~Bitmap() = default;
Bitmap::Bitmap(const Bitmap& o) : d_(std::make_unique<Impl>(*o.d_)) {}
Bitmap& Bitmap::operator=(const Bitmap& o) {
  *d_ = *o.d_;
  return *this;
}
// Painting on the source ends first because an open painter is bound to the image being swapped
// away. The source keeps an Impl and becomes a null bitmap.
Bitmap::Bitmap(Bitmap&& o) noexcept : d_(std::make_unique<Impl>()) {
  o.d_->EndPainting();
  d_->img.swap(o.d_->img);
}
Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
  d_->EndPainting();
  o.d_->EndPainting();
  d_->img.swap(o.d_->img);
  o.d_->img = QImage();
  return *this;
}

bool Bitmap::Create(int width, int height, Color fill) {
  d_->EndPainting();
  // The old picture goes before the checks, so a failed Create leaves a null bitmap.
  d_->img = QImage();
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      static_cast<std::int64_t>(width) * height > kMaxBitmapPixels)
    return false;
  QImage img(width, height, QImage::Format_BGR888);
  if (img.isNull()) return false;
  img.fill(ToQColor(fill));
  d_->img = std::move(img);
  return true;
}

bool Bitmap::IsNull() const { return d_->img.isNull(); }
int Bitmap::Width() const { return d_->img.width(); }
int Bitmap::Height() const { return d_->img.height(); }
// Rows are padded to four bytes, so step by this and not by 3 * width: 5 pixels take 15 bytes but
// the stride is 16.
int Bitmap::Stride() const { return static_cast<int>(d_->img.bytesPerLine()); }
std::uint8_t* Bitmap::Bits() { return IsNull() ? nullptr : d_->img.bits(); }
const std::uint8_t* Bitmap::Bits() const { return IsNull() ? nullptr : d_->img.constBits(); }

Color Bitmap::GetPixel(int x, int y) const {
  // Rgb leaves the top byte zero, so this value cannot be mistaken for a pixel's colour.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0xFFFFFFFFu;
  const std::uint8_t* p = d_->img.constScanLine(y) + 3 * x;
  return Rgb(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  std::uint8_t* p = d_->img.scanLine(y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(BlueOf(c));
  p[1] = static_cast<std::uint8_t>(GreenOf(c));
  p[2] = static_cast<std::uint8_t>(RedOf(c));
}

const QImage& QtImage(const Bitmap& bitmap) {
  bitmap.impl()->EndPainting();
  return bitmap.impl()->img;
}

// The other bitmap is laid on the target's top-left corner; target pixels beyond it stay as they
// are.
bool BlendBitmaps(Bitmap& target, const Bitmap& other, int percent) {
  if (target.IsNull() || other.IsNull() || other.Width() > target.Width() ||
      other.Height() > target.Height())
    return false;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const int rowBytes = other.Width() * 3;
  std::uint8_t* t = target.Bits();
  const std::uint8_t* o = other.Bits();
  for (int y = 0; y < other.Height(); ++y) {
    std::uint8_t* tr = t + static_cast<std::ptrdiff_t>(y) * target.Stride();
    const std::uint8_t* orow = o + static_cast<std::ptrdiff_t>(y) * other.Stride();
    // Adding 50 rounds to nearest: 10 over 5 at 50 percent gives (500 + 250 + 50) / 100 = 8.
    for (int i = 0; i < rowBytes; ++i)
      tr[i] = static_cast<std::uint8_t>((orow[i] * percent + tr[i] * (100 - percent) + 50) / 100);
  }
  return true;
}

}  // namespace kv::draw
