#include "app/state/projects.h"

#include <cmath>
#include <filesystem>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/state/view_cache.h"
#include "core/catalogue/library.h"
#include "core/scan/paths.h"
#include "core/scan/scan.h"
#include "core/text/unicode.h"
#include "core/viewer.h"

namespace fotarium::app {

namespace {

constexpr std::string_view last_collections_key = "lastCollections";
constexpr std::string_view cull_mode_key = "cullMode";
constexpr std::string_view location_radius_key = "locationRadius";

void write_last_collections(core::Settings& settings, const std::map<std::string, std::string>& map) {
  core::JsonObject object;
  for (const auto& [id, text] : map) object[id] = core::Json(text);
  settings.extra[std::string(last_collections_key)] = core::Json(std::move(object));
}

// The viewer's folder listed again: records that stay keep their ids and the user's values.
void refresh_viewer_project(AppState& state, const core::MediaProject& project) {
  auto listing = core::viewer_list_folder(project);
  if (!listing) return;
  // Names pair exactly: two files whose names differ only in letter case are two files.
  std::unordered_map<std::string_view, const core::MediaFile*> by_name;
  for (const core::MediaFile& file : project.files) by_name[file.name] = &file;
  core::MediaProject fresh = project_without_files(project);
  fresh.files = std::move(listing->files);
  for (core::MediaFile& file : fresh.files) {
    auto old = by_name.find(file.name);
    if (old != by_name.end()) core::carry_over_file_data(file, *old->second);
  }
  auto replaced = core::replace_project(state.library, std::move(fresh));
  if (replaced) drop_later(state, std::move(*replaced));
  mark_library_dirty(state);
}

}  // namespace

std::string collection_key(const Collection& c) {
  switch (c.kind) {
    case Collection::Kind::all:
      return "all";
    case Collection::Kind::favorites:
      return "favorites";
    case Collection::Kind::marked:
      return "marked";
    case Collection::Kind::disk:
      return "disk:" + c.text;
    case Collection::Kind::folder:
      return "folder:" + c.text;
    case Collection::Kind::camera_originals:
      return "camera-originals";
  }
  return "all";
}

Collection collection_from_key(std::string_view key) {
  if (key == "favorites") return {Collection::Kind::favorites, {}};
  if (key == "marked") return {Collection::Kind::marked, {}};
  if (key == "camera-originals") return {Collection::Kind::camera_originals, {}};
  if (key.starts_with("disk:")) return {Collection::Kind::disk, std::string(key.substr(5))};
  if (key.starts_with("folder:")) return {Collection::Kind::folder, std::string(key.substr(7))};
  return {};
}

std::optional<std::map<std::string, std::string>> last_collections(const core::Settings& settings) {
  auto found = settings.extra.find(std::string(last_collections_key));
  if (found == settings.extra.end() || !found->second.is_object()) return std::nullopt;
  std::map<std::string, std::string> map;
  for (const auto& [id, value] : found->second.as_object()) {
    if (!value.is_string()) return std::nullopt;
    map[id] = value.as_string();
  }
  return map;
}

void select_project(AppState& state, std::string_view project_id) {
  const core::MediaProject* project = core::find_project(state.library, project_id);
  if (!project) return;
  state.current_project = std::string(project_id);
  state.settings.library.last_project = std::string(project_id);
  Collection collection;
  if (auto map = last_collections(state.settings)) {
    if (auto entry = map->find(std::string(project_id)); entry != map->end()) {
      collection = collection_from_key(entry->second);
    }
  }
  if (collection.kind == Collection::Kind::disk && !collection.text.empty() &&
      std::ranges::find(project->disk_folders, collection.text) == project->disk_folders.end()) {
    collection = {};
  }
  state.collection = std::move(collection);
  clear_selection(state);
  state.search.clear();
  ++state.view_revision;
  mark_settings_dirty(state);
}

std::expected<std::string, std::string> add_project_folder(AppState& state, std::string_view path) {
  // White space around a typed path goes; a folder whose name itself begins or ends with
  // a space (as a folder picker returns it) keeps it, or another folder would be added.
  std::string trimmed(path);
  std::error_code missing;
  if (!std::filesystem::exists(std::filesystem::path(trimmed), missing)) trimmed = core::trim_white_space(path);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(trimmed), error);
  // The folder's own bytes: a name that is not UTF-8, made into text with replacement
  // characters, could match the project of another folder.
  std::string resolved = error ? trimmed : canonical.native();
  std::string key = core::normalize_path_key(resolved);
  for (const core::MediaProject& project : state.library.projects) {
    if (core::normalize_path_key(project.path) == key) {
      std::string id = project.id;
      select_project(state, id);
      return id;
    }
  }
  auto added = core::add_project(state.library, trimmed);
  if (!added) return std::unexpected(added.error());
  mark_library_dirty(state);
  select_project(state, *added);
  request_scan(state, *added);
  return *added;
}

void remove_project(AppState& state, std::string_view project_id) {
  auto removed = core::take_project(state.library, project_id);
  if (!removed) return;
  std::string id(project_id);
  if (auto map = last_collections(state.settings); map && map->erase(id)) write_last_collections(state.settings, *map);
  state.settings.library.filters.erase(id);
  state.settings.library.last_folder.erase(id);
  state.settings.library.collapsed_folders.erase(id);
  if (state.settings.library.last_project == id) state.settings.library.last_project.reset();
  if (state.current_project == id) {
    state.current_project.reset();
    if (!state.library.projects.empty()) select_project(state, state.library.projects.front().id);
  }
  drop_later(state, std::move(*removed));
  mark_library_dirty(state);
  mark_settings_dirty(state);
}

void set_collection(AppState& state, const Collection& collection) {
  if (collection == state.collection) return;
  state.collection = collection;
  if (state.current_project) {
    const std::string& id = *state.current_project;
    auto map = last_collections(state.settings).value_or(std::map<std::string, std::string>{});
    std::string key = collection_key(collection);
    map[id] = key;
    write_last_collections(state.settings, map);
    if (key.starts_with("disk:")) {
      state.settings.library.last_folder[id] = key.substr(5);
    } else {
      state.settings.library.last_folder.erase(id);
    }
  }
  ++state.view_revision;
  mark_settings_dirty(state);
}

void set_search_text(AppState& state, std::string_view text) {
  if (text == state.search) return;
  state.search = std::string(text);
  ++state.view_revision;
}

void clear_filters(AppState& state) {
  state.search.clear();
  if (state.current_project) core::set_project_filters(state.settings.library.filters, *state.current_project, {});
  ++state.view_revision;
  mark_settings_dirty(state);
}

void set_view_mode(AppState& state, ViewMode mode) {
  auto& extra = state.settings.extra;
  switch (mode) {
    case ViewMode::Grid:
    case ViewMode::List:
      extra.erase(std::string(cull_mode_key));
      state.settings.library.view = mode == ViewMode::Grid ? core::ViewMode::Grid : core::ViewMode::List;
      break;
    case ViewMode::Cull:
      extra[std::string(cull_mode_key)] = core::Json(true);
      if (!state.focused_file) {
        auto view = current_view_files(state);
        const core::MediaProject* project =
            state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
        if (project && !view->positions.empty() && view->positions.front() < project->files.size()) {
          select_only(state, project->files[view->positions.front()].id);
        }
      }
      break;
  }
  state.scroll_to_focused = true;
  mark_settings_dirty(state);
}

ViewMode view_mode(const AppState& state) {
  auto found = state.settings.extra.find(std::string(cull_mode_key));
  if (found != state.settings.extra.end() && found->second.is_bool() && found->second.as_bool()) {
    return ViewMode::Cull;
  }
  return state.settings.library.view == core::ViewMode::List ? ViewMode::List : ViewMode::Grid;
}

void set_location_radius(AppState& state, double metres) {
  double held = std::isnan(metres) ? 10.0 : std::clamp(std::round(metres), 10.0, 100000.0);
  state.settings.extra[std::string(location_radius_key)] = core::Json(static_cast<std::int64_t>(held));
  mark_settings_dirty(state);
  ++state.view_revision;
}

void request_scan(AppState& state, std::string_view project_id) {
  const core::MediaProject* project = core::find_project(state.library, project_id);
  if (!project) return;
  if (project->temporary) {
    refresh_viewer_project(state, *project);
    return;
  }
  if (!state.scanning.insert(std::string(project_id)).second) return;
  ScanRequest request;
  request.project_id = std::string(project_id);
  request.snapshot.id = request.project_id;
  state.scan_queue.push_back(std::move(request));
  request_repaint(state.repaint);
}

void request_scan_all(AppState& state) {
  std::vector<std::string> ids;
  for (const core::MediaProject& project : state.library.projects) ids.push_back(project.id);
  for (const std::string& id : ids) request_scan(state, id);
}

}  // namespace fotarium::app
