// Camera log conversions: a conversion turns log footage (the flat colour a camera
// records in a log profile, usually at 10 bits) into normal colour through a 3D LUT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::core {

// One conversion as conversions.json keeps it; fields in the file's key order.
struct Profile {
  std::string id;                     // 32 hex digits; the built-in one has its own
  std::string name;                   // shown, and written into converted videos' comments
  std::string badge;                  // drawn on thumbnails of videos it recognises
  std::string target = "Rec.709";     // the colour space it produces
  bool enabled = true;                // recognises footage and is offered for converting
  std::string lut;                    // path of the .cube file; empty until one is chosen
  std::vector<std::string> keywords;  // camera words; none: only ever chosen by hand
  std::uint32_t min_bits = 10;        // "minBits": lowest bit depth it recognises
  bool built_in = false;              // "builtIn": can be switched off but not removed
  friend bool operator==(const Profile&, const Profile&) = default;
};

// A new conversion of the user's with this name, a fresh id and every other field at its
// default: converts to Rec.709, switched on, no LUT, no camera words, 10 bits and up.
Profile new_conversion_profile(std::string_view name);

}  // namespace fotarium::core
