// The body of a graphic item (a sticker, a shape or an overlay), as its "graphic" object
// holds it, with every other key kept.
#pragma once

#include <optional>
#include <string>

#include "core/persist/json.h"

namespace fotarium::core::video {

struct Graphic {
  std::string kind = "emoji";                 // "emoji", "shape" or "overlay"
  std::string value = "\u2B50\uFE0F";         // the emoji, shape or overlay name
  std::string fill = "#FFFFFFFF";
  std::string stroke = "#000000FF";
  double stroke_width = 0;  // 0…1
  double corner = 0.15;     // 0…1
  double aspect = 1;        // width to height, 0.05…40
  double amount = 0.5;      // 0…1
  JsonObject extra;
  friend bool operator==(const Graphic&, const Graphic&) = default;
};

// None for a value that is not an object.
std::optional<Graphic> graphic_from_json(const Json* value);
// "kind" and "value", plus the shape fields unless the kind is "emoji", over the kept keys.
Json graphic_to_json(const Graphic& graphic);

}  // namespace fotarium::core::video
