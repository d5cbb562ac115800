// The media runtime of a thread, and the one way every media operation words a failure.
//
// Every thread that decodes or encodes pictures, video or sound holds a MediaRuntimeGuard
// for as long as it does so. Nothing on this system needs a per-thread start of its own,
// so the guard only counts how deeply the thread has started the runtime and, when it
// ends, empties the thread's slot of cached codec objects (the next use makes them anew).
//
// Media errors are owned texts: a fixed sentence, a sentence followed by the failing
// call's code in parentheses, or a lower operation's sentence passed up unchanged.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/failure_code.h"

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

// A failure's code as the texts show it: "0x" and eight lower-case hexadecimal digits.
std::string hresult_text(platform::FailureCode code);

// "{sentence} ({code})", with no full stop after the parenthesis.
std::string error_with_code(std::string_view sentence, platform::FailureCode code);

// "This picture couldn’t be decoded ({code})."
std::string picture_decode_error(platform::FailureCode code);
// "The picture couldn’t be saved ({code})."
std::string picture_save_error(platform::FailureCode code);
// "Windows Imaging Component couldn’t start; call init_thread first ({code})": the
// thread's picture codecs were asked for without a started runtime.
std::string imaging_start_error(platform::FailureCode code);

// "The video couldn’t be set up ({code})": a stream's type was refused.
std::string video_setup_error(platform::FailureCode code);
// "The video couldn’t be read ({code})"
std::string video_read_error(platform::FailureCode code);
// "Reading the sound stopped ({code})"
std::string sound_read_error(platform::FailureCode code);
// "The video encoder refused these settings ({code})"
std::string video_encoder_error(platform::FailureCode code);
// "The sound encoder refused these settings ({code})"
std::string sound_encoder_error(platform::FailureCode code);

// "Cancelled"
std::string cancelled_error();
// "This file can’t be found."
std::string file_not_found_error();
// "This file has no video in it."
std::string no_video_error();
// "No frames could be read from this video."
std::string no_frames_error();
// "The picture couldn’t be saved."
std::string picture_not_saved_error();

// Marks a file as still being written (hidden) or finished. Files carry no hidden mark
// here, so this does nothing; the writers call it where a finished file becomes visible.
void set_file_hidden(const std::filesystem::path& path, bool hidden);

// The text without NUL characters at its start and end; inner NULs stay.
std::string_view trim_nuls(std::string_view text);
// The text without '.' characters at its start.
std::string_view trim_leading_dots(std::string_view text);

}  // namespace fotarium::media
