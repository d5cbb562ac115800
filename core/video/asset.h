// The sources of an edit: each media file it uses, what the file is, and for a file the
// editor made from another source, how it was made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/persist/json.h"
#include "core/video/json_ref.h"

namespace fotarium::core::video {

struct EditAsset {
  std::string id;
  std::string path;
  std::string name;
  std::int64_t size = 0;
  double modified = 0;  // seconds since 1970-01-01 UTC, 0 when unknown
  double duration = 0;
  double start_time = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  double fps = 0;
  std::string codec;
  std::int64_t video_stream = 0;  // -1 for a file without a picture
  std::string audio;
  std::string extension;
  std::string signature;
  std::int64_t streams = 0;
  std::optional<Json> derived;  // how the file was made, held as read
  JsonObject extra;
  friend bool operator==(const EditAsset&, const EditAsset&) = default;
};

struct DerivedSource {
  std::string kind;  // "freeze", "reverse", "gap", "audio", …
  std::string source_id;
  double from = 0;
  double to = 0;
  std::optional<std::string> filter;
  JsonObject extra;
  friend bool operator==(const DerivedSource&, const DerivedSource&) = default;
};

// None for a value that is not an object with a text "id".
std::optional<EditAsset> asset_from_json(JsonRef value);
// All sixteen keys from "id" to "streams", "derived" when held, and the kept keys.
Json asset_to_json(const EditAsset& asset);
void write_asset(JsonWriter& writer, const EditAsset& asset);

// None unless the value is an object with a text "kind".
std::optional<DerivedSource> derived_from_json(const Json* value);
Json derived_to_json(const DerivedSource& derived);

}  // namespace fotarium::core::video
