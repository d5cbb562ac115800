// Text forms (core/text/text_form.h) of the media layer's records.
#pragma once

#include <string>

#include "core/text/text_form.h"
#include "media/image.h"
#include "media/video_probe.h"

namespace fotarium::media {

// The media layer's failure as a record, for reports that print it.
struct MediaError {
  std::string message;
  friend bool operator==(const MediaError&, const MediaError&) = default;
};

void write_text_form(std::string& out, const VideoInfo& info);
void write_text_form(std::string& out, const MediaError& error);
// Rgba { width: 2, height: 1, data: [255, 0, …] }
void write_text_form(std::string& out, const RgbaImage& image);

}  // namespace fotarium::media
