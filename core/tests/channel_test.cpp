#include "core/channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fotarium::core {
namespace {

using namespace std::chrono_literals;

TEST(Channel, MessagesOfManySendersArriveWholeAndInEachSendersOrder) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  constexpr int senders = 4, per_sender = 2000;
  std::vector<std::jthread> threads;
  for (int s = 0; s < senders; ++s) {
    threads.emplace_back([s, tx = tx] {
      for (int i = 0; i < per_sender; ++i) EXPECT_TRUE(tx.send({s, i}));
    });
  }
  tx = Sender<std::pair<int, int>>();  // only the threads' copies remain
  std::vector<int> next(senders, 0);
  int received = 0;
  while (true) {
    auto message = rx.recv_timeout(5s);
    if (!message) break;
    EXPECT_EQ(message->second, next[message->first]++) << "sender " << message->first;
    ++received;
  }
  EXPECT_EQ(received, senders * per_sender);
  EXPECT_EQ(rx.status(), RecvStatus::disconnected);
}

TEST(Channel, TryRecvNeverWaitsAndTellsEmptyFromDisconnected) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_FALSE(rx.try_recv());
  EXPECT_EQ(rx.status(), RecvStatus::empty);
  tx.send(7);
  EXPECT_EQ(rx.status(), RecvStatus::message);
  EXPECT_EQ(rx.try_recv(), 7);
  { Sender<int> gone = std::move(tx); }
  EXPECT_EQ(rx.status(), RecvStatus::disconnected);
  // Waiting on a channel without senders returns at once.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rx.recv_timeout(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(Channel, SendersLearnThatTheReceiverIsGoneAndItsQueueIsFreed) {
  auto [tx, rx] = make_channel<std::shared_ptr<int>>();
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  EXPECT_TRUE(tx.send(std::move(held)));
  EXPECT_TRUE(tx.receiver_open());
  { Receiver<std::shared_ptr<int>> closing = std::move(rx); }
  EXPECT_TRUE(watch.expired()) << "a queued message outlived the receiver";
  EXPECT_FALSE(tx.receiver_open());
  EXPECT_FALSE(tx.send(std::make_shared<int>(2)));
}

TEST(Channel, RecvTimeoutWakesForAMessageSentWhileWaiting) {
  auto [tx, rx] = make_channel<std::string>();
  std::jthread later([tx = tx] {
    std::this_thread::sleep_for(50ms);
    tx.send("late");
  });
  EXPECT_EQ(rx.recv_timeout(10s), "late");
  EXPECT_FALSE(rx.recv_timeout(20ms)) << "nothing more was sent";
}

}  // namespace
}  // namespace fotarium::core
