// Bounded HTTP fetches through libcurl.
#include "platform/http_get.h"

#include <curl/curl.h>

#include <mutex>

namespace kv {

namespace {

// Fetches a web address over HTTP, handing the body to a sink piece by piece while holding it to a
// size limit, time limits and a cancel flag. HttpGet checks the address, sets up a curl handle and
// blocks until the transfer ends; meanwhile curl calls OnBody and OnProgress, which share one
// Transfer with it. A callback that stops the transfer leaves its reason there, and StatusOf turns
// that and curl's code into the result.
bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != head[i]) return false;
  }
  return true;
}

// libcurl's global state is made once, before any transfer, whatever thread asks first.
void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  const HttpSink* sink = nullptr;
  // Bytes the sink has accepted; stays at or below the request's maxBytes.
  uint64_t received = 0;
  bool tooLarge = false;
  bool sinkRefused = false;

  bool Cancelled() const { return request->cancel != nullptr && request->cancel->load(); }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->Cancelled()) return 0;
  // Compared with the room left, because received + n could overflow. With maxBytes 1000 and 900
  // received, a piece of 100 passes and one of 101 ends the transfer without reaching the sink.
  if (n > t->request->maxBytes - t->received) {
    t->tooLarge = true;
    return 0;  // ends the transfer
  }
  // Stays -1 for the sink when the server gave no length.
  curl_off_t announced = -1;
  curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (!(*t->sink)(std::string_view(data, n), announced)) {
    t->sinkRefused = true;
    return 0;
  }
  t->received += n;
  return n;
}

// Curl calls this even while no data arrives, so a cancel is noticed on a silent connection too; a
// nonzero return aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->Cancelled() ? 1 : 0;
}

HttpStatus StatusOf(CURLcode rc, const Transfer& t) {
  // The callbacks' reasons go before curl's code: a refused piece reaches curl as a mere write
  // error, which the switch would report as kFailed. The cancel flag is read afresh, so one raised
  // just after the last byte still gives kCancelled.
  if (t.Cancelled()) return HttpStatus::kCancelled;
  if (t.tooLarge) return HttpStatus::kTooLarge;
  if (t.sinkRefused) return HttpStatus::kSinkRefused;
  switch (rc) {
    case CURLE_OK: return HttpStatus::kOk;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpStatus::kRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return HttpStatus::kNoAnswer;
    case CURLE_OPERATION_TIMEDOUT: return HttpStatus::kTimedOut;
    case CURLE_HTTP_RETURNED_ERROR: return HttpStatus::kHttpError;
    case CURLE_FILESIZE_EXCEEDED: return HttpStatus::kTooLarge;
    case CURLE_PARTIAL_FILE: return HttpStatus::kCutShort;
    case CURLE_ABORTED_BY_CALLBACK: return HttpStatus::kCancelled;
    default: return HttpStatus::kFailed;
  }
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  size_t head = 0;
  if (StartsWithNoCase(address, "http://")) head = 7;
  else if (StartsWithNoCase(address, "https://")) head = 8;
  else return false;
  if (address.size() == head) return false;
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

HttpResult HttpGet(const HttpRequest& request, const HttpSink& sink) {
  HttpResult result;
  const bool https = StartsWithNoCase(request.url, "https://");
  if (!IsWebAddress(request.url) || (https && !request.allowHttps)) {
    result.status = HttpStatus::kRefused;
    return result;
  }
  InitCurl();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return result;
  // Holds pointers to the caller's request and sink, which is enough because the transfer ends
  // before this function returns.
  Transfer t{curl, &request, &sink};
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  if (request.noCache) {
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
  }
  const char* schemes = request.allowHttps ? "http,https" : "http";
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  if (request.agent != nullptr) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent);
  // Curl does not copy the list, so it is freed only after the transfer.
  if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, schemes);
  // Redirects obey the same schemes, so an http address cannot lead to https when allowHttps is
  // off.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, schemes);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // A reply of 400 or above fails the transfer, which keeps the server's error page from the sink.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.totalSeconds);
  if (request.stallSeconds > 0) {
    // Gives up when the speed stays below 1 byte per second for stallSeconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
  }
  // Keeps curl from using signals for its time-outs, as they would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Refuses a body whose announced length is too big before it is read; OnBody counts the bytes
  // for those that announce none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Progress calls are off by default, and OnProgress would not run without this.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpCode);
  curl_off_t announced = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  result.announced = announced;
  result.received = t.received;
  result.status = StatusOf(rc, t);
  // A body shorter than its announced length that libcurl let through is cut short too.
  if (result.ok() && announced >= 0 && t.received != uint64_t(announced)) result.status = HttpStatus::kCutShort;
  if (!result.ok()) result.detail = error[0] != 0 ? error : curl_easy_strerror(rc);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

// The sink accepts each piece, so the text is bounded by maxBytes alone. After a failure, body
// keeps what had arrived, so the status must be checked before it is used.
HttpResult HttpGetText(const HttpRequest& request, std::string* body) {
  body->clear();
  return HttpGet(request, [body](std::string_view piece, int64_t) {
    body->append(piece);
    return true;
  });
}

}  // namespace kv
