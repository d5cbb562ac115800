#include "media/runtime.h"

#include <cassert>
#include <utility>

#include "platform/imaging/thread_slot.h"

namespace fotarium::media {

namespace {

// Guards held by this thread; a guard ends on the thread that made it, so no lock.
thread_local int runtime_depth = 0;

}  // namespace

MediaRuntimeGuard& MediaRuntimeGuard::operator=(MediaRuntimeGuard&& other) noexcept {
  if (this != &other) {
    media_runtime_stop(*this);
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

MediaRuntimeGuard::~MediaRuntimeGuard() { media_runtime_stop(*this); }

std::expected<MediaRuntimeGuard, std::string> media_runtime_start() {
  ++runtime_depth;
  return MediaRuntimeGuard();
}

void media_runtime_stop(MediaRuntimeGuard& guard) {
  if (!guard.active_) return;
  guard.active_ = false;
  // Even a nested guard empties the slot: the codec objects are made again on next use.
  platform::imaging::thread_slot_empty();
  assert(runtime_depth > 0 && "a media runtime guard ended on another thread than its own");
  if (runtime_depth > 0) --runtime_depth;
}

int media_runtime_depth() { return runtime_depth; }

}  // namespace fotarium::media
