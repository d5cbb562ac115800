#include "app/ui/preview_info/info_facts.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "core/scan/kinds.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"

namespace fotarium::app {

namespace {

constexpr double created_apart_ms = 60000;

std::string local_time_text(double utc_ms) { return core::format_date_time(core::utc_to_local_ms(utc_ms)); }

std::string kind_text(const core::MediaFile& file, const std::optional<FileDetails>& details) {
  std::string label = details && !details->format.empty() ? details->format : core::file_format_label(file.extension);
  if (file.kind == core::MediaKind::Video) return fmt::format("{} video", label);
  if (file.kind == core::MediaKind::Image) return fmt::format("{} photo", label);
  return label;
}

// The folder that holds the file: the path up to its last "/" (a backslash belongs to a name here).
std::string folder_text(std::string_view path) {
  std::size_t cut = path.rfind('/');
  if (cut == std::string_view::npos || cut == 0) return {};
  return std::string(path.substr(0, cut));
}

std::string captured_text(const core::MediaFile& file, const std::optional<FileDetails>& details) {
  if (file.captured && details && details->time_offset) {
    // The stored capture time is the camera's wall clock: shown as it is, with its zone.
    const std::string& offset = *details->time_offset;
    std::string zone = offset == "Z" || offset.empty() ? "UTC" : "UTC" + offset;
    return fmt::format("{} ({})", core::format_date_time(*file.captured), zone);
  }
  if (details && details->captured) return local_time_text(*details->captured);
  if (file.captured) return core::format_date_time(*file.captured);
  return "Unknown";
}

bool shows_position(const std::optional<core::GpsPosition>& gps) {
  if (!gps) return false;
  double lat = gps->latitude, lon = gps->longitude;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
  if (std::abs(lat) > 90 || std::abs(lon) > 180) return false;
  return !(lat == 0 && lon == 0);
}

}  // namespace

std::string frame_rate_text(double frames_per_second) {
  double rate = std::round(frames_per_second * 100) / 100;
  double whole = std::round(rate);
  if (std::abs(rate - whole) < 0.005) return fmt::format("{} fps", static_cast<std::int64_t>(whole));
  return fmt::format("{} fps", rate);
}

std::string duration_text(double seconds) {
  std::int64_t s = std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::string position_text(const core::GpsPosition& position) {
  return fmt::format("{:.5f}° {}, {:.5f}° {}", std::abs(position.latitude), position.latitude < 0 ? "S" : "N",
                     std::abs(position.longitude), position.longitude < 0 ? "W" : "E");
}

InfoFacts viewer_info_facts(const core::MediaFile& file, const std::optional<FileDetails>& details,
                            const PlaceNameLookup& place_name) {
  InfoFacts facts;
  facts.name = file.name;
  bool video = file.kind == core::MediaKind::Video;

  InfoSection& about = facts.sections.emplace_back(InfoSection{"File", {}, true, std::nullopt});
  about.rows.push_back({"Kind", kind_text(file, details)});
  about.rows.push_back({"Size", core::format_size(static_cast<std::int64_t>(file.size))});
  if (file.width && file.height && *file.width != 0 && *file.height != 0) {
    about.rows.push_back({"Dimensions", fmt::format("{} × {}", *file.width, *file.height)});
  }
  if (video && file.duration && *file.duration > 0) about.rows.push_back({"Duration", duration_text(*file.duration)});
  if (video && details && details->frame_rate) about.rows.push_back({"Frame Rate", frame_rate_text(*details->frame_rate)});
  about.rows.push_back({"Folder", folder_text(file.path)});

  InfoSection& dates = facts.sections.emplace_back(InfoSection{"Dates", {}, false, std::nullopt});
  dates.rows.push_back({"Captured", captured_text(file, details)});
  double modified = details && details->modified ? *details->modified : file.modified;
  dates.rows.push_back({"Modified", local_time_text(modified)});
  if (details && details->created && std::abs(*details->created - modified) > created_apart_ms) {
    dates.rows.push_back({"Created", local_time_text(*details->created)});
  }

  if (details && (details->camera || details->lens || details->exposure)) {
    InfoSection& camera = facts.sections.emplace_back(InfoSection{"Camera", {}, false, std::nullopt});
    if (details->camera) camera.rows.push_back({"Camera", *details->camera});
    if (details->lens) camera.rows.push_back({"Lens", *details->lens});
    if (details->exposure) camera.rows.push_back({"Exposure", *details->exposure});
  }

  if (shows_position(file.gps)) {
    InfoSection& location = facts.sections.emplace_back(InfoSection{"Location", {}, false, *file.gps});
    if (place_name) {
      if (auto place = place_name(file.gps->latitude, file.gps->longitude)) location.rows.push_back({"Place", *place});
    }
    location.rows.push_back({"Position", position_text(*file.gps)});
  }
  return facts;
}

}  // namespace fotarium::app
