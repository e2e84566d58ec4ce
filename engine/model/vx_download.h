// Fetching "http://" names (documents, pictures, script files) into memory. Off unless the
// host allows it: a document from elsewhere must not make the engine reach the network on
// its own. A time-out and a size cap bound every fetch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct VxDownloadSettings {
    bool allowHttp = false;     // fetch "http://" names at all
    long timeoutSeconds = 30;   // for the whole transfer, connecting included
    size_t maxBytes = 64u << 20;  // larger answers are refused
};

void SetVxDownloadSettings(const VxDownloadSettings& settings);
VxDownloadSettings GetVxDownloadSettings();

// The body of an "http://" URL (agent "Vectrel", the proxy from the environment, no cache),
// or nothing when fetching is off, the name is not "http://", the URL cannot be opened,
// the server answers with an error status or the body exceeds the cap. A transfer that
// breaks off after data arrived gives what was read so far.
std::optional<std::string> DownloadUrl(std::u16string_view url);

}  // namespace vx
