// Channels: how worker threads hand results to the window's thread.
//
// A channel is unbounded and has any number of senders and one receiver. Sending never
// blocks; the receiver takes messages in the order they were sent, without waiting
// (`try_recv`) or waiting up to a limit (`recv_timeout`). Each end learns when the other
// is gone: `send` answers false once the receiver has been dropped or closed, so that a
// worker whose window has gone ends; the receiver sees `disconnected` once every sender
// is gone and nothing is left to take.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace fotarium::core {

namespace channel_detail {

template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> items;
  std::size_t senders = 0;
  bool receiver_open = true;
};

}  // namespace channel_detail

template <class T>
class Receiver;

// One sending end. Copies are further senders of the same channel.
template <class T>
class Sender {
 public:
  Sender() = default;
  Sender(const Sender& other) : shared_(other.shared_) { attach(); }
  Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~Sender() { detach(); }

  // Queues the message; false (and the message dropped) when the receiver is gone.
  bool send(T message) const {
    if (!shared_) return false;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->receiver_open) return false;
      shared_->items.push_back(std::move(message));
    }
    shared_->ready.notify_one();
    return true;
  }

  // Whether the receiver is still there to take messages.
  bool receiver_open() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->receiver_open;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();

  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) { attach(); }
  void attach() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    ++shared_->senders;
  }
  void detach() {
    if (!shared_) return;
    bool last = false;
    {
      std::lock_guard lock(shared_->mutex);
      last = --shared_->senders == 0;
    }
    if (last) shared_->ready.notify_all();
    shared_.reset();
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

enum class RecvStatus : unsigned char { message, empty, timeout, disconnected };

// The receiving end: one per channel, not copyable. Dropping it closes the channel.
template <class T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The oldest message, or none when nothing is queued now.
  std::optional<T> try_recv() {
    if (!shared_) return std::nullopt;
    std::lock_guard lock(shared_->mutex);
    return take_locked();
  }

  // The oldest message, waiting up to `limit` for one; none after the limit or once every
  // sender is gone and nothing is queued.
  template <class Rep, class Period>
  std::optional<T> recv_timeout(std::chrono::duration<Rep, Period> limit) {
    if (!shared_) return std::nullopt;
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait_for(lock, limit, [&] { return !shared_->items.empty() || shared_->senders == 0; });
    return take_locked();
  }

  // What the next `try_recv` would meet: a message, an empty queue with senders left, or
  // an empty queue with no sender left.
  RecvStatus status() const {
    if (!shared_) return RecvStatus::disconnected;
    std::lock_guard lock(shared_->mutex);
    if (!shared_->items.empty()) return RecvStatus::message;
    return shared_->senders == 0 ? RecvStatus::disconnected : RecvStatus::empty;
  }

  // Closes the channel: queued messages are dropped and every later send answers false.
  void close() {
    if (!shared_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->receiver_open = false;
      dropped.swap(shared_->items);
    }
    shared_.reset();
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();

  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
  std::optional<T> take_locked() {
    if (shared_->items.empty()) return std::nullopt;
    std::optional<T> message(std::move(shared_->items.front()));
    shared_->items.pop_front();
    return message;
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

// A new channel's two ends.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace fotarium::core
