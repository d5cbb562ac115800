#include "app/glib_loop_thread.h"

#include <glib.h>

#include "platform/named_thread.h"

namespace fotarium::app {

GLibLoopThread::GLibLoopThread(std::function<void()> set_up, std::function<void()> tear_down, std::string name)
    : set_up_(std::move(set_up)), tear_down_(std::move(tear_down)) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = platform::start_named_thread(std::move(name), [this] {
    g_main_context_push_thread_default(context_);
    if (set_up_) set_up_();
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    set_up_done_.notify_all();
    g_main_loop_run(loop_);
    if (tear_down_) tear_down_();
    // Callbacks queued by the last messages run before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
  });
}

GLibLoopThread::~GLibLoopThread() {
  // Runs inside the loop, so a quit cannot come before the loop has started.
  g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, loop_);
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

bool GLibLoopThread::wait_set_up(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return set_up_done_.wait_for(lock, timeout, [&] { return ready_; });
}

}  // namespace fotarium::app
