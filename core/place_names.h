// The records of place names: the key that coordinates share, place-names.json in the
// cache folder that keeps the names between runs, and the name chosen from an answer of
// the reverse-geocoding service.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fotarium::core {

// Place key to name; an empty name means that the service knows none for that place.
using PlaceNameCache = std::unordered_map<std::string, std::string>;

// The latitude and the longitude, each with exactly three digits after the point
// (correctly rounded, "-" for negative values), joined by a comma: 48.858370, 2.294481
// gives "48.858,2.294". Every coordinate within about 100 m shares the key, its cache
// entry and its one request.
std::string place_key(double latitude, double longitude);

// place-names.json exactly as written: "{", then each entry on a line of its own after
// two spaces ("key": "name"), entries separated by commas, then a line break and "}".
// An empty cache is "{}". Entries follow the cache's own order.
std::string place_names_file_text(const PlaceNameCache& cache);

// The cache held by a file's text: a JSON object whose values are all strings; none for
// anything else.
std::optional<PlaceNameCache> parse_place_names_file(std::string_view text);

// The name in a reverse-geocoding answer: in the object's "address" object, the first of
// "village", "town", "city", "hamlet", "suburb", "municipality", "county" that holds a
// string decides (an empty string means no name; other values are passed over). An
// empty name when there is none; nothing when the text is not JSON at all.
std::optional<std::string> place_name_from_answer(std::string_view body);

}  // namespace fotarium::core
