#include "app/state/view_cache.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/state_text_forms.h"
#include "core/catalogue/library.h"
#include "core/scan/kinds.h"
#include "core/scan/scan.h"
#include "core/text/dates.h"

namespace fotarium::app {

namespace {

// Pictures first, then videos, sound, documents and the rest.
int summary_rank(core::MediaKind kind) {
  switch (kind) {
    case core::MediaKind::Image:
      return 0;
    case core::MediaKind::Video:
      return 1;
    case core::MediaKind::Audio:
      return 2;
    case core::MediaKind::Document:
      return 3;
    case core::MediaKind::Other:
      break;
  }
  return 4;
}

double nearby_radius(const core::Settings& settings) {
  auto found = settings.extra.find(std::string("locationRadius"));
  if (found == settings.extra.end() || !found->second.is_number()) return 250;
  double value = found->second.as_double();
  if (!std::isfinite(value)) return 250;
  return std::clamp(std::round(value), 10.0, 100000.0);
}

core::ViewQuery core_query(const ViewQuery& q) {
  core::ViewQuery c;
  c.filters = q.filters;
  c.search = q.search;
  c.folder = q.folder;
  c.virtual_folder_id = q.virtual_folder;
  c.id_set = q.only_ids;
  c.now = q.now_wall;
  if (q.uploads) c.uploaded_paths = *q.uploads;
  c.radius = q.nearby_radius;
  c.favorites_section = q.favorites_collection;
  c.marked_section = q.marked_collection;
  c.ascending = q.ascending;
  c.stack_raw_pairs = q.stack_raw_pairs;
  c.sort = q.sort;
  c.group = q.group;
  return c;
}

std::pair<std::uint64_t, std::string> file_index_key_now(const AppState& state) {
  return {state.library.structure_revision, state.current_project.value_or(std::string())};
}

}  // namespace

const core::MediaProject* current_project(const AppState& state) {
  return state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
}

FolderRules evaluate_folder_rules(const core::MediaProject& project, const core::TextSet& collapsed) {
  FolderRules rules;
  rules.disk_rows = core::disk_folder_rows(project, collapsed);
  for (const core::VirtualFolder& folder : project.folders) {
    if (folder.type != core::FolderType::Smart) continue;
    core::RuleMatcher matcher = core::compile_folder_rule(folder.rules);
    std::uint64_t count = 0;
    for (const core::MediaFile& file : project.files) count += core::folder_rule_matches(matcher, file) ? 1 : 0;
    rules.smart_counts[folder.id] = count;
  }
  return rules;
}

ViewKey view_key(const AppState& state) {
  ViewKey key;
  key.project = state.current_project;
  // Marks change only what the marked files' collection shows.
  bool marked_collection = state.collection.kind == Collection::Kind::marked;
  key.edit_revision = state.library.revision - (marked_collection ? 0 : state.library.marked_revision);
  key.view_revision = state.view_revision;
  const core::LibrarySettings& library = state.settings.library;
  bool dated = library.sort == core::SortKey::Captured || library.group == core::GroupBy::Day ||
               library.group == core::GroupBy::Month || library.group == core::GroupBy::Location ||
               state.uploads_flag;
  if (!dated && state.current_project) {
    auto filters = library.filters.find(*state.current_project);
    dated = filters != library.filters.end() && !core::date_range_restricts_nothing(filters->second.dates);
  }
  key.metadata = dated ? state.metadata_revision : 0;
  key.stack_raw_pairs = library.stack_raw_pairs;
  key.uploads_generation = state.uploads_generation;
  return key;
}

ViewQuery view_query(const AppState& state) {
  ViewQuery q;
  const core::LibrarySettings& library = state.settings.library;
  if (state.current_project) {
    auto filters = library.filters.find(*state.current_project);
    if (filters != library.filters.end()) q.filters = filters->second;
  }
  q.search = state.search;
  switch (state.collection.kind) {
    case Collection::Kind::disk:
      q.folder = state.collection.text;
      break;
    case Collection::Kind::folder:
      q.virtual_folder = state.collection.text;
      break;
    case Collection::Kind::camera_originals:
      // The camera-facts cache names no file yet, so the collection shows none.
      q.only_ids = core::TextSet{};
      break;
    default:
      break;
  }
  q.favorites_collection = state.collection.kind == Collection::Kind::favorites;
  q.marked_collection = state.collection.kind == Collection::Kind::marked;
  q.sort = library.sort;
  q.ascending = library.ascending;
  q.group = library.group;
  q.stack_raw_pairs = library.stack_raw_pairs;
  q.now_wall = core::now_local_ms();
  q.uploads = state.uploads;
  q.nearby_radius = nearby_radius(state.settings);
  return q;
}

ViewFiles build_view_files(const core::MediaProject& project, const ViewQuery& query) {
  ViewFiles view;
  view.evaluation = core::evaluate_view_files(project, core_query(query));
  view.positions = view.evaluation.order;
  view.shown_index.assign(project.files.size(), ViewFiles::not_shown);
  for (std::size_t i = 0; i < view.positions.size(); ++i) {
    if (view.positions[i] < view.shown_index.size()) view.shown_index[view.positions[i]] = static_cast<std::uint32_t>(i);
  }
  if (query.group != core::GroupBy::None) {
    std::uint64_t start = 0;
    for (const core::ViewGroup& group : view.evaluation.groups) {
      view.groups.push_back({group.key, group.title, group.members.size(), start});
      start += group.members.size();
    }
  }
  for (const auto& [extension, count] : view.evaluation.formats) {
    view.extensions.push_back({extension, core::media_kind_for_extension(extension), count});
  }
  std::ranges::stable_sort(view.extensions, [](const ExtensionCount& a, const ExtensionCount& b) {
    int ra = summary_rank(a.kind), rb = summary_rank(b.kind);
    if (ra != rb) return ra < rb;
    if (a.count != b.count) return a.count > b.count;
    return a.extension < b.extension;
  });
  return view;
}

FileIndex build_file_index(const core::MediaProject& project) {
  FileIndex index;
  index.reserve(project.files.size());
  for (std::size_t i = 0; i < project.files.size(); ++i) index.emplace(project.files[i].id, i);
  return index;
}

std::shared_ptr<const ViewFiles> current_view_files(AppState& state) {
  auto index_key = file_index_key_now(state);
  if (state.file_index_key != index_key) {
    const core::MediaProject* project = current_project(state);
    drop_later(state, std::exchange(state.file_index, project ? build_file_index(*project) : FileIndex{}));
    state.file_index_key = index_key;
  }
  ViewKey key = view_key(state);
  if (state.view_key == key) return state.view_files;
  const core::MediaProject* project = current_project(state);
  auto fresh = project ? std::make_shared<const ViewFiles>(build_view_files(*project, view_query(state)))
                       : std::make_shared<const ViewFiles>();
  drop_later(state, std::exchange(state.view_files, std::move(fresh)));
  state.view_key = key;
  return state.view_files;
}

const core::MediaFile* current_project_file(AppState& state, std::string_view file_id) {
  const core::MediaProject* project = current_project(state);
  if (!project) return nullptr;
  if (state.file_index_key == file_index_key_now(state)) {
    auto found = state.file_index.find(std::string(file_id));
    if (found == state.file_index.end() || found->second >= project->files.size()) return nullptr;
    const core::MediaFile& file = project->files[found->second];
    return file.id == file_id ? &file : nullptr;
  }
  auto found = std::ranges::find(project->files, file_id, &core::MediaFile::id);
  return found == project->files.end() ? nullptr : &*found;
}

std::optional<ViewRequest> view_precompute_request(const AppState& state) {
  if (!state.current_project) return std::nullopt;
  ViewRequest request;
  request.key = view_key(state);
  request.key.metadata = 0;
  request.query = view_query(state);
  ViewQuery stable = request.query;
  stable.now_wall = 0;
  stable.uploads.reset();
  request.query_text = core::text_form(stable);
  auto collapsed = state.settings.library.collapsed_folders.find(*state.current_project);
  if (collapsed != state.settings.library.collapsed_folders.end()) request.collapsed = collapsed->second;
  return request;
}

ScanViewPrecompute scan_view_precompute(const core::MediaProject& walk, const core::MediaProject& snapshot,
                                        const std::optional<ViewRequest>& request) {
  ScanViewPrecompute out;
  out.merged = core::merge_scan_result(walk, snapshot);
  if (core::scan_result_unchanged(out.merged, snapshot)) {
    out.unchanged = true;
    return out;
  }
  out.index = build_file_index(out.merged);
  if (request) {
    core::TextSet collapsed;
    if (request->collapsed) collapsed.insert(request->collapsed->begin(), request->collapsed->end());
    out.rules = evaluate_folder_rules(out.merged, collapsed);
    out.view = std::make_shared<const ViewFiles>(build_view_files(out.merged, request->query));
  }
  return out;
}

}  // namespace fotarium::app
