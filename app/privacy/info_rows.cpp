#include "app/privacy/info_rows.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/scan/kinds.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"

namespace fotarium::app::privacy {

namespace {

bool known(const std::optional<std::string>& text) { return text.has_value() && !text->empty(); }

}  // namespace

std::string duration_text(double seconds) {
  std::int64_t s = std::isfinite(seconds) ? std::max<std::int64_t>(0, core::saturating_i64(seconds)) : 0;
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

std::optional<std::string> location_text(const std::optional<core::GpsPosition>& gps) {
  if (!gps) return std::nullopt;
  double lat = gps->latitude, lon = gps->longitude;
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180) return std::nullopt;
  if (lat == 0 && lon == 0) return std::nullopt;
  return fmt::format("{:.5f}° {}, {:.5f}° {}", std::abs(lat), lat < 0 ? "S" : "N", std::abs(lon), lon < 0 ? "W" : "E");
}

std::string folder_of_path(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::vector<InfoRow> info_rows(const core::MediaFile& file, const FileDetails* details, bool blurry) {
  std::vector<InfoRow> rows;
  rows.push_back({"Size", core::format_size(static_cast<std::int64_t>(std::min<std::uint64_t>(file.size, INT64_MAX))),
                  std::nullopt});
  std::string format = details && !details->format.empty() ? details->format : core::file_format_label(file.extension);
  rows.push_back({"Format", std::move(format), std::nullopt});
  if (file.width && file.height && *file.width != 0 && *file.height != 0) {
    rows.push_back({"Dimensions", fmt::format("{} × {}", *file.width, *file.height), std::nullopt});
  }
  if (file.duration && *file.duration > 0) rows.push_back({"Duration", duration_text(*file.duration), std::nullopt});
  if (details) {
    if (known(details->camera)) {
      rows.push_back({"Camera", *details->camera, known(details->lens) ? details->lens : std::nullopt});
    }
    if (known(details->exposure)) rows.push_back({"Exposure", *details->exposure, std::nullopt});
    if (known(details->video)) rows.push_back({"Video", *details->video, std::nullopt});
  }
  if (file.captured) rows.push_back({"Captured", core::format_date_time(*file.captured), std::nullopt});
  rows.push_back({"Modified", core::format_date_time(core::utc_to_local_ms(file.modified)), std::nullopt});
  if (blurry) {
    rows.push_back({"Hint", "Probably blurry", std::string("Much less sharp than the project’s other photos")});
  }
  if (std::optional<std::string> place = location_text(file.gps)) rows.push_back({"Location", *place, std::nullopt});
  return rows;
}

UseKind upload_use_kind(std::string_view kind) {
  using ui::kit::rgb;
  if (kind == "hobby" || kind == "hobbyGallery" || kind == "hobby_gallery") return {"Hobby Gallery", rgb(224, 122, 0)};
  if (kind == "sight") return {"Sight", rgb(0, 150, 143)};
  if (kind == "event" || kind == "cleanupEvent" || kind == "cleanup_event") return {"Event", rgb(79, 82, 201)};
  if (kind == "gallery") return {"Gallery", rgb(30, 111, 217)};
  if (kind == "comment") return {"Comment", rgb(110, 110, 115)};
  if (kind == "velpora") return {"Velpora", rgb(46, 160, 67)};
  if (kind == "blogPost" || kind == "blog_post" || kind == "travelPost") return {"Travel Post", rgb(214, 60, 138)};
  return {"Item", rgb(110, 110, 115)};
}

std::optional<double> earliest_deletion(std::span<const std::optional<std::string>> deletes_at) {
  std::optional<double> earliest;
  for (const std::optional<std::string>& text : deletes_at) {
    if (!text) continue;
    std::optional<double> at = core::parse_rfc3339_utc_ms(*text);
    if (at && (!earliest || *at < *earliest)) earliest = at;
  }
  return earliest;
}

std::string needs_place_text(std::string_view domain) {
  return fmt::format(
      "Needs a place: its upload didn’t finish, or it’s on {} but in no gallery, velpora, sight or event. Add it to "
      "one, or {} deletes it.",
      domain, domain);
}

std::string deletion_text(std::string_view domain, double deletes_at_utc_ms) {
  return fmt::format("{} deletes it after {}.", domain, core::format_date(core::utc_to_local_ms(deletes_at_utc_ms)));
}

std::string probable_text(std::string_view domain) {
  return fmt::format("Probably the same photo: a file with this name and size is on {}.", domain);
}

std::string map_address(std::string_view address, double latitude, double longitude) {
  return fmt::format("{}?api=1&query={},{}", address, latitude, longitude);
}

bool opens_as_https(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  // A space or control byte would let the opener read the address differently.
  if (std::ranges::any_of(address, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) return false;
  if (address.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = address[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

}  // namespace fotarium::app::privacy
