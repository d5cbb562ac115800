#include "app/state/threads.h"

#include <system_error>

#include "platform/named_thread.h"

namespace fotarium::app {

bool ThreadSet::start(std::string name, std::function<void()> body) {
  if (refuse_) return false;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::jthread thread([name, body = std::move(body), finished] {
      platform::name_this_thread(name);
      // A worker that failed ends alone, said on standard error; the window and the other
      // workers go on.
      platform::run_reporting_failure(name, body, {});
      finished->store(true, std::memory_order_release);
    });
    // Named from here too, so that the name is there as soon as the start returns.
    platform::name_thread(thread, name);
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
