// The one way every media operation words a failure. Media errors are owned texts: a
// fixed sentence, a sentence followed by the failing call's code in parentheses, or a
// lower operation's sentence passed up unchanged.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure_code.h"

namespace fotarium::media {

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

}  // namespace fotarium::media
