#include "media/media_text_forms.h"

namespace fotarium::media {

using core::TextFormRecord;

void write_text_form(std::string& out, const VideoInfo& info) {
  TextFormRecord(out, "VideoInfo")
      .field("duration", info.duration)
      .field("width", info.width)
      .field("height", info.height)
      .field("fps", info.fps)
      .field("rotation", info.rotation)
      .field("video_codec", info.video_codec)
      .field("has_audio", info.has_audio)
      .field("audio_codec", info.audio_codec)
      .field("audio_sample_rate", info.audio_sample_rate)
      .field("audio_channels", info.audio_channels)
      .field("bitrate", info.bitrate)
      .field("created", info.created)
      .field("gps", info.gps)
      .end();
}

void write_text_form(std::string& out, const MediaError& error) {
  TextFormRecord(out, "MediaError").field("message", error.message).end();
}

void write_text_form(std::string& out, const RgbaImage& image) {
  TextFormRecord(out, "Rgba").field("width", image.width).field("height", image.height).field("data", image.pixels).end();
}

}  // namespace fotarium::media
