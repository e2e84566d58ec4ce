// Fetching a web address (libcurl): the one road of the suite to an HTTP server, for the
// engine's "http://" documents and the editor's update check and installer download.
// Every fetch is bounded: a time-out for connecting, one for the whole transfer or for a
// stalled one, a size cap, redirects only to the schemes the request allows, and a cancel
// flag the transfer reads while it waits. An answer with an error status delivers no body.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// True for an http or https address without blanks or control characters, the only kind
// the suite fetches or hands to the desktop.
bool IsWebAddress(std::string_view address);

enum class HttpStatus {
  kOk,
  kRefused,      // the address (or a redirect) is not of an allowed scheme, or not an address
  kNoAnswer,     // the host could not be reached or resolved
  kTimedOut,     // connecting, the whole transfer or a stalled one took too long
  kHttpError,    // the server answered with a status of 400 or above
  kTooLarge,     // the body (announced or received) is larger than the request's cap
  kCutShort,     // the body ended before the announced length
  kCancelled,    // the cancel flag was set
  kSinkRefused,  // the receiver of the body gave up
  kFailed,       // any other transfer error
};

struct HttpRequest {
  std::string url;
  bool allowHttps = true;   // http is always allowed; https too unless this is false
  const char* agent = nullptr;  // the User-Agent; libcurl's own when null
  bool noCache = false;     // ask proxies for a fresh copy
  long connectSeconds = 10;
  long totalSeconds = 30;   // the whole transfer; 0: no limit (then set stallSeconds)
  long stallSeconds = 0;    // gives up when less than one byte a second came for this long
  size_t maxBytes = size_t(64) << 20;
  const std::atomic<bool>* cancel = nullptr;  // read at least once a second and per piece
};

struct HttpResult {
  HttpStatus status = HttpStatus::kFailed;
  long httpCode = 0;        // the last answer's status, 0 without one
  int64_t announced = -1;   // the announced length of the body, -1 when none was given
  uint64_t received = 0;    // body bytes handed to the sink
  std::string detail;       // libcurl's words about a failure
  bool ok() const { return status == HttpStatus::kOk; }
};

// Receives the body piece by piece, with the announced length (-1: unknown); false stops
// the transfer (kSinkRefused, or kCancelled when the cancel flag is set).
using HttpSink = std::function<bool(std::string_view piece, int64_t announced)>;

// Fetches the address into the sink. A failure after some pieces arrived is still a
// failure (the sink has seen them).
HttpResult HttpGet(const HttpRequest& request, const HttpSink& sink);
// The whole body in memory (at most the request's cap).
HttpResult HttpGetText(const HttpRequest& request, std::string* body);

}  // namespace kv
