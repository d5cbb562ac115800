// The text style of a title or caption, as its "style" object holds it: seventeen named
// fields with their defaults, and every other key (the text effects among them) kept.
#pragma once

#include <optional>
#include <string>

#include "core/persist/json.h"

namespace fotarium::core::video {

struct TextStyle {
  std::string template_name = "centered";  // "template"
  std::string font;
  double size = 96;  // pixels for a frame 1080 pixels high, 8…400
  std::string weight = "bold";
  std::string color = "#FFFFFFFF";
  bool box = false;
  std::string box_color = "#000000B3";
  bool shadow = true;
  std::optional<std::string> backdrop;
  std::string alignment = "center";
  double anchor_x = 0.5;
  double anchor_y = 0.5;  // measured upward from the bottom edge
  std::string vertical = "center";
  double width = 0.84;  // 0.1…1
  std::string animate_in = "fade";
  std::string animate_out = "fade";
  double animation = 0.4;  // seconds, 0…5
  JsonObject extra;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

TextStyle text_style_default();
// Read over the default; a value that is not an object gives the default style.
TextStyle text_style_from_json(const Json* value);
// Every named field but an absent backdrop, over the kept keys.
Json text_style_to_json(const TextStyle& style);

}  // namespace fotarium::core::video
