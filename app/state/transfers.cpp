#include "app/state/transfers.h"

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/file_job_results.h"
#include "app/state/view_cache.h"
#include "core/catalogue/library.h"
#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/text/unicode.h"

namespace fotarium::app {

std::vector<std::filesystem::path> chosen_file_paths(AppState& state, std::span<const std::string> ids) {
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::RawPartners no_partners;
  const core::RawPartners& partners = view ? view->evaluation.raw_pairs : no_partners;
  std::vector<std::filesystem::path> paths;
  for (const std::string& id : core::resolve_ids_to_files(ids, partners)) {
    if (const core::MediaFile* file = current_project_file(state, id)) paths.emplace_back(file->path);
  }
  return paths;
}

void copy_or_move_selected(AppState& state, std::span<const std::string> ids, const std::filesystem::path& destination,
                           bool move) {
  start_copy_or_move(state, chosen_file_paths(state, ids), destination, move);
}

void recycle_selected(AppState& state, std::span<const std::string> ids) {
  std::vector<std::filesystem::path> paths = chosen_file_paths(state, ids);
  if (paths.empty()) return;
  fileops_queue_recycle(*state.file_jobs, std::move(paths));
}

std::string disk_folder_label(const AppState& state, std::string_view folder) {
  const core::MediaProject* inner = nullptr;
  std::size_t inner_length = 0;
  for (const core::MediaProject& project : state.library.projects) {
    if (!core::path_is_inside(project.path, folder)) continue;
    // Nested projects: the innermost wins, and of two with the same folder the later one.
    std::size_t length = core::path_key_view(project.path).size();
    if (inner == nullptr || length >= inner_length) {
      inner = &project;
      inner_length = length;
    }
  }
  // Folder names on disk are bytes; the label is shown, so it is made valid text.
  if (inner == nullptr) return core::decode_utf8_lossy(core::folder_name_of_path(folder));
  std::optional<std::string> below = core::relative_path_under(inner->path, folder);
  if (!below || below->empty()) return inner->name;
  std::string parts;
  for (char c : *below) {
    if (c == '/') {
      parts += " › ";
    } else {
      parts += c;
    }
  }
  return fmt::format("{} › {}", inner->name, core::decode_utf8_lossy(parts));
}

}  // namespace fotarium::app
