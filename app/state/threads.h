// Named threads of the application state. Every thread the state starts is kept here, so
// that dropping the state can join them all and no thread outlives what it works on.
// Starting may fail (the system has no threads left); the caller then decides what to
// do without it, as each Part says.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace fotarium::app {

class ThreadSet {
 public:
  ThreadSet() = default;
  ThreadSet(const ThreadSet&) = delete;
  ThreadSet& operator=(const ThreadSet&) = delete;
  ~ThreadSet() { join_all(); }

  // Starts `body` on a new thread with that name; false when no thread could be started.
  // An exception that leaves the body ends only that thread, and is written to standard
  // error with the thread's name.
  bool start(std::string name, std::function<void()> body);
  // Joins the threads whose body has returned.
  void reap();
  void join_all();
  // Threads started and not yet joined.
  std::size_t size() const { return threads_.size(); }
  // Every later start fails, as when the system has no threads left, until this is
  // called with false: for the tests of what callers then do.
  void refuse_starts(bool refuse) { refuse_ = refuse; }

 private:
  struct Entry {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::list<Entry> threads_;
  bool refuse_ = false;
};

}  // namespace fotarium::app
