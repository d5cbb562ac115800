// The media runtime of a thread.
//
// Every thread that decodes or encodes pictures, video or sound holds a MediaRuntimeGuard
// for as long as it does so. Nothing on this system needs a per-thread start of its own,
// so the guard only counts how deeply the thread has started the runtime and, when it
// ends, empties the thread's slot of cached codec objects (the next use makes them anew).
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace fotarium::media {

// A started media runtime on the thread that made it. It cannot be copied; moving hands
// the one end over. It must end on the thread that made it.
class MediaRuntimeGuard {
 public:
  MediaRuntimeGuard(MediaRuntimeGuard&& other) noexcept : active_(std::exchange(other.active_, false)) {}
  MediaRuntimeGuard& operator=(MediaRuntimeGuard&& other) noexcept;
  MediaRuntimeGuard(const MediaRuntimeGuard&) = delete;
  MediaRuntimeGuard& operator=(const MediaRuntimeGuard&) = delete;
  ~MediaRuntimeGuard();

 private:
  friend std::expected<MediaRuntimeGuard, std::string> media_runtime_start();
  friend void media_runtime_stop(MediaRuntimeGuard& guard);
  MediaRuntimeGuard() = default;

  bool active_ = true;
};

// Starts the media runtime on the calling thread. Guards nest; each is ended separately.
std::expected<MediaRuntimeGuard, std::string> media_runtime_start();

// Ends the guard now (its destructor then does nothing): empties the thread's slot of
// cached codec objects, even while an outer guard is still active.
void media_runtime_stop(MediaRuntimeGuard& guard);

// How many guards the calling thread holds; 0 when the runtime is not started on it.
int media_runtime_depth();

}  // namespace fotarium::media
