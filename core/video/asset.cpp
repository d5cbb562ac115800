#include "core/video/asset.h"

#include "core/text.h"
#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

// Any number, its fraction dropped and saturated at the 64-bit limits.
std::int64_t whole_number(const JsonObject& object, std::string_view key) {
  const Json* value = json_member(object, key);
  if (value == nullptr || !value->is_number()) return 0;
  return saturating_i64(value->as_double());
}

}  // namespace

std::optional<EditAsset> asset_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  std::optional<std::string> id = json_text(json_member(object, "id"));
  if (!id) return std::nullopt;
  EditAsset asset;
  asset.id = std::move(*id);
  auto text = [&](std::string_view key) { return json_text(json_member(object, key)).value_or(""); };
  auto number = [&](std::string_view key) { return json_double(json_member(object, key)).value_or(0); };
  asset.path = text("path");
  asset.name = text("name");
  asset.codec = text("codec");
  asset.audio = text("audio");
  asset.extension = text("extension");
  asset.signature = text("signature");
  asset.size = whole_number(object, "size");
  asset.width = whole_number(object, "width");
  asset.height = whole_number(object, "height");
  asset.streams = whole_number(object, "streams");
  asset.modified = number("modified");
  asset.duration = number("duration");
  asset.start_time = number("startTime");
  asset.fps = number("fps");
  asset.video_stream = json_int64(json_member(object, "videoStream")).value_or(0);
  asset.derived = json_get_value(object, "derived");
  asset.extra = json_extra_keys(object, {"id", "path", "name", "size", "modified", "duration", "startTime", "width",
                                         "height", "fps", "codec", "videoStream", "audio", "extension", "signature",
                                         "streams", "derived"});
  return asset;
}

Json asset_to_json(const EditAsset& asset) {
  JsonObject object;
  object.emplace("id", asset.id);
  object.emplace("path", asset.path);
  object.emplace("name", asset.name);
  object.emplace("size", asset.size);
  object.emplace("modified", json_number(asset.modified));
  object.emplace("duration", json_number(asset.duration));
  object.emplace("startTime", json_number(asset.start_time));
  object.emplace("width", asset.width);
  object.emplace("height", asset.height);
  object.emplace("fps", json_number(asset.fps));
  object.emplace("codec", asset.codec);
  object.emplace("videoStream", asset.video_stream);
  object.emplace("audio", asset.audio);
  object.emplace("extension", asset.extension);
  object.emplace("signature", asset.signature);
  object.emplace("streams", asset.streams);
  if (asset.derived) object.emplace("derived", *asset.derived);
  json_put_kept(object, asset.extra);
  return Json(std::move(object));
}

std::optional<DerivedSource> derived_from_json(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  const JsonObject& object = value->as_object();
  std::optional<std::string> kind = json_text(json_member(object, "kind"));
  if (!kind) return std::nullopt;
  DerivedSource derived;
  derived.kind = std::move(*kind);
  derived.source_id = json_text(json_member(object, "sourceId")).value_or("");
  derived.from = json_double(json_member(object, "from")).value_or(0);
  derived.to = json_double(json_member(object, "to")).value_or(0);
  derived.filter = json_text(json_member(object, "filter"));
  derived.extra = json_extra_keys(object, {"kind", "sourceId", "from", "to", "filter"});
  return derived;
}

Json derived_to_json(const DerivedSource& derived) {
  JsonObject object = derived.extra;
  object.insert_or_assign("kind", derived.kind);
  object.insert_or_assign("sourceId", derived.source_id);
  object.insert_or_assign("from", json_number(derived.from));
  object.insert_or_assign("to", json_number(derived.to));
  if (derived.filter) object.insert_or_assign("filter", *derived.filter);
  return Json(std::move(object));
}

}  // namespace fotarium::core::video
