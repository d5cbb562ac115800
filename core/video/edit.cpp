#include "core/video/edit.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

std::string unreadable(std::string_view description) {
  return fmt::format("This edit couldn\u2019t be read ({}).", description);
}

template <typename Record, typename Reader>
std::vector<Record> read_list(const Json* value, Reader reader) {
  std::vector<Record> records;
  if (value == nullptr || !value->is_array()) return records;
  records.reserve(value->as_array().size());
  for (const Json& element : value->as_array()) {
    if (std::optional<Record> record = reader(element)) records.push_back(std::move(*record));
  }
  return records;
}

template <typename Record, typename Writer>
Json write_list(const std::vector<Record>& records, Writer writer) {
  JsonArray array;
  array.reserve(records.size());
  for (const Record& record : records) array.push_back(writer(record));
  return Json(std::move(array));
}

std::optional<Json> object_or_none(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  return *value;
}

bool clip_needs_version_2(const Clip& clip) {
  return clip_writes_params(clip.params) || json_is_meaningful(clip.audio) ||
         json_is_meaningful(clip.transition_in) || json_is_meaningful(clip.grade) ||
         json_is_meaningful(clip.effects) || json_is_meaningful(clip.layer) || json_is_meaningful(clip.angle);
}

}  // namespace

std::expected<Edit, std::string> edit_parse(std::string_view text) {
  if (text.size() > edit_document_size_limit) {
    return std::unexpected(unreadable(fmt::format("larger than {} MB", edit_document_size_limit >> 20)));
  }
  std::expected<Json, std::string> json = parse_json(text);
  if (!json) return std::unexpected(unreadable(json.error()));
  return edit_from_json(*json);
}

std::expected<Edit, std::string> edit_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("This isn\u2019t an edit.");
  const JsonObject& object = value.as_object();
  const Json* assets = json_member(object, "assets");
  if (assets == nullptr || !assets->is_array()) return std::unexpected("This edit has no list of sources.");
  const Json* clips = json_member(object, "clips");
  if (clips == nullptr || !clips->is_array()) return std::unexpected("This edit has no storyline.");

  Edit edit;
  edit.version = json_int64(json_member(object, "version")).value_or(1);
  edit.name = json_text(json_member(object, "name")).value_or("Untitled project");
  edit.assets = read_list<EditAsset>(assets, asset_from_json);
  edit.clips = read_list<Clip>(clips, clip_from_json);
  if (const Json* proxies = json_member(object, "proxies"); proxies != nullptr && proxies->is_array()) {
    std::vector<std::string> texts;
    for (const Json& element : proxies->as_array()) {
      if (element.is_string()) texts.push_back(element.as_string());
    }
    edit.proxies = std::move(texts);
  }
  edit.items = read_list<EditItem>(json_member(object, "items"), item_from_json);
  edit.caption_options = object_or_none(json_member(object, "captionOptions"));
  edit.markers = read_list<EditMarker>(json_member(object, "markers"), marker_from_json);
  edit.compounds = read_list<CompoundClip>(json_member(object, "compounds"), compound_from_json);
  edit.canvas = object_or_none(json_member(object, "canvas"));
  edit.speed_changes_pitch = json_is_true(json_member(object, "speedChangesPitch"));
  if (const Json* multicams = json_member(object, "multicams"); multicams != nullptr && multicams->is_array()) {
    for (const Json& element : multicams->as_array()) {
      if (element.is_object() && json_text(element.find("id"))) edit.multicams.push_back(element);
    }
  }
  edit.extra = json_extra_keys(object, {"version", "name", "assets", "clips", "proxies", "items", "captionOptions",
                                        "markers", "compounds", "canvas", "speedChangesPitch", "multicams"});
  return edit;
}

std::int64_t edit_required_version(const Edit& edit) {
  if (std::ranges::any_of(edit.clips, [](const Clip& clip) { return is_compound_reference(clip.asset_id); })) {
    return 3;
  }
  bool newer = edit.speed_changes_pitch || !edit.multicams.empty() || !edit.items.empty() ||
               json_is_meaningful(edit.caption_options) || !edit.markers.empty() ||
               json_is_meaningful(edit.canvas) || std::ranges::any_of(edit.clips, clip_needs_version_2);
  return newer ? 2 : 1;
}

Json edit_to_json(const Edit& edit) {
  JsonObject object;
  object.emplace("version", std::max(edit.version, edit_required_version(edit)));
  object.emplace("name", edit.name);
  object.emplace("assets", write_list(edit.assets, asset_to_json));
  object.emplace("clips", write_list(edit.clips, clip_to_json));
  if (edit.proxies) {
    JsonArray proxies;
    for (const std::string& proxy : *edit.proxies) proxies.emplace_back(proxy);
    object.emplace("proxies", std::move(proxies));
  }
  if (!edit.items.empty()) object.emplace("items", write_list(edit.items, item_to_json));
  if (json_is_meaningful(edit.caption_options)) object.emplace("captionOptions", *edit.caption_options);
  if (!edit.markers.empty()) object.emplace("markers", write_list(edit.markers, marker_to_json));
  if (!edit.compounds.empty()) {
    std::unordered_set<std::string> used = used_compound_ids(edit.clips, compound_index(edit.compounds));
    std::vector<const CompoundClip*> in_use;
    for (const CompoundClip& compound : edit.compounds) {
      if (used.contains(compound.id)) in_use.push_back(&compound);
    }
    std::ranges::stable_sort(in_use, [](const CompoundClip* a, const CompoundClip* b) { return a->id < b->id; });
    if (!in_use.empty()) {
      JsonArray compounds;
      for (const CompoundClip* compound : in_use) compounds.push_back(compound_to_json(*compound));
      object.emplace("compounds", std::move(compounds));
    }
  }
  if (json_is_meaningful(edit.canvas)) object.emplace("canvas", *edit.canvas);
  if (edit.speed_changes_pitch) object.emplace("speedChangesPitch", true);
  if (!edit.multicams.empty()) object.emplace("multicams", JsonArray(edit.multicams.begin(), edit.multicams.end()));
  json_put_kept(object, edit.extra);
  return Json(std::move(object));
}

std::string edit_serialize(const Edit& edit) { return json_compact_text(edit_to_json(edit)); }

const EditAsset* edit_find_asset(const Edit& edit, std::string_view id) {
  auto asset = std::ranges::find(edit.assets, id, &EditAsset::id);
  return asset == edit.assets.end() ? nullptr : &*asset;
}

}  // namespace fotarium::core::video
