// The per-thread media runtime guard and the media error texts (see runtime.h).
#include "media/runtime.h"

#include <fmt/format.h>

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

std::string hresult_text(platform::FailureCode code) { return fmt::format("0x{:08x}", code); }

std::string error_with_code(std::string_view sentence, platform::FailureCode code) {
  return fmt::format("{} ({})", sentence, hresult_text(code));
}

std::string picture_decode_error(platform::FailureCode code) {
  return fmt::format("This picture couldn’t be decoded ({}).", hresult_text(code));
}

std::string picture_save_error(platform::FailureCode code) {
  return fmt::format("The picture couldn’t be saved ({}).", hresult_text(code));
}

std::string imaging_start_error(platform::FailureCode code) {
  return error_with_code("Windows Imaging Component couldn’t start; call init_thread first", code);
}

std::string video_setup_error(platform::FailureCode code) {
  return error_with_code("The video couldn’t be set up", code);
}

std::string video_read_error(platform::FailureCode code) { return error_with_code("The video couldn’t be read", code); }

std::string sound_read_error(platform::FailureCode code) { return error_with_code("Reading the sound stopped", code); }

std::string video_encoder_error(platform::FailureCode code) {
  return error_with_code("The video encoder refused these settings", code);
}

std::string sound_encoder_error(platform::FailureCode code) {
  return error_with_code("The sound encoder refused these settings", code);
}

std::string cancelled_error() { return "Cancelled"; }

std::string file_not_found_error() { return "This file can’t be found."; }

std::string no_video_error() { return "This file has no video in it."; }

std::string no_frames_error() { return "No frames could be read from this video."; }

std::string picture_not_saved_error() { return "The picture couldn’t be saved."; }

void set_file_hidden(const std::filesystem::path&, bool) {}

std::string_view trim_nuls(std::string_view text) {
  const auto first = text.find_first_not_of('\0');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of('\0');
  return text.substr(first, last - first + 1);
}

std::string_view trim_leading_dots(std::string_view text) {
  const auto first = text.find_first_not_of('.');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace fotarium::media
