// What the picture metadata fuzz target (bench/fuzz) and the test that replays its
// findings do with an input: its metadata read as the catalogue reads it, and its bytes
// given as they are to the text readers, checking what must always hold.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "media/media_metadata.h"

namespace fotarium::media {

// The first rule broken, or nothing. The calling thread holds a media runtime guard.
inline std::string exercise_media_metadata(const std::filesystem::path& path, std::string_view bytes) {
  if (auto metadata = read_media_metadata(path)) {
    if (metadata->format.empty()) return "no format";
    if (metadata->orientation < 1 || metadata->orientation > 8) return "an orientation outside 1 … 8";
    if (metadata->rating && (*metadata->rating < -1 || *metadata->rating > 5)) return "a rating outside −1 … 5";
  }
  static constexpr std::array<std::string_view, 5> names = {"xmp:Rating", "xap:Rating", "photomechanic:Tagged",
                                                            "GPano:ProjectionType", "exif:DateTimeOriginal"};
  (void)find_xmp_property(bytes, names);
  if (auto date = normalize_date_text(bytes); date && date->size() != 19) return "a date not of 19 characters";
  (void)offset_from_date_text(bytes);
  return {};
}

}  // namespace fotarium::media
