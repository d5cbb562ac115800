// The texts of the inspector's Info section for one file, worked out without drawing: the
// labelled rows of its facts, the position's text, the service's status texts and the
// labels and colours of the pages that use the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/metadata.h"
#include "app/ui/kit/color.h"
#include "core/catalogue/model.h"

namespace fotarium::app::privacy {

struct InfoRow {
  std::string label;
  std::string value;
  std::optional<std::string> note;
  friend bool operator==(const InfoRow&, const InfoRow&) = default;
};

// Size, Format, Dimensions, Duration, Camera (lens as its note), Exposure, Video, Captured,
// Modified, the blur hint and Location, each only when known. `details`: the metadata
// cache's entry, none before it is read.
std::vector<InfoRow> info_rows(const core::MediaFile& file, const FileDetails* details, bool blurry);

// Whole seconds, the fraction dropped: "0:05", "4:05", "1:02:03".
std::string duration_text(double seconds);
// "42.69770° N, 23.32190° E"; none for a position outside ±90 / ±180, not finite, or 0, 0.
std::optional<std::string> location_text(const std::optional<core::GpsPosition>& gps);
// The text before the path's last "/"; empty when it has none.
std::string folder_of_path(std::string_view path);

// The label and the dot's colour of a page kind of the service.
struct UseKind {
  std::string_view label;
  ui::kit::Color color;
};
UseKind upload_use_kind(std::string_view kind);

// The earliest of the media's deletion times (RFC 3339 texts; those that do not read are
// left out) as UTC milliseconds; none when no text reads.
std::optional<double> earliest_deletion(std::span<const std::optional<std::string>> deletes_at);

// The service's status texts for a file it knows.
std::string needs_place_text(std::string_view domain);
std::string deletion_text(std::string_view domain, double deletes_at_utc_ms);
std::string probable_text(std::string_view domain);
inline constexpr std::string_view uploaded_by_you_text = "Uploaded by you.";

// The page of the map service for a position: `address` followed by "?api=1&query=",
// the latitude, "," and the longitude.
std::string map_address(std::string_view address, double latitude, double longitude);
// Only https addresses are opened from the service's answers.
bool opens_as_https(std::string_view address);

}  // namespace fotarium::app::privacy
