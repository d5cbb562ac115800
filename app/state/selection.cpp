#include "app/state/selection.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/state/app_state.h"
#include "core/scan/paths.h"
#include "core/text/natural_order.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

// Freeing this many ids or records costs a frame a few milliseconds: a drop thread takes
// them instead.
constexpr std::size_t large_drop = 10'000;


// The current view over the current project's records, walked without copying them.
struct ViewWalk {
  const core::MediaProject* project = nullptr;
  std::shared_ptr<const ViewFiles> view;

  explicit ViewWalk(AppState& state) : view(current_view_files(state)) { project = current_project(state); }

  // Display positions whose record exists, the first `limit` of them; the view of a
  // project that changed under it holds none that do not.
  template <class Each>
  void for_each(Each each, std::size_t limit = std::numeric_limits<std::size_t>::max()) const {
    if (project == nullptr) return;
    std::size_t shown = 0;
    for (std::uint64_t position : view->positions) {
      if (shown == limit) return;
      if (position >= project->files.size()) continue;
      each(shown++, position, project->files[position]);
    }
  }
};

// The record positions of the selected files that the view shows, in display order. A
// few files of a large view are found through the id index rather than by walking it.
std::vector<std::uint64_t> selected_positions(const AppState& state, const ViewWalk& walk) {
  std::vector<std::uint64_t> positions;
  if (walk.project == nullptr || state.selection.empty()) return positions;
  const ViewFiles& view = *walk.view;
  // Building the walk brought the index up to date with the project.
  bool indexed = state.file_index_key && state.file_index_key->first == state.library.structure_revision &&
                 state.file_index_key->second == state.current_project.value_or(std::string()) &&
                 view.shown_index.size() == walk.project->files.size();
  if (indexed && state.selection.size() * 16 < view.positions.size()) {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> ranked;
    ranked.reserve(state.selection.size());
    for (const std::string& id : state.selection) {
      auto found = state.file_index.find(id);
      if (found == state.file_index.end() || found->second >= walk.project->files.size()) continue;
      if (walk.project->files[found->second].id != id) continue;
      std::uint32_t shown = view.shown_index[found->second];
      if (shown != ViewFiles::not_shown) ranked.emplace_back(shown, found->second);
    }
    std::ranges::sort(ranked);
    for (const auto& entry : ranked) positions.push_back(entry.second);
    return positions;
  }
  walk.for_each([&](std::size_t, std::uint64_t position, const core::MediaFile& file) {
    if (state.selection.contains(file.id)) positions.push_back(position);
  });
  return positions;
}

// Record positions of the view in display order.
std::vector<std::uint64_t> shown_positions(const ViewWalk& walk) {
  std::vector<std::uint64_t> positions;
  if (walk.project == nullptr) return positions;
  positions.reserve(walk.view->positions.size());
  walk.for_each([&](std::size_t, std::uint64_t position, const core::MediaFile&) { positions.push_back(position); });
  return positions;
}

// Where the id stands in the shown positions; none when the view does not show it.
std::optional<std::size_t> shown_index(const AppState& state, const ViewWalk& walk,
                                       const std::vector<std::uint64_t>& shown, const std::string& id) {
  if (walk.project == nullptr) return std::nullopt;
  auto indexed = state.file_index.find(id);
  if (indexed == state.file_index.end()) return std::nullopt;
  auto found = std::ranges::find(shown, static_cast<std::uint64_t>(indexed->second));
  if (found == shown.end() || walk.project->files[*found].id != id) return std::nullopt;
  return static_cast<std::size_t>(found - shown.begin());
}

void insert_selected(AppState& state, const std::string& id) {
  state.selection_generation = next_selection_generation();
  state.selection.insert(id);
}

void empty_selection(AppState& state) {
  state.selection_generation = next_selection_generation();
  state.selection.clear();
}

void shift_select(AppState& state, const std::string& file_id, bool ctrl) {
  ViewWalk walk(state);
  std::vector<std::uint64_t> shown = shown_positions(walk);
  const std::string& start = state.selection_anchor ? *state.selection_anchor : file_id;
  auto from = shown_index(state, walk, shown, start);
  auto to = shown_index(state, walk, shown, file_id);
  if (from && to) {
    if (!ctrl) empty_selection(state);
    for (std::size_t i = std::min(*from, *to); i <= std::max(*from, *to); ++i)
      insert_selected(state, walk.project->files[shown[i]].id);
  }
  state.focused_file = file_id;
}

}  // namespace

std::uint64_t next_selection_generation() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void click_select(AppState& state, const std::string& file_id, bool ctrl, bool shift) {
  if (shift) {
    shift_select(state, file_id, ctrl);
  } else if (ctrl) {
    std::string id = file_id;  // the caller's text may be the very entry erased
    state.selection_generation = next_selection_generation();
    if (state.selection.erase(id) == 0) insert_selected(state, id);
    state.selection_anchor = id;
    state.focused_file = id;
  } else {
    select_only(state, file_id);
    // A click leaves the view where it is: the file is under the pointer.
    state.scroll_to_focused = false;
  }
}

void move_focus(AppState& state, std::int64_t step, bool shift) {
  ViewWalk walk(state);
  std::vector<std::uint64_t> shown = shown_positions(walk);
  if (shown.empty()) return;
  const auto last = static_cast<std::int64_t>(shown.size()) - 1;
  std::optional<std::size_t> focused;
  if (state.focused_file) focused = shown_index(state, walk, shown, *state.focused_file);
  std::int64_t target = 0;
  if (focused) {
    // Clamped without overflow, whatever the step.
    auto at = static_cast<std::int64_t>(*focused);
    if (step > 0) target = step > last - at ? last : at + step;
    else target = step < -at ? 0 : at + step;
  } else {
    target = step > last ? last : 0;
  }
  std::string id = walk.project->files[shown[static_cast<std::size_t>(target)]].id;
  if (shift) click_select(state, id, false, true);
  else select_only(state, id);
  state.scroll_to_focused = true;
}

void select_only(AppState& state, const std::string& file_id) {
  empty_selection(state);
  insert_selected(state, file_id);
  state.selection_anchor = file_id;
  state.focused_file = file_id;
  state.scroll_to_focused = true;
}

void select_all(AppState& state) {
  ViewWalk walk(state);
  std::unordered_set<std::string> all;
  all.reserve(walk.view->positions.size());
  std::optional<std::string> first;
  walk.for_each([&](std::size_t shown, std::uint64_t, const core::MediaFile& file) {
    if (shown == 0) first = file.id;
    all.insert(file.id);
  });
  std::unordered_set<std::string> old = std::exchange(state.selection, std::move(all));
  if (old.size() > large_drop) drop_later(state, std::move(old));
  state.selection_generation = next_selection_generation();
  if (!state.focused_file) {
    state.focused_file = first;
    state.selection_anchor = first;
  }
}

void clear_selection(AppState& state) {
  empty_selection(state);
  state.focused_file.reset();
  state.selection_anchor.reset();
}

std::size_t select_by_names(AppState& state, const std::vector<std::string>& names, NameCase name_case) {
  ViewWalk walk(state);
  auto same = [&](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (name_case == NameCase::exact) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (core::ascii_lower(a[i]) != core::ascii_lower(b[i])) return false;
    }
    return true;
  };
  // The first shown file of each name; a name found once is looked for no more. A few
  // names are compared with each file; many are looked up in a table.
  std::vector<const std::string*> first_of(names.size(), nullptr);
  std::size_t missing = names.size();
  auto found = [&](std::size_t i, const core::MediaFile& file) {
    if (first_of[i] != nullptr) return;
    first_of[i] = &file.id;
    --missing;
  };
  constexpr std::size_t few = 8;
  if (names.size() <= few) {
    walk.for_each([&](std::size_t, std::uint64_t, const core::MediaFile& file) {
      if (missing == 0) return;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (first_of[i] == nullptr && same(file.name, names[i])) found(i, file);
      }
    });
  } else {
    auto hash = [&](std::string_view name) {
      std::size_t h = 14695981039346656037ull;
      for (char c : name) h = (h ^ static_cast<unsigned char>(name_case == NameCase::exact ? c : core::ascii_lower(c))) * 1099511628211ull;
      return h;
    };
    std::unordered_multimap<std::string_view, std::size_t, decltype(hash), decltype(same)> wanted(names.size(), hash,
                                                                                                   same);
    for (std::size_t i = 0; i < names.size(); ++i) wanted.emplace(names[i], i);
    walk.for_each([&](std::size_t, std::uint64_t, const core::MediaFile& file) {
      if (missing == 0) return;
      auto [from, to] = wanted.equal_range(file.name);
      for (auto it = from; it != to; ++it) found(it->second, file);
    });
  }
  empty_selection(state);
  std::optional<std::string> last;
  for (const std::string* id : first_of) {
    if (id == nullptr) continue;
    insert_selected(state, *id);
    last = *id;
  }
  state.focused_file = last;
  state.selection_anchor = last;
  state.scroll_to_focused = true;
  return state.selection.size();
}

void open_in_viewer(AppState& state, const std::string& file_id) {
  select_only(state, file_id);
  state.viewer_file = file_id;
}

void close_viewer(AppState& state) {
  if (!state.viewer_file) return;
  state.focused_file = std::exchange(state.viewer_file, std::nullopt);
  state.scroll_to_focused = true;
}

void prune_selection(AppState& state, const std::function<bool(const std::string&)>& keep) {
  state.selection_generation = next_selection_generation();
  std::erase_if(state.selection, [&](const std::string& id) { return !keep(id); });
}

std::vector<std::string> view_file_ids(AppState& state, std::size_t limit) {
  ViewWalk walk(state);
  std::vector<std::string> ids;
  ids.reserve(std::min(limit, walk.view->positions.size()));
  walk.for_each([&](std::size_t, std::uint64_t, const core::MediaFile& file) { ids.push_back(file.id); }, limit);
  return ids;
}

std::vector<core::MediaFile> view_file_records(AppState& state) {
  ViewWalk walk(state);
  std::vector<core::MediaFile> records;
  records.reserve(walk.view->positions.size());
  walk.for_each([&](std::size_t, std::uint64_t, const core::MediaFile& file) { records.push_back(file); });
  return records;
}

std::vector<std::string> selected_files(AppState& state) {
  std::vector<std::string> ids;
  if (state.selection.empty()) return ids;
  ViewWalk walk(state);
  for (std::uint64_t position : selected_positions(state, walk)) ids.push_back(walk.project->files[position].id);
  return ids;
}

std::vector<core::MediaFile> selected_files_in_view(AppState& state) {
  std::vector<core::MediaFile> records;
  if (state.selection.empty()) return records;
  ViewWalk walk(state);
  for (std::uint64_t position : selected_positions(state, walk)) records.push_back(walk.project->files[position]);
  return records;
}

SharedFiles selected_files_cached(AppState& state) {
  SelectedFilesKey key{state.library.revision,
                       state.metadata_revision,
                       state.view_revision,
                       state.selection.size(),
                       state.selection_generation,
                       state.current_project,
                       state.settings.library.stack_raw_pairs,
                       state.uploads_generation};
  SelectedFilesCache& cache = state.selected_files_cache;
  if (cache.key == key) return cache.files;
  auto fresh = std::make_shared<const std::vector<core::MediaFile>>(selected_files_in_view(state));
  SharedFiles old = std::exchange(cache.files, std::move(fresh));
  if (old->size() > large_drop) drop_later(state, std::move(old));
  cache.key = std::move(key);
  return cache.files;
}

std::vector<std::string> marked_files(AppState& state) {
  std::vector<std::string> ids;
  const core::MediaProject* project = current_project(state);
  if (project == nullptr) return ids;
  std::vector<std::string> excluded = core::project_excluded_paths(*project);
  std::vector<std::size_t> marked;
  for (std::size_t i = 0; i < project->files.size(); ++i) {
    const core::MediaFile& file = project->files[i];
    if (!file.marked) continue;
    if (std::ranges::any_of(excluded, [&](const std::string& folder) {
          return core::path_is_within(file.relative_path, folder);
        }))
      continue;
    marked.push_back(i);
  }
  if (marked.empty()) return ids;
  constexpr std::size_t unshown = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> rank(project->files.size(), unshown);
  ViewWalk walk(state);
  if (walk.project == project) {
    walk.for_each([&](std::size_t shown, std::uint64_t position, const core::MediaFile&) {
      if (rank[position] == unshown) rank[position] = shown;
    });
  }
  std::ranges::stable_sort(marked, [&](std::size_t a, std::size_t b) {
    if (rank[a] != rank[b]) return rank[a] < rank[b];
    if (rank[a] != unshown) return false;
    return core::natural_compare(project->files[a].relative_path, project->files[b].relative_path) < 0;
  });
  ids.reserve(marked.size());
  for (std::size_t i : marked) ids.push_back(project->files[i].id);
  return ids;
}

ProjectSummary project_summary(AppState& state) {
  std::optional<ProjectSummaryCache>& cache = state.project_summary_cache;
  if (cache && cache->edit_revision == state.library.revision && cache->project == state.current_project)
    return cache->summary;
  ProjectSummary summary;
  if (const core::MediaProject* project = current_project(state)) {
    summary.files = project->files.size();
    for (const core::MediaFile& file : project->files) {
      summary.favorites += file.favorite ? 1 : 0;
      summary.marked += file.marked ? 1 : 0;
    }
  }
  cache = ProjectSummaryCache{state.library.revision, state.current_project, summary};
  return summary;
}

std::optional<std::string> current_folder_path(const AppState& state) {
  const core::MediaProject* project = current_project(state);
  if (project == nullptr) return std::nullopt;
  if (state.collection.kind != Collection::Kind::disk || state.collection.text.empty()) return project->path;
  std::string path(core::without_trailing_separators(project->path));
  return path.append("/").append(state.collection.text);
}

}  // namespace fotarium::app
