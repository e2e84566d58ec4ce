// The sinks advised to one event interface of an object (its connection point): each sink
// is an IDispatch whose members are the events by DISPID. Events go to the sinks in the
// order they were advised.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/com/dispatch.h"

namespace kv::com {

class EventSinks {
 public:
  explicit EventSinks(const IID& eventInterface) : iid_(eventInterface) {}
  ~EventSinks();
  EventSinks(const EventSinks&) = delete;
  EventSinks& operator=(const EventSinks&) = delete;

  const IID& EventInterface() const { return iid_; }
  // Keeps a reference to the sink; the cookie (from 1 up, never given twice) unadvises it.
  // E_POINTER for a null sink or cookie pointer.
  HRESULT Advise(IDispatch* sink, std::uint32_t* cookie);
  // CONNECT_E_NOCONNECTION when no sink has the cookie.
  HRESULT Unadvise(std::uint32_t cookie);
  size_t Count() const { return sinks_.size(); }

  // Calls event `id` on each sink, in advise order. A sink advised while the event runs is
  // first called by the next event; one unadvised meanwhile is not called any more. The
  // sinks' own results are not examined.
  void Fire(DISPID id, std::span<Variant> args);
  void Fire(DISPID id, std::vector<Variant> args = {}) { Fire(id, std::span<Variant>(args)); }

 private:
  struct Sink {
    std::uint32_t cookie = 0;
    ComPtr<IDispatch> sink;
  };
  IID iid_;
  std::vector<Sink> sinks_;
  std::uint32_t nextCookie_ = 1;
};

}  // namespace kv::com
