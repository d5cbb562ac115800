// The user's video presets in video-presets.json (see video_presets.h). The file is kept as
// the array it was read as, so that entries and keys another version wrote survive a save.
#include "core/video/video_presets.h"

#include "core/persist/atomic_write.h"
#include "core/persist/file_io.h"
#include "core/text/unicode.h"

namespace fotarium::core::video {

namespace {

constexpr std::size_t kPresetsFileLimit = 16 << 20;
constexpr std::size_t kNameLimit = 60;

// The file's array; none when the file is missing, unreadable or holds no array.
JsonArray read_entries(const std::filesystem::path& path) {
  auto text = read_regular_file(path, kPresetsFileLimit);
  if (!text) return {};
  auto value = parse_json(skip_byte_order_marks(*text));
  if (!value || !value->is_array()) return {};
  return std::move(value->as_array());
}

std::optional<Preset> entry_preset(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const Json* id = entry.find("id");
  const Json* name = entry.find("name");
  const Json* settings = entry.find("settings");
  if (id == nullptr || !id->is_string() || name == nullptr || !name->is_string() || settings == nullptr ||
      !settings->is_object()) {
    return std::nullopt;
  }
  return Preset{id->as_string(), name->as_string(), encode_settings_from_json(*settings)};
}

const std::string* entry_string(const Json& entry, std::string_view key) {
  if (!entry.is_object()) return nullptr;
  const Json* value = entry.find(key);
  return value != nullptr && value->is_string() ? &value->as_string() : nullptr;
}

bool same_name(std::string_view a, std::string_view b) { return to_lower_full(a) == to_lower_full(b); }

std::expected<void, std::string> write_entries(const std::filesystem::path& path, const JsonArray& entries) {
  auto written = write_file_atomically(path, json_to_indented_text(Json(entries)) + "\n");
  if (!written) return std::unexpected("The presets couldn’t be saved (" + written.error().message() + ").");
  return {};
}

// The trimmed name, or why it can't name a preset.
std::expected<std::string, std::string> checked_name(std::string_view typed) {
  std::string name(trim_white_space(typed));
  if (name.empty()) return std::unexpected(std::string("Enter a name for the preset."));
  if (code_point_count(decode_utf8_lossy(name)) > kNameLimit) {
    return std::unexpected(std::string("Use a name of up to 60 characters."));
  }
  for (const Preset& builtin : builtin_video_presets()) {
    if (same_name(builtin.name, name)) {
      return std::unexpected("“" + name + "” is a built-in preset. Choose another name.");
    }
  }
  return name;
}

std::string new_preset_id(const JsonArray& entries) {
  for (;;) {
    std::string id = "user." + random_hex_id();
    bool taken = std::any_of(entries.begin(), entries.end(), [&](const Json& entry) {
      const std::string* existing = entry_string(entry, "id");
      return existing != nullptr && *existing == id;
    });
    if (!taken) return id;
  }
}

}  // namespace

std::vector<Preset> video_presets_all(const std::filesystem::path& path) {
  std::vector<Preset> presets = builtin_video_presets();
  for (const Json& entry : read_entries(path)) {
    if (auto preset = entry_preset(entry)) presets.push_back(std::move(*preset));
  }
  return presets;
}

std::expected<Preset, std::string> video_presets_add(const std::filesystem::path& path, std::string_view name,
                                                     const EncodeSettings& settings) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  JsonArray entries = read_entries(path);
  std::optional<std::string> id;
  for (const Json& entry : entries) {
    auto preset = entry_preset(entry);
    if (preset && same_name(preset->name, *checked)) {
      id = preset->id;
      break;
    }
  }
  Preset preset{id ? *id : new_preset_id(entries), *checked, settings};
  std::erase_if(entries, [&](const Json& entry) {
    const std::string* existing = entry_string(entry, "id");
    return existing != nullptr && *existing == preset.id;
  });
  JsonObject entry;
  entry.emplace("id", preset.id);
  entry.emplace("name", preset.name);
  entry.emplace("settings", encode_settings_json(preset.settings));
  entries.emplace_back(std::move(entry));
  if (auto written = write_entries(path, entries); !written) return std::unexpected(written.error());
  return preset;
}

std::expected<void, std::string> video_presets_update(const std::filesystem::path& path, std::string_view id,
                                                      std::string_view name) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  JsonArray entries = read_entries(path);
  Json* target = nullptr;
  for (Json& entry : entries) {
    auto preset = entry_preset(entry);
    if (!preset) continue;
    if (preset->id == id) {
      if (target == nullptr) target = &entry;
    } else if (same_name(preset->name, *checked)) {
      return std::unexpected("A preset named “" + *checked + "” already exists. Choose another name.");
    }
  }
  if (target == nullptr) return std::unexpected(std::string("That preset no longer exists."));
  target->as_object().insert_or_assign("name", Json(*checked));
  return write_entries(path, entries);
}

std::expected<void, std::string> video_presets_remove(const std::filesystem::path& path, std::string_view id) {
  JsonArray entries = read_entries(path);
  std::erase_if(entries, [&](const Json& entry) {
    const std::string* existing = entry_string(entry, "id");
    return existing != nullptr && *existing == id;
  });
  return write_entries(path, entries);
}

}  // namespace fotarium::core::video
