// What the viewer's information panel says about a file: its name, then the sections
// "File", "Dates", "Camera" and "Location" with their labelled rows, from the file's record
// and its cached details. Texts only; the panel draws them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/metadata.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

struct InfoRow {
  std::string label;
  std::string value;
  friend bool operator==(const InfoRow&, const InfoRow&) = default;
};

struct InfoSection {
  std::string title;
  std::vector<InfoRow> rows;
  bool file_manager_row = false;                  // "File" ends with the button that shows the file
  std::optional<core::GpsPosition> maps_position;  // "Location" ends with "Open in Maps"
  friend bool operator==(const InfoSection&, const InfoSection&) = default;
};

struct InfoFacts {
  std::string name;
  std::vector<InfoSection> sections;
  friend bool operator==(const InfoFacts&, const InfoFacts&) = default;
};

// The place's name for a position, when one is known (asking may start a lookup).
using PlaceNameLookup = std::function<std::optional<std::string>(double latitude, double longitude)>;

// The panel's content. `details` is the file's entry in the metadata cache, none before it
// has been read.
InfoFacts viewer_info_facts(const core::MediaFile& file, const std::optional<FileDetails>& details,
                            const PlaceNameLookup& place_name);

// "30 fps", "29.97 fps": the rate to the nearest hundredth, a whole number without decimals.
std::string frame_rate_text(double frames_per_second);
// "4:05", "1:02:03": whole seconds, the fraction dropped.
std::string duration_text(double seconds);
// "42.69770° N, 23.32190° E".
std::string position_text(const core::GpsPosition& position);

}  // namespace fotarium::app
