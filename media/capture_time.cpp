#include "media/capture_time.h"

#include "core/scan/capture_dates.h"
#include "media/media_metadata.h"
#include "media/quicktime.h"

namespace fotarium::media {

std::optional<double> read_capture_time(const std::filesystem::path& path, core::MediaKind kind) {
  switch (kind) {
    case core::MediaKind::Image: {
      auto metadata = read_media_metadata(path);
      if (!metadata || !metadata->captured) return std::nullopt;
      std::optional<std::string_view> offset;
      if (metadata->offset) offset = *metadata->offset;
      return core::parse_capture_time(*metadata->captured, offset);
    }
    case core::MediaKind::Video: {
      // The same date the catalogue shows as the clip's capture date: the creation-date
      // key, or the header's time that `ffmpeg -metadata creation_time` and most cameras
      // write.
      std::optional<std::string> text = read_capture_date_text(path);
      if (!text) return std::nullopt;
      return core::parse_time_with_zone(*text);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace fotarium::media
