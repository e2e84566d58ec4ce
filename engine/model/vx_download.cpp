// "http://" fetches through libcurl.
#include "engine/model/vx_download.h"

#include <curl/curl.h>

#include "common/gbk.h"
#include "engine/model/vx_list.h"

namespace vx {

namespace {

VxDownloadSettings& Settings() {
    static VxDownloadSettings settings;
    return settings;
}

struct Sink {
    std::string data;
    size_t cap;
    bool overflow = false;
};

size_t Collect(char* chunk, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (n > sink->cap - sink->data.size()) {
        sink->overflow = true;
        return 0;  // ends the transfer
    }
    sink->data.append(chunk, n);
    return n;
}

}  // namespace

void SetVxDownloadSettings(const VxDownloadSettings& settings) { Settings() = settings; }
VxDownloadSettings GetVxDownloadSettings() { return Settings(); }

std::optional<std::string> DownloadUrl(std::u16string_view url) {
    const VxDownloadSettings settings = Settings();
    if (!settings.allowHttp || url.size() < 8 || !EqualNoCase(url.substr(0, 7), u"http://")) return std::nullopt;
    std::string address = kv::Utf16ToUtf8(url);
    if (address.find('\0') != std::string::npos) return std::nullopt;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return std::nullopt;
    Sink sink{std::string(), settings.maxBytes};
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Vectrel");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) return std::nullopt;
    if (status >= 400) return std::nullopt;
    if (rc != CURLE_OK && (status == 0 || sink.data.empty())) return std::nullopt;
    return sink.data;
}

}  // namespace vx
