#include "app/viewer/viewer_mode.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "app/state/selection.h"
#include "app/state/view_cache.h"
#include "core/catalogue/library.h"
#include "core/persist/data_folders.h"
#include "core/persist/json.h"
#include "core/text/unicode.h"
#include "core/viewer.h"

namespace fotarium::app {

namespace {

constexpr std::string_view notice_key = "viewer";
constexpr std::string_view no_viewer_folder = "no viewer folder open";

// What was last written to a viewer-marks file, and the write that failed since.
struct MarksRecord {
  std::mutex mutex;
  std::optional<std::pair<std::string, std::uint64_t>> written;  // project id, revision sum
  std::optional<std::pair<std::string, std::uint64_t>> failed;
  int failures = 0;  // in a row
  bool noticed = false;
};

MarksRecord& marks_record() {
  static MarksRecord record;
  return record;
}

// A link that waits for the user's yes.
struct WaitingLink {
  std::mutex mutex;
  std::optional<AppUrl> url;
};

WaitingLink& waiting_link() {
  static WaitingLink waiting;
  return waiting;
}

core::Json text_json(std::string_view text) { return core::Json(core::decode_utf8_lossy(text)); }

core::MediaProject* find_project_mut(AppState& state, std::string_view id) {
  for (core::MediaProject& project : state.library.projects) {
    if (project.id == id) return &project;
  }
  return nullptr;
}

std::uint64_t revision_sum(const core::Library& library) { return library.revision + library.structure_revision; }

double now_ms() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// "3 psd, 1 svg": the left-out formats in the order of their extensions.
std::string left_out_text(const std::map<std::string, std::uint64_t>& formats) {
  std::string text;
  for (const auto& [extension, count] : formats) {
    if (!text.empty()) text += ", ";
    text += fmt::format("{} {}", count, extension);
  }
  return text;
}

// The current project becomes the folder's collection, its named file (if found) current,
// and the view the culling view.
void first_folder_step(AppState& state, const std::vector<std::string>& names) {
  if (const core::MediaProject* project = current_project(state)) {
    std::unordered_map<std::string, std::string> ids = core::files_by_lower_name(project->files);
    for (const std::string& name : names) {
      auto found = ids.find(name);
      if (found == ids.end()) continue;
      select_only(state, found->second);
      break;
    }
  }
  set_view_mode(state, ViewMode::Cull);
}

// A folder outside the library as a new viewer project; none (and a notice) when it cannot
// be listed.
std::optional<core::MediaProject> listed_viewer_project(AppState& state, const std::string& folder) {
  core::MediaProject project = core::viewer_project_new(folder);
  auto listing = core::viewer_list_folder(project);
  if (!listing) {
    notice_post(state.activities,
                notice_error(std::string(notice_key), fmt::format("“{}” isn’t available", folder), listing.error()));
    return std::nullopt;
  }
  project.files = std::move(listing->files);
  core::Marks marks = core::viewer_marks_load(project.path);
  for (core::MediaFile& file : project.files) {
    if (file.kind != core::MediaKind::Image) continue;
    if (auto mark = core::remembered_mark(marks, file)) {
      file.rating = mark->rating;
      file.flag = mark->flag;
    }
  }
  if (!listing->left_out_formats.empty()) {
    project.warnings.push_back(
        fmt::format("Not shown: {} (formats the viewer can’t show).", left_out_text(listing->left_out_formats)));
  }
  if (listing->truncated) {
    project.warnings.push_back(fmt::format("Only the first {} files are shown.", core::max_viewer_files));
  }
  return project;
}

// The refusal that adding the folder from the sidebar would meet, asked of a library of the
// ordinary projects alone (files left out), so the same rules answer.
std::optional<std::string> project_refusal(const AppState& state, const core::MediaProject& viewer) {
  core::Library probe;
  for (const core::MediaProject& project : state.library.projects) {
    if (project.temporary) continue;
    probe.projects.push_back(project_without_files(project));
  }
  auto added = core::add_project(probe, viewer.path, viewer.name);
  if (!added) return added.error();
  return std::nullopt;
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

void save_marks(AppState& state, bool at_exit) {
  const core::MediaProject* project = current_project(state);
  if (!project || !project->temporary) return;
  std::pair<std::string, std::uint64_t> key{project->id, revision_sum(state.library)};
  MarksRecord& record = marks_record();
  std::lock_guard lock(record.mutex);
  if (record.written == key) return;
  // A write that failed is tried again at the next change, not every frame.
  if (record.failed == key && !at_exit) return;

  core::Marks marks = core::marks_from_viewer_files(project->path, project->files);
  core::Marks stored = core::viewer_marks_load(project->path);
  if (stored.files != marks.files) {
    auto saved = core::viewer_marks_save(marks);
    if (!saved) {
      record.failed = key;
      ++record.failures;
      if (record.failures >= viewer_marks_failures_noticed && !record.noticed) {
        record.noticed = true;
        notice_post(state.activities,
                    notice_error(std::string(notice_key),
                                 fmt::format("Flags and stars of “{}” couldn’t be kept", project->name),
                                 saved.error().message()));
      }
      return;
    }
  }
  record.written = std::move(key);
  record.failed.reset();
  record.failures = 0;
  record.noticed = false;
}

std::string view_mode_name(const AppState& state) {
  switch (view_mode(state)) {
    case ViewMode::Grid:
      return "Grid";
    case ViewMode::List:
      return "List";
    case ViewMode::Cull:
      return "Cull";
  }
  return "Grid";
}

AutomationOutcome done(std::expected<void, std::string> result) {
  if (!result) return std::unexpected(result.error());
  return std::nullopt;
}

}  // namespace

void viewer_open(AppState& state, const AppUrl& url) {
  std::vector<std::string> paths = local_viewer_paths(url);
  bool first = true;
  for (const core::ViewerFolderGroup& group : core::group_viewer_paths(paths)) {
    if (auto holder = core::library_project_for_folder(group.folder, state.library.projects)) {
      if (!first) continue;
      select_project(state, holder->project->id);
      set_collection(state, Collection{Collection::Kind::disk, holder->relative_path});
      first_folder_step(state, group.file_names);
      first = false;
      continue;
    }
    std::string id = core::viewer_project_id(group.folder);
    if (core::find_project(state.library, id)) {
      if (!first) continue;
      select_project(state, id);
      set_collection(state, Collection{});
      first_folder_step(state, group.file_names);
      first = false;
      continue;
    }
    std::optional<core::MediaProject> project = listed_viewer_project(state, group.folder);
    if (!project) continue;
    // No project of this id is in the library (it was looked for above).
    state.library.projects.push_back(std::move(*project));
    core::note_structure_change(state.library);
    mark_library_dirty(state);
    if (first) {
      select_project(state, id);
      set_collection(state, Collection{});
      first_folder_step(state, group.file_names);
      first = false;
    }
  }
}

void viewer_save_marks(AppState& state) { save_marks(state, false); }

void viewer_save_marks_at_exit(AppState& state) { save_marks(state, true); }

void viewer_marks_record_reset() {
  MarksRecord& record = marks_record();
  std::lock_guard lock(record.mutex);
  record.written.reset();
  record.failed.reset();
  record.failures = 0;
  record.noticed = false;
}

void viewer_add_project(AppState& state, std::string_view project_id) {
  core::MediaProject* project = find_project_mut(state, project_id);
  if (!project || !project->temporary) return;
  if (auto refusal = project_refusal(state, *project)) {
    notice_post(state.activities, notice_error(std::string(notice_key), "Couldn’t add the folder as a project", *refusal));
    return;
  }
  project->temporary = false;
  project->created_at = now_ms();
  project->last_scanned = 0;
  project->disk_folders = {std::string()};
  std::string path = project->path;
  std::string id = project->id;
  core::note_structure_change(state.library);
  std::error_code ignored;
  std::filesystem::remove(core::viewer_marks_path(path), ignored);
  mark_library_dirty(state);
  notice_post(state.activities, notice_info(std::string(notice_key), "Added as a project", path));
  // The viewer listed the folder's own files only; the scan brings its subfolders.
  request_scan(state, id);
}

std::expected<void, std::string> viewer_close(AppState& state) {
  const core::MediaProject* project = current_project(state);
  if (!project || !project->temporary) return std::unexpected(std::string(no_viewer_folder));
  std::string id = project->id;
  viewer_save_marks_at_exit(state);
  remove_project(state, id);
  return {};
}

std::string print_viewer_line(AppState& state) {
  const core::MediaProject* project = current_project(state);
  std::optional<std::string> library_text = read_text(core::data_dir() / "library.json");
  core::JsonObject report;
  report["collection"] = text_json(collection_key(state.collection));
  report["files"] = project ? core::Json(static_cast<std::uint64_t>(project->files.size())) : core::Json();
  bool in_library = library_text.has_value();
  if (project && library_text) {
    // The path as the library file spells it: a JSON string without its quotes.
    std::string spelled = core::json_to_compact_text(core::Json(project->path));
    in_library = library_text->find(std::string_view(spelled).substr(1, spelled.size() - 2)) != std::string::npos;
  }
  report["inLibraryJson"] = core::Json(in_library);
  report["keptMarks"] =
      core::Json(static_cast<std::uint64_t>(project ? core::viewer_marks_load(project->path).files.size() : 0));
  report["mode"] = core::Json(view_mode_name(state));
  report["project"] = project ? text_json(project->name) : core::Json();
  report["projects"] = core::Json(static_cast<std::uint64_t>(state.library.projects.size()));
  core::JsonArray selected;
  if (project) {
    for (const core::MediaFile& file : project->files) {
      if (state.selection.contains(file.id)) selected.push_back(text_json(file.name));
    }
  }
  report["selected"] = core::Json(std::move(selected));
  report["viewer"] = project ? core::Json(project->temporary) : core::Json();
  if (project) {
    core::JsonArray warnings;
    for (const std::string& warning : project->warnings) warnings.push_back(text_json(warning));
    report["warnings"] = core::Json(std::move(warnings));
  } else {
    report["warnings"] = core::Json();
  }
  return core::json_to_compact_text(core::Json(std::move(report)));
}

bool viewer_link_arrived(AppState& state, std::string_view link, LinkOrigin origin) {
  std::optional<AppUrl> url = parse_app_url(link);
  if (!url) return false;
  if (origin == LinkOrigin::own_arguments) {
    viewer_open(state, *url);
    return true;
  }
  AppUrl local{local_viewer_paths(*url)};
  if (local.paths.empty()) return true;
  std::lock_guard lock(waiting_link().mutex);
  waiting_link().url = std::move(local);
  return true;
}

std::optional<std::vector<std::string>> viewer_link_waiting() {
  std::lock_guard lock(waiting_link().mutex);
  if (!waiting_link().url) return std::nullopt;
  std::vector<std::string> folders;
  for (const core::ViewerFolderGroup& group : core::group_viewer_paths(waiting_link().url->paths)) {
    folders.push_back(group.folder);
  }
  return folders;
}

void viewer_link_answer(AppState& state, bool open) {
  std::optional<AppUrl> url;
  {
    std::lock_guard lock(waiting_link().mutex);
    url = std::exchange(waiting_link().url, std::nullopt);
  }
  if (open && url) viewer_open(state, *url);
}

std::vector<AutomationCommand> viewer_commands() {
  return {
      {"viewer-open", "viewer-open <path> [<path>…] (as from the file manager; paths without spaces)",
       [](AutomationRunner&, AppState& state, std::string_view argument) -> AutomationOutcome {
         std::vector<std::string> words;
         std::istringstream split{std::string(argument)};
         for (std::string word; split >> word;) words.push_back(word);
         std::optional<AppUrl> url = parse_app_url(viewer_url_for_files(words));
         if (!url) return std::unexpected("the link didn't parse");
         viewer_open(state, *url);
         return std::nullopt;
       }},
      {"viewer-add-project", "viewer-add-project",
       [](AutomationRunner&, AppState& state, std::string_view) -> AutomationOutcome {
         const core::MediaProject* project = current_project(state);
         if (!project || !project->temporary) return std::unexpected(std::string(no_viewer_folder));
         viewer_add_project(state, std::string(project->id));
         return std::nullopt;
       }},
      {"viewer-close", "viewer-close",
       [](AutomationRunner&, AppState& state, std::string_view) { return done(viewer_close(state)); }},
      {"print-viewer", "print-viewer",
       [](AutomationRunner&, AppState& state, std::string_view) -> AutomationOutcome {
         automation_print(print_viewer_line(state));
         return std::nullopt;
       }},
  };
}

}  // namespace fotarium::app
