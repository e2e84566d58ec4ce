// Posted messages: a mailbox shared by the window and its posters, and a receiver object
// on the user-interface thread that runs the handlers when Qt delivers the event.
#include "platform/ui/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <mutex>

namespace kv::ui {

namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent {
 public:
  explicit PostedMessageEvent(Message m) : QEvent(kPostedMessageEvent), message(std::move(m)) {}
  Message message;
};

class Receiver : public QObject {
 public:
  explicit Receiver(MessageMap* map) : map_(map) {}
  bool event(QEvent* e) override {
    if (e->type() == kPostedMessageEvent) {
      map_->Send(static_cast<PostedMessageEvent*>(e)->message);
      return true;
    }
    return QObject::event(e);
  }

 private:
  MessageMap* map_;
};

}  // namespace

namespace detail {
// The receiver is cleared under the lock before it is destroyed, so a poster on another
// thread either queues its event before (Qt then drops it with the receiver) or sees null.
struct PostBox {
  std::mutex mutex;
  QObject* receiver = nullptr;

  bool Post(Message m) {
    std::lock_guard<std::mutex> lock(mutex);
    if (receiver == nullptr) return false;
    QCoreApplication::postEvent(receiver, new PostedMessageEvent(std::move(m)));
    return true;
  }
};
}  // namespace detail

bool MessagePoster::Post(int id, std::intptr_t wParam, std::intptr_t lParam, std::string text) const {
  return Post(Message{id, wParam, lParam, std::move(text)});
}

bool MessagePoster::Post(Message message) const { return box_ && box_->Post(std::move(message)); }

bool MessagePoster::IsValid() const {
  if (!box_) return false;
  std::lock_guard<std::mutex> lock(box_->mutex);
  return box_->receiver != nullptr;
}

MessageMap::MessageMap()
    : receiver_(std::make_unique<Receiver>(this)), box_(std::make_shared<detail::PostBox>()) {
  box_->receiver = receiver_.get();
}

MessageMap::~MessageMap() {
  {
    std::lock_guard<std::mutex> lock(box_->mutex);
    box_->receiver = nullptr;
  }
  receiver_.reset();
}

void MessageMap::On(int id, Handler handler) {
  if (handler)
    handlers_[id] = std::move(handler);
  else
    handlers_.erase(id);
}

bool MessageMap::Has(int id) const { return handlers_.count(id) != 0; }

std::intptr_t MessageMap::Send(const Message& message) {
  auto it = handlers_.find(message.id);
  if (it == handlers_.end()) return 0;
  Handler handler = it->second;  // the handler may replace itself while it runs
  return handler(message);
}

bool MessageMap::Post(Message message) const { return box_->Post(std::move(message)); }

}  // namespace kv::ui
