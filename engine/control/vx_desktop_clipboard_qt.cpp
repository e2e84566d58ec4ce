// The desktop's clipboard behind the engine's clipboard interface, so that units, pictures
// and texts travel between editors and other programs. Units are the MIME type
// application/x-vectrel-units (UTF-16, little-endian); pictures are picture files under
// their image type (a copy offers PNG); texts are the desktop's plain text, whose ANSI and
// OEM forms are its GBK bytes. Metafiles do not exist here.
#include "engine/control/vx_desktop_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <map>
#include <memory>

#include "common/gbk.h"
#include "engine/model/vx_clipboard.h"
#include "platform/imaging/image_codec.h"

namespace vx {

namespace {

constexpr char kUnitsMime[] = "application/x-vectrel-units";

// Picture types read from the clipboard, in the order they are preferred.
constexpr const char* kPictureMimes[] = {"image/png", "image/bmp", "image/jpeg", "image/gif"};

const char* PictureMime(const std::string& bytes) {
    using kv::imaging::ImageFormat;
    switch (kv::imaging::DetectFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
    case ImageFormat::Bmp: return "image/bmp";
    case ImageFormat::Jpeg: return "image/jpeg";
    case ImageFormat::Gif: return "image/gif";
    default: return "image/png";
    }
}

QByteArray Utf16Bytes(const std::u16string& text) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(text.size() * 2));
    for (char16_t c : text) {
        bytes.append(static_cast<char>(c & 0xFF));
        bytes.append(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::u16string Utf16Text(const QByteArray& bytes) {
    std::u16string text;
    text.reserve(static_cast<size_t>(bytes.size() / 2));
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    // The engine's own format ends in a zero character; the text stops there.
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    return text;
}

class DesktopClipboard : public VxClipboard {
public:
    bool HasFormat(int format) const override {
        const QMimeData* data = Data();
        if (data == nullptr) return false;
        switch (format) {
        case kClipUnits: return data->hasFormat(kUnitsMime);
        case kClipUnicodeText:
        case kClipText:
        case kClipOemText: return data->hasText();
        case kClipBitmap:
            for (const char* mime : kPictureMimes)
                if (data->hasFormat(mime)) return true;
            return false;
        default: return false;
        }
    }

    std::optional<std::u16string> WideData(int format) const override {
        const QMimeData* data = Data();
        if (data == nullptr) return std::nullopt;
        if (format == kClipUnits && data->hasFormat(kUnitsMime)) return Utf16Text(data->data(kUnitsMime));
        if (format == kClipUnicodeText && data->hasText()) return data->text().toStdU16String();
        return std::nullopt;
    }

    std::optional<std::string> ByteData(int format) const override {
        const QMimeData* data = Data();
        if (data == nullptr) return std::nullopt;
        if ((format == kClipText || format == kClipOemText) && data->hasText())
            return kv::gbk::FromUtf16(data->text().toStdU16String());
        if (format == kClipBitmap) {
            for (const char* mime : kPictureMimes) {
                if (!data->hasFormat(mime)) continue;
                const QByteArray bytes = data->data(mime);
                return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
            }
        }
        return std::nullopt;
    }

    void Empty() override {
        wide_.clear();
        bytes_.clear();
        published_ = nullptr;
        if (QClipboard* board = Board()) board->clear();
    }

    void SetWideData(int format, std::u16string data) override {
        Own();
        wide_[format] = std::move(data);
        Publish();
    }

    void SetByteData(int format, std::string data) override {
        Own();
        bytes_[format] = std::move(data);
        Publish();
    }

private:
    static QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

    const QMimeData* Data() const {
        QClipboard* board = Board();
        return board != nullptr ? board->mimeData() : nullptr;
    }

    // What this process put there stays only while the clipboard still holds it.
    void Own() {
        if (published_ != nullptr && Data() == published_) return;
        wide_.clear();
        bytes_.clear();
    }

    // The formats set so far become one new clipboard content.
    void Publish() {
        QClipboard* board = Board();
        if (board == nullptr) return;
        auto data = std::make_unique<QMimeData>();
        if (auto it = wide_.find(kClipUnits); it != wide_.end()) data->setData(kUnitsMime, Utf16Bytes(it->second));
        if (auto it = wide_.find(kClipUnicodeText); it != wide_.end()) {
            data->setText(QString::fromStdU16String(it->second));
        } else {
            for (int format : {kClipText, kClipOemText}) {
                if (auto b = bytes_.find(format); b != bytes_.end()) {
                    data->setText(QString::fromStdU16String(kv::gbk::ToUtf16(b->second)));
                    break;
                }
            }
        }
        if (auto it = bytes_.find(kClipBitmap); it != bytes_.end())
            data->setData(PictureMime(it->second), QByteArray(it->second.data(), static_cast<qsizetype>(it->second.size())));
        published_ = data.get();
        board->setMimeData(data.release());
    }

    std::map<int, std::u16string> wide_;
    std::map<int, std::string> bytes_;
    const QMimeData* published_ = nullptr;
};

DesktopClipboard& Desktop() {
    static DesktopClipboard clipboard;
    return clipboard;
}

}  // namespace

void VxUseDesktopClipboard(bool use) { InstallClipboard(use ? &Desktop() : nullptr); }

}  // namespace vx
