// Messages to a window: handlers by message number, sent at once on the user-interface
// thread or posted from any thread (a worker's progress, a deferred request). A poster
// outlives its window safely: posting to a window that is gone is refused.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QObject;

namespace kv::ui {

struct Message {
  int id = 0;
  std::intptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::string text{};  // a posted text travels with its message, so nothing leaks when the
                       // window is gone
};

namespace detail {
struct PostBox;
}

// A copyable handle that posts messages to one window's message map from any thread.
class MessagePoster {
 public:
  MessagePoster() = default;
  // False when the window is gone (or the poster is empty); the message is then dropped.
  bool Post(int id, std::intptr_t wParam = 0, std::intptr_t lParam = 0, std::string text = {}) const;
  bool Post(Message message) const;
  bool IsValid() const;

 private:
  friend class MessageMap;
  explicit MessagePoster(std::shared_ptr<detail::PostBox> box) : box_(std::move(box)) {}
  std::shared_ptr<detail::PostBox> box_;
};

// The message handlers of one window. Lives on the user-interface thread.
class MessageMap {
 public:
  using Handler = std::function<std::intptr_t(const Message&)>;

  MessageMap();
  ~MessageMap();
  MessageMap(const MessageMap&) = delete;
  MessageMap& operator=(const MessageMap&) = delete;

  // Sets (or with an empty handler removes) the handler of a message number.
  void On(int id, Handler handler);
  bool Has(int id) const;
  // Runs the handler now; 0 when there is none.
  std::intptr_t Send(const Message& message);
  std::intptr_t Send(int id, std::intptr_t wParam = 0, std::intptr_t lParam = 0) {
    return Send(Message{id, wParam, lParam, {}});
  }
  // Queues the message for the user-interface thread's event loop (also a nested one).
  bool Post(Message message) const;
  bool Post(int id, std::intptr_t wParam = 0, std::intptr_t lParam = 0, std::string text = {}) const {
    return Post(Message{id, wParam, lParam, std::move(text)});
  }
  MessagePoster Poster() const { return MessagePoster(box_); }

 private:
  std::map<int, Handler> handlers_;
  std::unique_ptr<QObject> receiver_;
  std::shared_ptr<detail::PostBox> box_;
};

}  // namespace kv::ui
