// Messages sent and posted to a window's message map, from workers too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/messages.h"

namespace kv::ui {
namespace {

// Checks the two ways into a MessageMap: Send calls the handler directly and returns its answer,
// while a MessagePoster queues the message for the event loop of the map's thread. A poster can be
// copied to a worker and may outlive the map, after which its Post answers false.
TEST(Messages, SendRunsTheHandlerAtOnceAndAnswersZeroWithoutOne) {
  MessageMap map;
  map.On(3023, [](const Message& m) { return m.wParam + m.lParam; });
  EXPECT_EQ(map.Send(3023, 2, 40), 42);
  EXPECT_EQ(map.Send(3024), 0);
  // An empty handler removes the entry.
  map.On(3023, {});
  EXPECT_FALSE(map.Has(3023));
}

TEST(Messages, PostsFromWorkersArriveInOrderOnTheUserInterfaceThread) {
  MessageMap map;
  std::vector<std::string> lines;
  std::thread::id handledOn;
  QEventLoop loop;
  map.On(8026, [&](const Message& m) {
    handledOn = std::this_thread::get_id();
    lines.push_back(m.text + ":" + std::to_string(m.wParam));
    // The last post carries 99, so in-order delivery means all 100 lines are in when the loop
    // quits.
    if (m.wParam == 99) loop.quit();
    return 0;
  });
  MessagePoster poster = map.Poster();
  // The worker holds its own copy of the poster and never touches the map.
  std::thread worker([poster] {
    for (int i = 0; i < 100; ++i) poster.Post(8026, i, 0, "line");
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // ends a broken test instead of hanging it
  loop.exec();
  worker.join();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.front(), "line:0");
  EXPECT_EQ(lines.back(), "line:99");
  EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST(Messages, APosterOutlivesItsWindowWithoutDeliveringAnything) {
  int handled = 0;
  MessagePoster poster;
  {
    MessageMap map;
    map.On(1, [&](const Message&) { return ++handled; });
    poster = map.Poster();
    EXPECT_TRUE(poster.IsValid());
    EXPECT_TRUE(poster.Post(1));  // queued, then dropped with the map
  }
  EXPECT_FALSE(poster.IsValid());
  EXPECT_FALSE(poster.Post(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(handled, 0);
  // A poster that never came from a map refuses too.
  EXPECT_FALSE(MessagePoster().Post(1));
}

}  // namespace
}  // namespace kv::ui
