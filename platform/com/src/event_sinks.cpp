// Advised sinks of an event interface, called in advise order.
#include "platform/com/event_sinks.h"

#include <algorithm>

namespace kv::com {

EventSinks::~EventSinks() = default;

HRESULT EventSinks::Advise(IDispatch* sink, std::uint32_t* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = nextCookie_++;
  sinks_.push_back(Sink{*cookie, ComPtr<IDispatch>(sink)});
  return S_OK;
}

HRESULT EventSinks::Unadvise(std::uint32_t cookie) {
  auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  sinks_.erase(it);
  return S_OK;
}

void EventSinks::Fire(DISPID id, std::span<Variant> args) {
  // The sinks of this moment; each is still checked before its call, and kept alive by a
  // reference of its own while it runs.
  std::vector<Sink> now = sinks_;
  for (const Sink& s : now) {
    const bool advised =
        std::any_of(sinks_.begin(), sinks_.end(), [&](const Sink& live) { return live.cookie == s.cookie; });
    if (!advised) continue;
    Variant ignored;
    s.sink->Invoke(id, dispatch::kMethod, args, &ignored, nullptr);
  }
}

}  // namespace kv::com
