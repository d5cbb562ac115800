// The video edit document: sources, the storyline, connected items, markers, compound
// clips, the frame, caption options, multicam groups and a few switches, read from and
// written to one JSON file per edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/video/asset.h"
#include "core/video/clip.h"
#include "core/video/compound.h"
#include "core/video/item.h"
#include "core/video/markers.h"

namespace fotarium::core::video {

struct Edit {
  std::int64_t version = 1;  // as read; never lowers the written version
  std::string name = "Untitled project";
  std::vector<EditAsset> assets;
  std::vector<Clip> clips;  // the storyline
  std::optional<std::vector<std::string>> proxies;  // a missing list differs from an empty one
  std::vector<EditItem> items;
  std::optional<Json> caption_options;  // an object, held as read
  std::vector<EditMarker> markers;
  std::vector<CompoundClip> compounds;
  std::optional<Json> canvas;  // an object, held as read
  bool speed_changes_pitch = false;
  std::vector<Json> multicams;  // objects holding a text "id", held as read
  JsonObject extra;
  friend bool operator==(const Edit&, const Edit&) = default;
};

// Documents larger than this are refused before they are parsed.
inline constexpr std::size_t edit_document_size_limit = 64u << 20;

// Parses the text (nesting and size limited) and reads it; a text that is not JSON gives
// "This edit couldn’t be read (…)." with the reader's description of the fault.
std::expected<Edit, std::string> edit_parse(std::string_view text);
// "This isn’t an edit.", "This edit has no list of sources." or "This edit has no
// storyline." when the root is not an object holding the arrays "assets" and "clips";
// everything else is read leniently.
std::expected<Edit, std::string> edit_from_json(JsonRef value);
Json edit_to_json(const Edit& edit);
// The compact text of `edit_to_json`, written straight from the records.
std::string edit_serialize(const Edit& edit);
void write_edit(JsonWriter& writer, const Edit& edit);
// The lowest version that can hold the edit: 3 with a compound clip in the storyline, 2
// with anything newer than plain sources and clips, else 1.
std::int64_t edit_required_version(const Edit& edit);
// The first source whose id equals `id` byte for byte.
const EditAsset* edit_find_asset(const Edit& edit, std::string_view id);

}  // namespace fotarium::core::video
