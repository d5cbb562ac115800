// Which project the library view shows and which part of it, the view settings that go
// with it, adding and removing projects, and asking for scans. Every change of a stored
// setting marks the settings dirty; every change of what the view lists that no library
// counter covers advances the view revision.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace fotarium::app {

struct AppState;

struct Collection {
  enum class Kind : std::uint8_t { all, favorites, marked, disk, folder, camera_originals };
  Kind kind = Kind::all;
  std::string text;  // the relative folder of disk, the virtual folder id of folder
  friend bool operator==(const Collection&, const Collection&) = default;
};

// "all", "favorites", "marked", "disk:{path}", "folder:{id}", "camera-originals".
std::string collection_key(const Collection& collection);
Collection collection_from_key(std::string_view key);
// "lastCollections": a map of texts, or none when absent or of another form.
std::optional<std::map<std::string, std::string>> last_collections(const core::Settings& settings);

// The library view's mode; culling is kept as "cullMode" beside the grid or list view.
enum class ViewMode : std::uint8_t { Grid, List, Cull };

void select_project(AppState& state, std::string_view project_id);
std::expected<std::string, std::string> add_project_folder(AppState& state, std::string_view path);
void remove_project(AppState& state, std::string_view project_id);
void set_collection(AppState& state, const Collection& collection);
void set_search_text(AppState& state, std::string_view text);
void clear_filters(AppState& state);
void set_view_mode(AppState& state, ViewMode mode);
ViewMode view_mode(const AppState& state);
void set_location_radius(AppState& state, double metres);
void request_scan(AppState& state, std::string_view project_id);
void request_scan_all(AppState& state);

}  // namespace fotarium::app
