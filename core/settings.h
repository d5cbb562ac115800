// The user's settings kept between runs, and settings.json in the data folder that
// holds them.
//
// Loading never fails and never writes: a missing, unreadable or damaged file gives the
// defaults, and from a file that is only partly wrong every member that still reads
// takes effect while each one that does not keeps its default. Saving always writes the
// complete file (every section, every key, in a fixed order, indented) through the
// atomic writer, so a damaged file is replaced whole by the next save.
//
// Besides the six sections, the top level holds extra entries: small settings that
// other parts of the program keep under keys of their own ("cullMode", ...). They are
// carried unchanged through a load and a save.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/persist/json.h"
#include "core/view/filters.h"

namespace fotarium::core {

enum class ViewMode : std::uint8_t { Grid, List };
enum class SortKey : std::uint8_t { Name, Captured, Modified, Size, Kind, Rating };
enum class GroupBy : std::uint8_t { None, Day, Month, Kind, Folder, Rating, Location };
enum class SendDestination : std::uint8_t { Discord, Email, Whatsapp, Custom };

// The stored names: "grid", "list"; "name", "captured", ...; "none", "day", ...;
// "discord", "email", "whatsapp", "custom".
std::string_view to_string(ViewMode mode);
std::string_view to_string(SortKey key);
std::string_view to_string(GroupBy group);
std::string_view to_string(SendDestination destination);

// The strict choice forms: the exact name as a string, or an object with exactly one
// member so named whose value is null. Any other form or spelling fails.
std::expected<ViewMode, std::string> view_mode_from_json(const Json& value);
std::expected<SortKey, std::string> sort_key_from_json(const Json& value);
std::expected<GroupBy, std::string> group_by_from_json(const Json& value);
std::expected<SendDestination, std::string> send_destination_from_json(const Json& value);

using SettingsTextMap = std::map<std::string, std::string, std::less<>>;
using SettingsTextListMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// Fields of every section are in the order the file writes them.
struct WindowSettings {
  bool sidebar_shown = true;
  bool inspector_shown = true;
  // Saved geometry only: absent means nothing was saved, and whoever opens the window
  // picks the size.
  std::optional<float> width;
  std::optional<float> height;
  std::optional<float> x;
  std::optional<float> y;
  bool maximized = false;
  std::optional<float> sidebar_width;
  std::optional<float> inspector_width;
  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

struct LibrarySettings {
  // The third mode, culling, is the extra entry "cullMode", which wins while it is there.
  ViewMode view = ViewMode::Grid;
  float thumbnail_size = 220;  // points; held within 120 to 400 when loaded
  bool show_names = true;
  bool stack_raw_pairs = true;
  SortKey sort = SortKey::Name;
  bool ascending = true;
  GroupBy group = GroupBy::None;
  ProjectFiltersMap filters;
  std::optional<std::string> last_project;  // id of the project that was current last
  SettingsTextMap last_folder;
  SettingsTextListMap collapsed_folders;  // project id to its collapsed folders
  SettingsTextListMap collapsed_groups;
  friend bool operator==(const LibrarySettings&, const LibrarySettings&) = default;
};

struct CullSettings {
  bool auto_advance = true;
  bool xmp_sidecars = false;
  friend bool operator==(const CullSettings&, const CullSettings&) = default;
};

struct UpdateSettings {
  bool check_automatically = true;
  std::optional<double> last_check;
  std::optional<std::string> skipped_version;
  friend bool operator==(const UpdateSettings&, const UpdateSettings&) = default;
};

struct ReelSettings {
  std::string format = "portrait";
  double length = 0;  // 0, 15, 30 or 60 once loaded
  std::optional<std::string> theme;
  bool captions = true;
  bool badge = false;
  std::optional<std::string> music;
  bool whole_project = false;
  friend bool operator==(const ReelSettings&, const ReelSettings&) = default;
};

struct SendSettings {
  SendDestination destination = SendDestination::Discord;
  SettingsTextMap tiers;         // destination name to the id of the size tier chosen for it
  double custom_mb = 25;  // "customMb", kept as read
  friend bool operator==(const SendSettings&, const SendSettings&) = default;
};

struct Settings {
  WindowSettings window;
  LibrarySettings library;
  CullSettings cull;
  UpdateSettings updates;
  ReelSettings reel;
  SendSettings send;
  JsonObject extra;  // top-level members that name no section, in byte order of keys
  friend bool operator==(const Settings&, const Settings&) = default;
};

Settings default_settings();
// The reel choices of the default settings: portrait, length 0, no theme, captions on,
// badge off, no music, not the whole project.
ReelSettings reel_settings_default();

// Reads the record from a parsed value: the top level must be an object; each section
// may be an object or a positional array; a field of the wrong form, an unknown choice
// name or an over-long section array fails the whole read. Keys a section does not name
// are dropped; top-level keys that name no section become extra entries.
std::expected<Settings, std::string> settings_from_json(const Json& value);

// --- settings.json ---------------------------------------------------------

// settings.json in the data folder, read with `settings_read_file`.
Settings settings_load();
// One settings file; the defaults when it cannot be read. Never writes.
Settings settings_read_file(const std::filesystem::path& path);
// Settings text (byte-order marks allowed) to the record: each member merged on its own,
// then "thumbnailSize" held within 120 to 400 and a reel "length" other than 0, 15, 30
// or 60 made 0. Never fails.
Settings settings_from_text(std::string_view text);

// The complete indented text of the settings, without a final newline.
std::string settings_to_text(const Settings& settings);
// Writes settings.json into the data folder.
std::expected<void, std::error_code> settings_save(const Settings& settings);
// Writes the settings text to `path` atomically.
std::expected<void, std::error_code> settings_to_json(const Settings& settings,
                                                      const std::filesystem::path& path);

// Removes one extra entry (the culling stage's "cullMode" when it leaves).
void settings_remove_extra(Settings& settings, std::string_view key);

// --- The steps of loading, exposed for tests ----------------------------------

using SettingsKeyPath = std::vector<std::string>;

// Lays the members of `value` over `tree` one at a time, in byte order of keys: into
// objects of the tree that have members it descends; every other member (and each
// member of an object that is empty in the tree) is tried with `try_set_settings_value`.
void merge_settings_tree(Json& tree, const Json& value, SettingsKeyPath& path);
// Sets `value` at `path` in a copy of the tree, and keeps the copy only when the
// settings still read from it.
void try_set_settings_value(Json& tree, const SettingsKeyPath& path, const Json& value);
// Whether `settings_from_json` reads the tree.
bool settings_tree_reads(const Json& tree);

// The tree of a record, with the members and forms that the file has (the default tree
// that loading merges into).
Json settings_to_tree(const Settings& settings);
// Add the "reel" and "send" sections to a tree under construction.
void reel_settings_to_json(JsonObject& object, const ReelSettings& reel);
void send_settings_to_json(JsonObject& object, const SendSettings& send);
// The destination's stored name, which is also its key in `SendSettings::tiers`.
std::string_view send_destination_to_json(SendDestination destination);

}  // namespace fotarium::core
