#include "media/media_errors.h"

#include <fmt/format.h>

namespace fotarium::media {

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

}  // namespace fotarium::media
