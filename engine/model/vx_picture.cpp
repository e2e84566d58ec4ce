/*
 * Keeps a picture's original bytes beside the image decoded from them, and turns the pair into
 * stored text, a document record or pixels on a device. Picture data text, raw bytes, a bitmap and
 * a path all end in Decode, which alone fills image_; while image_ is null the picture counts as
 * empty for drawing and for saving as data, even if bytes are held. A file name, when present,
 * takes precedence over the bytes on saving. Draw settles the angle and layout, then calls
 * UpdateCache before DrawCached, because the latter paints whatever cache_ holds.
 */
#include "engine/model/vx_picture.h"

#include <algorithm>
#include <cmath>

#include "common/file_io.h"
#include "engine/model/vx_download.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "platform/draw/image_codec_bitmap.h"

namespace vx {
namespace {

using kv::draw::Bitmap;
using kv::draw::Color;
using kv::draw::Device;
using kv::draw::PointF;
using kv::draw::Rect;

// Files larger than this are not read into a picture.
constexpr std::size_t kMaxPictureFileBytes = 256u * 1024 * 1024;
// Tiling stops after this many tiles so that a huge owner cannot stall drawing.
constexpr long kMaxTiles = 1L << 20;

// The stored form's digit mapping: characters below '0' read as 0, between '9' and 'A' as
// 10 and above 'F' as 15, so lower-case letters are not hex digits here.
int HexValue(char16_t c) {
    // A damaged digit still yields 0 to 15, so it alters one byte and does not stop the parse: 'A'
    // gives 10, while 'G' and 'a' both give 15.
    if (c < u'0') return 0;
    if (c <= u'9') return c - u'0';
    if (c < u'A') return 10;
    if (c <= u'F') return c - u'A' + 10;
    return 15;
}

// Writes the low eight bits, high half first, so 0x4D becomes "4D". The letters have to stay
// upper-case, since HexValue reads 'a' to 'f' as 15.
void AppendHex(std::u16string& out, unsigned v) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    out.push_back(kDigits[(v >> 4) & 0xF]);
    out.push_back(kDigits[v & 0xF]);
}

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Joins a surrogate pair into one code point before encoding: D83D DE00 becomes 0x10000 + 0xF400 +
// 0x200 = 0x1F600 and takes four bytes. A surrogate without its partner falls through to the
// three-byte form.
std::string Utf8(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    return true;
}

// Overwrites existing elements, lowest byte first, so b must already hold at least at + bytes
// elements. PutLe(b, 28, 24, 2) sets b[28] to 24 and b[29] to 0.
void PutLe(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bounding box, rounded to whole pixels, of a sheet rectangle's four corners on the device.
Rect DeviceBox(const VxPictureOwner& owner, double l, double t, double r, double b, kv::draw::Point* corners) {
    // The corners run round the outline, not row by row, because Draw builds its clip polygon from
    // them in this order. The box is taken from the unrounded points and rounded once at the end.
    const PointF pts[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        PointF p = owner.toDevice ? owner.toDevice(pts[i]) : pts[i];
        corners[i] = {RoundHalfAway(p.x), RoundHalfAway(p.y)};
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    return Rect{RoundHalfAway(minX), RoundHalfAway(minY), RoundHalfAway(maxX), RoundHalfAway(maxY)};
}

}  // namespace

// 2.5 gives 3 and -2.5 gives -3. The tests are negated so that NaN fails the first one and returns
// INT32_MIN; casting NaN or an out-of-range double to int would be undefined.
int RoundHalfAway(double v) {
    double r = std::round(v);
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (!(r < 2147483647.0)) return INT32_MAX;
    return static_cast<int>(r);
}

std::u16string PictureTagForFile(std::u16string_view path) {
    // The folder is cut off first so that a point in a folder name is not taken for the extension:
    // "a.gif/photo" has none and gets "TBitmap", as does any extension not listed below.
    std::size_t slash = path.find_last_of(u"/\\");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind(u'.');
    std::u16string ext;
    if (dot != std::u16string_view::npos)
        for (char16_t c : name.substr(dot)) ext.push_back(Lower(c));
    if (ext == u".ico") return u"TIcon";
    if (ext == u".wmf" || ext == u".emf") return u"TMetafile";
    if (ext == u".jpg") return u"TJPEGImage";
    if (ext == u".gif") return u"TGif";
    return u"TBitmap";
}

std::vector<std::uint8_t> BitmapToBmpBytes(const Bitmap& bitmap) {
    if (bitmap.IsNull()) return {};
    const std::uint32_t w = static_cast<std::uint32_t>(bitmap.Width());
    const std::uint32_t h = static_cast<std::uint32_t>(bitmap.Height());
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes: (120 + 31) /
    // 32 = 4, times 4 = 16.
    const std::uint32_t stride = ((24 * w + 31) / 32) * 4;
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> b(offset + static_cast<std::size_t>(stride) * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    PutLe(b, 10, offset, 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, w, 4);
    PutLe(b, 22, h, 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, 24, 2);
    // Row 0 of the bitmap goes last in the file, because a positive height in the header means
    // bottom-up rows. Only w * 3 bytes are copied per row, so the padding keeps its zeros.
    for (std::uint32_t y = 0; y < h; ++y)
        std::copy_n(bitmap.Bits() + static_cast<std::size_t>(y) * bitmap.Stride(), w * 3,
                    b.begin() + offset + static_cast<std::size_t>(h - 1 - y) * stride);
    return b;
}

VxPicture::VxPicture(std::u16string_view dataText) {
    if (!dataText.empty()) ParseData(dataText);
}

VxPicture::VxPicture(std::u16string_view tag, std::vector<std::uint8_t> bytes) {
    // ParseData refuses tags above the same limit, so a longer one accepted here could be saved
    // but not read back.
    if (tag.size() > kMaxTagLength || bytes.empty()) return;
    tag_ = std::u16string(tag);
    data_ = std::move(bytes);
    hasData_ = true;
    Decode();
}

VxPicture::VxPicture(const Bitmap& bitmap) {
    if (bitmap.IsNull()) return;
    tag_ = u"TBitmap";
    data_ = BitmapToBmpBytes(bitmap);
    hasData_ = true;
    Decode();
    // GetBitmap then hands back the given bitmap instead of rendering a new one from the decoded
    // image.
    bitmap_ = bitmap;
}

void VxPicture::Clear() {
    tag_.clear();
    fileName_.reset();
    data_.clear();
    hasData_ = false;
    image_ = Bitmap();
    decodeMessage_.clear();
    bitmap_ = Bitmap();
    cache_ = Bitmap();
    cachedAngle_ = 0;
    cachedWidth_ = cachedHeight_ = 0;
    dirty_ = true;
}

// A failed decode leaves data_ and hasData_ alone and records the reason, so the bytes can still
// be had through GetData. Call it after each change of data_, or image_ keeps showing the old
// bytes.
void VxPicture::Decode() {
    image_ = Bitmap();
    decodeMessage_.clear();
    if (data_.empty()) return;
    kv::imaging::DecodeResult r = kv::draw::DecodeToBitmap(data_.data(), data_.size(), image_);
    if (!r.ok()) decodeMessage_ = r.message;
}

void VxPicture::ParseData(std::u16string_view text) {
    Clear();
    if (text.size() < 2) return;
    // Two digits can give up to 255, hence the limit below. In "07TBitmap424D" the length is 7,
    // the tag "TBitmap" and the data the bytes 0x42 and 0x4D.
    const std::size_t length = static_cast<std::size_t>(HexValue(text[0]) * 16 + HexValue(text[1]));
    // The tag field holds 19 characters; a longer or cut-off tag is not a picture.
    if (length > kMaxTagLength || 2 + length > text.size()) return;
    tag_ = std::u16string(text.substr(2, length));
    std::u16string_view hex = text.substr(2 + length);
    // Line breaks may fall anywhere among the digits, even inside a pair, so they are left out of
    // the count. An odd last digit is dropped by the halving: five digits make two bytes.
    std::size_t digits =
        static_cast<std::size_t>(std::count_if(hex.begin(), hex.end(), [](char16_t c) { return !IsLineBreak(c); }));
    data_.assign(digits / 2, 0);
    hasData_ = true;
    std::size_t at = 0;
    // Each byte uses two digits counted above, which is what keeps the unchecked hex[at] inside
    // the text; a change to the count must match the skipping here.
    for (std::uint8_t& byte : data_) {
        while (IsLineBreak(hex[at])) ++at;
        int high = HexValue(hex[at++]);
        while (IsLineBreak(hex[at])) ++at;
        byte = static_cast<std::uint8_t>(high * 16 + HexValue(hex[at++]));
    }
    Decode();
}

std::optional<std::u16string> VxPicture::GetData() const {
    if (!hasData_) return std::nullopt;
    std::u16string out;
    out.reserve(2 + tag_.size() + 2 * data_.size());
    AppendHex(out, static_cast<unsigned>(tag_.size()));
    out += tag_;
    for (std::uint8_t b : data_) AppendHex(out, b);
    return out;
}

void VxPicture::LoadFromFile(const std::u16string& path, bool embed) {
    Clear();
    if (path.empty()) return;
    // Set before the read, so without embed a file that cannot be read is still saved as a
    // reference.
    fileName_ = path;
    tag_ = PictureTagForFile(path);
    if (StartsWithNoCase(path, u"http://")) {
        std::optional<std::string> bytes = DownloadUrl(path);
        if (bytes) {
            data_.assign(bytes->begin(), bytes->end());
            hasData_ = true;
        }
    } else {
        hasData_ = kv::ReadWholeFile(Utf8(path), data_, kMaxPictureFileBytes);
    }
    Decode();
    if (embed) fileName_.reset();
}

void VxPicture::Embed() {
    // The name is copied because LoadFromFile takes a reference and starts with Clear, which would
    // destroy the string inside fileName_ while it is still being used as the path.
    if (fileName_) LoadFromFile(std::u16string(*fileName_), true);
}

// Requires fileName_ to hold a value; both writers test it first.
std::u16string VxPicture::StoredPath(std::u16string_view documentFile, bool absolutePaths) const {
    // A path that is already absolute here stands as it is.
    std::u16string path =
        !fileName_->empty() && (*fileName_)[0] == u'/' ? *fileName_ : ResolvePath(documentFile, *fileName_);
    return absolutePaths ? path : MakeRelativePath(documentFile, path);
}

void VxPicture::WriteXml(VxXmlNode& node, std::u16string_view documentFile, bool absolutePaths) const {
    // GetData is dereferenced below without a test, which relies on a decoded image coming with
    // hasData_ set. Any new way of loading has to set both.
    if (!fileName_) {
        // Bytes the decoder refused are kept but not written.
        if (!IsEmpty()) node.AddStringAttr(u"picturedata", *GetData());
        return;
    }
    node.AddStringAttr(u"picture", VxXmlEscape(StoredPath(documentFile, absolutePaths)));
}

void VxPicture::WriteBinary(VxStringBuffer& buffer, std::u16string_view documentFile, bool absolutePaths) const {
    constexpr int kTagPictureFile = 19, kTagPictureData = 20;
    std::u16string text;
    int tag = kTagPictureData;
    if (fileName_) {
        text = StoredPath(documentFile, absolutePaths);
        tag = kTagPictureFile;
    } else if (!IsEmpty()) {
        text = *GetData();
    } else {
        return;
    }
    // The record counts its characters in 32 bits.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return;
    // The size test comes before the first append so that an oversized text leaves no partial
    // record. The count is in UTF-16 units: "07TBitmap424D" is written with 13.
    buffer.AppendWord(tag);
    buffer.AppendInt(static_cast<std::int32_t>(text.size()));
    buffer.Append(text);
}

const Bitmap& VxPicture::GetBitmap() {
    // The result is a reference to the member, so Clear or a new load empties the bitmap a caller
    // is still looking at.
    if (bitmap_.IsNull() && !IsEmpty() && bitmap_.Create(GetWidth(), GetHeight())) {
        Device d(bitmap_);
        Render(d, Rect{0, 0, GetWidth(), GetHeight()});
    }
    return bitmap_;
}

void VxPicture::Render(Device& dc, const Rect& box) const {
    if (IsEmpty() || box.IsEmpty()) return;
    kv::draw::StretchMode old = dc.SetStretchMode(kv::draw::StretchMode::Halftone);
    dc.StretchBlt(box, &image_, Rect{0, 0, image_.Width(), image_.Height()});
    dc.SetStretchMode(old);
}

void VxPicture::UpdateCache(const VxPictureOwner& owner, int width, int height, double angle) {
    if (!dirty_ && width == cachedWidth_ && height == cachedHeight_ && angle == cachedAngle_) return;
    // Stays true until a cache is complete, so a failed Create is tried again on the next draw
    // even though the size and angle are already recorded.
    dirty_ = true;
    cachedWidth_ = width;
    cachedHeight_ = height;
    cachedAngle_ = angle;
    cache_ = Bitmap();
    // Nothing needs turning or keying here, so cache_ stays null and DrawCached renders the image
    // straight into the device box, without an intermediate scaling.
    if (angle == 0 && (owner.pattern != 0 || owner.printing)) return;
    Bitmap scaled;
    if (!scaled.Create(width, height, owner.backColor)) return;
    {
        Device d(scaled);
        Render(d, Rect{0, 0, width, height});
    }
    if (angle == 0) {
        cache_ = std::move(scaled);
        dirty_ = false;
        return;
    }
    // Turns the four corners of the scaled picture and sizes the new bitmap to their bounding box.
    // For 100 by 50 at 90 degrees, c is about 0 and s is -1, so x runs from 0 to 50 and y from
    // -100 to 0, giving 50 by 100.
    const double theta = (360 - angle) * 3.1415926535898 / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    const double W = width, H = height;
    const double xs[4] = {0, W * c, -H * s, W * c - H * s};
    const double ys[4] = {0, W * s, H * c, W * s + H * c};
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    Bitmap rotated;
    if (!rotated.Create(RoundHalfAway(maxX - minX), RoundHalfAway(maxY - minY), owner.backColor)) return;
    const std::uint8_t back[3] = {static_cast<std::uint8_t>(kv::draw::BlueOf(owner.backColor)),
                                  static_cast<std::uint8_t>(kv::draw::GreenOf(owner.backColor)),
                                  static_cast<std::uint8_t>(kv::draw::RedOf(owner.backColor))};
    // Positions outside the picture read as the back colour, which fills the corners of the turned
    // bitmap and blends the slanted edges into it.
    auto sample = [&](int x, int y) -> const std::uint8_t* {
        if (x < 0 || y < 0 || x >= width || y >= height) return back;
        return scaled.Bits() + static_cast<std::size_t>(y) * scaled.Stride() + x * 3;
    };
    // Each source position mixes its pixel with the neighbour on the nearer side.
    auto split = [](double v, int& p0, int& p1, double& w0) {
        // Pixel centres lie at p + 0.5, and w0 is the share of p0. 3.7 mixes pixel 3 at 0.8 with
        // pixel 4 at 0.2; 3.2 mixes pixel 3 at 0.7 with pixel 2 at 0.3.
        p0 = static_cast<int>(v);
        if (v >= p0 + 0.5) {
            p1 = p0 + 1;
            w0 = p0 + 1.5 - v;
        } else {
            p1 = p0 - 1;
            w0 = v - p0 + 0.5;
        }
    };
    for (int j = 0; j < rotated.Height(); ++j) {
        std::uint8_t* row = rotated.Bits() + static_cast<std::size_t>(j) * rotated.Stride();
        for (int i = 0; i < rotated.Width(); ++i) {
            // Works backwards from each target pixel's centre to its source position, so no target
            // pixel is left unfilled. In the 90-degree case above, target (0, 0) comes from x =
            // 99.5, y = 0.5, the top right source pixel.
            const double x = (minX + 0.5 + i) * c + (minY + 0.5 + j) * s;
            const double y = (minY + 0.5 + j) * c - (minX + 0.5 + i) * s;
            int x0, x1, y0, y1;
            double wx, wy;
            split(x, x0, x1, wx);
            split(y, y0, y1, wy);
            const std::uint8_t* p00 = sample(x0, y0);
            const std::uint8_t* p10 = sample(x1, y0);
            const std::uint8_t* p01 = sample(x0, y1);
            const std::uint8_t* p11 = sample(x1, y1);
            for (int k = 0; k < 3; ++k) {
                const double v =
                    p00[k] * wx * wy + p10[k] * (1 - wx) * wy + p01[k] * wx * (1 - wy) + p11[k] * (1 - wx) * (1 - wy);
                row[i * 3 + k] = static_cast<std::uint8_t>(std::clamp(RoundHalfAway(v), 0, 255));
            }
        }
    }
    cache_ = std::move(rotated);
    dirty_ = false;
}

void VxPicture::DrawCached(Device& dc, const VxPictureOwner& owner, const Rect& box) const {
    if (box.IsEmpty()) return;
    if (cache_.IsNull()) {
        Render(dc, box);
        return;
    }
    const Rect src{0, 0, cache_.Width(), cache_.Height()};
    kv::draw::StretchMode old = dc.SetStretchMode(kv::draw::StretchMode::Halftone);
    // Only pattern 0 on screen drops pixels of the back colour. Elsewhere the cache is copied
    // whole, including the back-coloured corners of a turned picture.
    if (owner.pattern != 0 || owner.printing) {
        dc.StretchBlt(box, &cache_, src);
    } else {
        dc.TransparentStretch(box, &cache_, src, owner.backColor);
    }
    dc.SetStretchMode(old);
}

void VxPicture::Draw(Device& dc, const VxPictureOwner& owner) {
    if (IsEmpty()) return;
    // Brings the angle into one turn so that equal directions share a cache: with yDown, 0 becomes
    // 360 and then 0, and -30 becomes 390 and then 30. An infinite or NaN angle is drawn unturned.
    double angle = owner.yDown ? 360 - owner.angle : owner.angle;
    angle = std::fmod(angle, 360.0);
    if (!std::isfinite(angle)) angle = 0;
    if (angle < 0) angle += 360;
    const int w = GetWidth(), h = GetHeight();
    kv::draw::Point corners[4];
    if (owner.pattern == 0 || owner.pattern == 254) {
        UpdateCache(owner, RoundHalfAway(owner.right - owner.left), RoundHalfAway(owner.bottom - owner.top), angle);
        DrawCached(dc, owner, DeviceBox(owner, owner.left, owner.top, owner.right, owner.bottom, corners));
        return;
    }
    // Tiled and centred pictures keep their natural size, so one cache serves every tile.
    UpdateCache(owner, w, h, angle);
    kv::draw::Region saved;
    const bool hadClip = dc.ClipRegion(saved);
    auto drawTile = [&](double l, double t) {
        Rect box = DeviceBox(owner, l, t, l + w, t + h, corners);
        // The box of a turned tile is larger than the tile itself, so without this clip its
        // back-coloured corners would paint over the neighbouring tiles.
        kv::draw::Region tile = kv::draw::Region::FromPolygon(corners, 4, kv::draw::FillMode::Alternate);
        kv::draw::Region clip;
        if (hadClip) {
            // Keeps drawing inside the clip the device already had; a tile for which Combine
            // returns false is skipped.
            if (!clip.Combine(saved, tile, kv::draw::CombineMode::And)) return;
        } else {
            clip = tile;
        }
        dc.SelectClipRegion(&clip);
        DrawCached(dc, owner, box);
    };
    if (owner.pattern == 255) {
        long tiles = 0;
        // Tiles start inside the owner but may reach past its right and bottom edges: a width of
        // 100 with a picture 40 wide starts them at 0, 40 and 80, the last ending at 120.
        for (double t = owner.top; t < owner.bottom && tiles < kMaxTiles; t += h)
            for (double l = owner.left; l < owner.right && tiles < kMaxTiles; l += w, ++tiles) drawTile(l, t);
    } else {
        // A picture larger than its owner is held to the left or top edge instead of starting
        // before it. With bounds 10 to 110, a width of 40 starts at 40, while 140 would give -10
        // and starts at 10.
        drawTile(std::max(owner.left, owner.left + (owner.right - owner.left - w) / 2),
                 std::max(owner.top, owner.top + (owner.bottom - owner.top - h) / 2));
    }
    // drawTile replaces the device's clip for each tile, so the one found at the start has to be
    // put back for whatever is drawn next.
    dc.SelectClipRegion(hadClip ? &saved : nullptr);
}

}  // namespace vx
