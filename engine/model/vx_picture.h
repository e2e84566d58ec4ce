// VxPicture: the picture a filled unit may carry. It keeps the file bytes exactly as read,
// the decoded image, an optional file reference and a render cache of the picture scaled
// and rotated for its owner. Pictures are stored as picture data text: two upper-case hex
// digits giving the class tag's length, the tag, then every byte as two hex digits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/export.h"
#include "platform/draw/draw.h"

VX_PUBLIC_BEGIN
namespace vx {
class VxStringBuffer;
class VxXmlNode;
}  // namespace vx
VX_PUBLIC_END

VX_PUBLIC_BEGIN
namespace vx {

// What a picture reads of its owner when it is drawn. The owner's painting fills it in.
struct VX_PUBLIC VxPictureOwner {
    int pattern = 0;                                  // 0 or 254 stretched, 255 tiled, others centred
    kv::draw::Color backColor = 0xFFFFFF;             // resolved; the key colour of pattern 0
    double left = 0, top = 0, right = 0, bottom = 0;  // bounds in sheet units
    double angle = 0;                                 // owner's angle plus its ancestors', degrees
    bool yDown = false;                               // document coordinate mode
    bool printing = false;
    // Sheet coordinates to device pixels; identity when empty.
    std::function<kv::draw::PointF(kv::draw::PointF)> toDevice;
};

class VX_PUBLIC VxPicture {
public:
    static constexpr int kMaxTagLength = 19;

    VxPicture() = default;
    // A picture from picture data text; empty text gives an empty picture.
    explicit VxPicture(std::u16string_view dataText);
    // A picture of a bitmap: tag "TBitmap", data the BMP file image of the bitmap.
    explicit VxPicture(const kv::draw::Bitmap& bitmap);
    // A picture of a picture file's bytes under the tag (at most 19 characters, else empty).
    VxPicture(std::u16string_view tag, std::vector<std::uint8_t> bytes);

    void Clear();
    bool IsEmpty() const { return image_.IsNull(); }
    // Reads picture data text into the tag and the data, then decodes. A tag length above
    // 19 or beyond the text gives an empty picture without data.
    void ParseData(std::u16string_view text);
    // The picture data text of the tag and data; none without a data block.
    std::optional<std::u16string> GetData() const;
    // Loads the file (or "http://" address) and decodes it; with embed the file name is
    // dropped so that the picture is stored as data. The path is already resolved.
    void LoadFromFile(const std::u16string& path, bool embed);
    void Embed();

    int GetWidth() const { return image_.IsNull() ? 0 : image_.Width(); }
    int GetHeight() const { return image_.IsNull() ? 0 : image_.Height(); }
    const kv::draw::Bitmap& Image() const { return image_; }
    const std::u16string& Tag() const { return tag_; }
    const std::optional<std::u16string>& FileName() const { return fileName_; }
    const std::vector<std::uint8_t>& Bytes() const { return data_; }
    bool HasData() const { return hasData_; }
    // Why the bytes were not decoded (empty when decoded or when there are none).
    const std::string& DecodeMessage() const { return decodeMessage_; }

    // Adds "picturedata" for an embedded decoded picture, or "picture" with the file path
    // resolved against the document file: absolute, or relative to the document.
    void WriteXml(VxXmlNode& node, std::u16string_view documentFile, bool absolutePaths) const;
    // The same choice for the binary document form: record tag 20 with the picture data
    // text of an embedded decoded picture, or tag 19 with the file path; nothing for a
    // picture with neither a file name nor an image.
    void WriteBinary(VxStringBuffer& buffer, std::u16string_view documentFile, bool absolutePaths) const;

    // The picture at its natural size as a bitmap: the bitmap it was built from, or the
    // image rendered into a new bitmap on the first call and kept. Null for an empty picture.
    const kv::draw::Bitmap& GetBitmap();

    // Draws the whole image scaled into the rectangle.
    void Render(kv::draw::Device& dc, const kv::draw::Rect& box) const;
    // Draws the picture inside its owner: stretched, tiled or centred, keyed on the owner's
    // back colour when stretched with pattern 0, rotated with the owner.
    void Draw(kv::draw::Device& dc, const VxPictureOwner& owner);

    // The render cache, for inspection; null when the picture is drawn directly.
    const kv::draw::Bitmap& Cache() const { return cache_; }

private:
    void Decode();
    void UpdateCache(const VxPictureOwner& owner, int width, int height, double angle);
    void DrawCached(kv::draw::Device& dc, const VxPictureOwner& owner, const kv::draw::Rect& box) const;
    // The stored file path: absolute, or relative to the document file.
    std::u16string StoredPath(std::u16string_view documentFile, bool absolutePaths) const;

    std::u16string tag_;
    std::optional<std::u16string> fileName_;
    std::vector<std::uint8_t> data_;
    bool hasData_ = false;
    kv::draw::Bitmap image_;
    std::string decodeMessage_;
    kv::draw::Bitmap bitmap_;
    kv::draw::Bitmap cache_;
    double cachedAngle_ = 0;
    int cachedWidth_ = 0;
    int cachedHeight_ = 0;
    bool dirty_ = true;
};

// The class tag for a file by its last extension, case-insensitive.
std::u16string PictureTagForFile(std::u16string_view path);
// The BMP file image of a 24-bit bitmap (bottom-up rows).
std::vector<std::uint8_t> BitmapToBmpBytes(const kv::draw::Bitmap& bitmap);
// Rounds halves away from zero.
int RoundHalfAway(double v);

}  // namespace vx
VX_PUBLIC_END
