#include "core/video/edit.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <fmt/format.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

std::string unreadable(std::string_view description) {
  return fmt::format("This edit couldn\u2019t be read ({}).", description);
}

constexpr std::array<std::string_view, 12> edit_keys = {"version",  "name",           "assets",   "clips",
                                                        "proxies",  "items",          "captionOptions", "markers",
                                                        "compounds", "canvas", "speedChangesPitch", "multicams"};

std::optional<Json> object_or_none(const std::optional<JsonRef>& value) {
  if (!value || !value->is_object()) return std::nullopt;
  return value->to_json();
}

// The compound clips that the storyline reaches, by id (stable among equal ids).
std::vector<const CompoundClip*> compounds_in_use(const Edit& edit) {
  std::vector<const CompoundClip*> in_use;
  if (edit.compounds.empty()) return in_use;
  std::unordered_set<std::string> used = used_compound_ids(edit.clips, compound_index(edit.compounds));
  for (const CompoundClip& compound : edit.compounds) {
    if (used.contains(compound.id)) in_use.push_back(&compound);
  }
  std::ranges::stable_sort(in_use, [](const CompoundClip* a, const CompoundClip* b) { return a->id < b->id; });
  return in_use;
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
  // Read straight from the parsed document: no tree of the whole edit is built.
  std::expected<JsonDocument, std::string> document = JsonDocument::parse(std::string(text));
  if (!document) return std::unexpected(unreadable(document.error()));
  return edit_from_json(document->root());
}

std::expected<Edit, std::string> edit_from_json(JsonRef value) {
  std::optional<JsonRecord<12>> record = json_record(value, edit_keys);
  if (!record) return std::unexpected("This isn\u2019t an edit.");
  const auto& known = record->known;
  if (!known[2] || !known[2]->is_array()) return std::unexpected("This edit has no list of sources.");
  if (!known[3] || !known[3]->is_array()) return std::unexpected("This edit has no storyline.");

  Edit edit;
  edit.version = ref_int64(known[0]).value_or(1);
  edit.name = ref_text(known[1]).value_or("Untitled project");
  edit.assets = read_json_list(known[2], [](JsonRef element) { return asset_from_json(element); });
  edit.clips = read_json_list(known[3], [](JsonRef element) { return clip_from_json(element); });
  if (known[4] && known[4]->is_array()) {
    std::vector<std::string> texts;
    known[4]->each_element([&](JsonRef element) {
      if (element.is_string()) texts.emplace_back(element.as_string());
    });
    edit.proxies = std::move(texts);
  }
  edit.items = read_json_list(known[5], [](JsonRef element) { return item_from_json(element); });
  edit.caption_options = object_or_none(known[6]);
  edit.markers = read_json_list(known[7], [](JsonRef element) { return marker_from_json(element); });
  edit.compounds = read_json_list(known[8], [](JsonRef element) { return compound_from_json(element); });
  edit.canvas = object_or_none(known[9]);
  edit.speed_changes_pitch = ref_is_true(known[10]);
  if (known[11] && known[11]->is_array()) {
    known[11]->each_element([&](JsonRef element) {
      if (element.is_object() && ref_text(element.find("id"))) edit.multicams.push_back(element.to_json());
    });
  }
  edit.extra = std::move(record->extra);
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

void write_edit(JsonWriter& writer, const Edit& edit) {
  JsonObjectOut object(writer, edit.extra);
  write_json_list(object["assets"], edit.assets, write_asset);
  if (json_is_meaningful(edit.canvas)) object["canvas"].value(*edit.canvas);
  if (json_is_meaningful(edit.caption_options)) object["captionOptions"].value(*edit.caption_options);
  write_json_list(object["clips"], edit.clips, write_clip);
  if (std::vector<const CompoundClip*> in_use = compounds_in_use(edit); !in_use.empty()) {
    write_json_list(object["compounds"], in_use,
                    [](JsonWriter& out, const CompoundClip* compound) { write_compound(out, *compound); });
  }
  if (!edit.items.empty()) write_json_list(object["items"], edit.items, write_item);
  if (!edit.markers.empty()) write_json_list(object["markers"], edit.markers, write_marker);
  if (!edit.multicams.empty()) {
    JsonWriter& multicams = object["multicams"];
    multicams.begin_array();
    for (const Json& multicam : edit.multicams) multicams.value(multicam);
    multicams.end_array();
  }
  object["name"].string(edit.name);
  if (edit.proxies) {
    JsonWriter& proxies = object["proxies"];
    proxies.begin_array();
    for (const std::string& proxy : *edit.proxies) proxies.string(proxy);
    proxies.end_array();
  }
  if (edit.speed_changes_pitch) object["speedChangesPitch"].boolean(true);
  object["version"].integer(std::max(edit.version, edit_required_version(edit)));
}

Json edit_to_json(const Edit& edit) {
  return json_written_by([&](JsonWriter& writer) { write_edit(writer, edit); });
}

std::string edit_serialize(const Edit& edit) {
  std::string text;
  JsonWriter writer(text);
  write_edit(writer, edit);
  return text;
}

const EditAsset* edit_find_asset(const Edit& edit, std::string_view id) {
  auto asset = std::ranges::find(edit.assets, id, &EditAsset::id);
  return asset == edit.assets.end() ? nullptr : &*asset;
}

}  // namespace fotarium::core::video
