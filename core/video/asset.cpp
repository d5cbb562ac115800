#include "core/video/asset.h"

#include <array>

#include "core/text/numbers.h"
#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 17> asset_keys = {
    "id",   "path", "name",  "size",        "modified", "duration",  "startTime", "width",  "height",
    "fps",  "codec", "videoStream", "audio", "extension", "signature", "streams",  "derived"};

// Any number, its fraction dropped and saturated at the 64-bit limits.
std::int64_t whole_number(const std::optional<JsonRef>& value) {
  std::optional<double> number = ref_double(value);
  return number ? saturating_i64(*number) : 0;
}

}  // namespace

std::optional<EditAsset> asset_from_json(JsonRef value) {
  std::optional<JsonRecord<17>> record = json_record(value, asset_keys);
  if (!record) return std::nullopt;
  const auto& known = record->known;
  std::optional<std::string> id = ref_text(known[0]);
  if (!id) return std::nullopt;
  auto text = [&](std::size_t index) { return ref_text(known[index]).value_or(""); };
  auto number = [&](std::size_t index) { return ref_double(known[index]).value_or(0); };
  EditAsset asset;
  asset.id = std::move(*id);
  asset.path = text(1);
  asset.name = text(2);
  asset.size = whole_number(known[3]);
  asset.modified = number(4);
  asset.duration = number(5);
  asset.start_time = number(6);
  asset.width = whole_number(known[7]);
  asset.height = whole_number(known[8]);
  asset.fps = number(9);
  asset.codec = text(10);
  asset.video_stream = ref_int64(known[11]).value_or(0);
  asset.audio = text(12);
  asset.extension = text(13);
  asset.signature = text(14);
  asset.streams = whole_number(known[15]);
  asset.derived = ref_kept(known[16]);
  asset.extra = std::move(record->extra);
  return asset;
}

void write_asset(JsonWriter& writer, const EditAsset& asset) {
  JsonObjectOut object(writer, asset.extra);
  object["audio"].string(asset.audio);
  object["codec"].string(asset.codec);
  if (asset.derived) object["derived"].value(*asset.derived);
  write_json_number(object["duration"], asset.duration);
  object["extension"].string(asset.extension);
  write_json_number(object["fps"], asset.fps);
  object["height"].integer(asset.height);
  object["id"].string(asset.id);
  write_json_number(object["modified"], asset.modified);
  object["name"].string(asset.name);
  object["path"].string(asset.path);
  object["signature"].string(asset.signature);
  object["size"].integer(asset.size);
  write_json_number(object["startTime"], asset.start_time);
  object["streams"].integer(asset.streams);
  object["videoStream"].integer(asset.video_stream);
  object["width"].integer(asset.width);
}

Json asset_to_json(const EditAsset& asset) {
  return json_written_by([&](JsonWriter& writer) { write_asset(writer, asset); });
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
