#include "app/state/threads.h"

#include <pthread.h>

#include <system_error>

namespace fotarium::app {

void name_current_thread(std::string_view name) {
  std::string cut(name.substr(0, 15));
  pthread_setname_np(pthread_self(), cut.c_str());
}

bool ThreadSet::start(std::string name, std::function<void()> body) {
  if (refuse_) return false;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([body = std::move(body), finished] {
      try {
        body();
      } catch (...) {
        // A worker that failed ends alone; the window and the other workers go on.
      }
      finished->store(true, std::memory_order_release);
    });
    // Named from here, so that the name is there before the thread first runs.
    pthread_setname_np(thread.native_handle(), name.substr(0, 15).c_str());
    threads_.push_back(Entry{std::move(thread), std::move(finished)});
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void ThreadSet::reap() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->finished->load(std::memory_order_acquire)) {
      it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

void ThreadSet::join_all() {
  for (Entry& entry : threads_) {
    if (entry.thread.joinable()) entry.thread.join();
  }
  threads_.clear();
}

}  // namespace fotarium::app
