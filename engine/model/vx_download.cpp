// "http://" fetches through the suite's HTTP client (platform/http_get.h).
#include "engine/model/vx_download.h"

#include "common/gbk.h"
#include "engine/model/vx_list.h"
#include "platform/http_get.h"

namespace vx {

namespace {

// Fetches the body of a URL into memory under limits that the whole process shares. The settings
// live in one static object, which the setter replaces whole and each download copies at its
// start. Until a host sets them, the defaults refuse every fetch.
VxDownloadSettings& Settings() {
    static VxDownloadSettings settings;
    return settings;
}

}  // namespace

void SetVxDownloadSettings(const VxDownloadSettings& settings) { Settings() = settings; }
VxDownloadSettings GetVxDownloadSettings() { return Settings(); }

std::optional<std::string> DownloadUrl(std::u16string_view url) {
    const VxDownloadSettings settings = Settings();
    if (!settings.allowHttp || url.size() < 8 || !EqualNoCase(url.substr(0, 7), u"http://")) return std::nullopt;
    kv::HttpRequest request;
    request.url = kv::Utf16ToUtf8(url);
    if (request.url.find('\0') != std::string::npos) return std::nullopt;
    request.allowHttps = false;
    request.agent = "Vectrel";
    request.noCache = true;
    request.connectSeconds = settings.timeoutSeconds;
    request.totalSeconds = settings.timeoutSeconds;
    request.maxBytes = settings.maxBytes;
    std::string body;
    const kv::HttpResult result = kv::HttpGetText(request, &body);
    if (result.ok()) return body;
    // Must precede the partial-body return below, or an error page or a cut-off oversized answer
    // could pass as content.
    if (result.status == kv::HttpStatus::kTooLarge || result.status == kv::HttpStatus::kHttpError) return std::nullopt;
    // A transfer that broke off after data arrived gives what was read so far.
    if (result.httpCode == 0 || body.empty()) return std::nullopt;
    return body;
}

}  // namespace vx
