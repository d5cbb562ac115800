// A thread that runs a GLib main loop of its own: what it sets up there (bus connections,
// signal subscriptions, GSettings objects, file descriptor watches) delivers its callbacks on
// that thread, never on the window's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace fotarium::app {

class GLibLoopThread {
 public:
  // Starts the thread, named `name`: `set_up` runs on it with the loop's context as its
  // thread-default context, then the loop runs until the object is destroyed, then
  // `tear_down` runs.
  GLibLoopThread(std::function<void()> set_up, std::function<void()> tear_down, std::string name = "glib-loop");
  // Quits the loop and waits for the thread.
  ~GLibLoopThread();
  GLibLoopThread(const GLibLoopThread&) = delete;
  GLibLoopThread& operator=(const GLibLoopThread&) = delete;

  // Waits at most `timeout` for `set_up` to have run; false when it has not.
  bool wait_set_up(std::chrono::milliseconds timeout);

 private:
  std::function<void()> set_up_, tear_down_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable set_up_done_;
  bool ready_ = false;
  std::jthread thread_;
};

}  // namespace fotarium::app
