#include "app/state/renames.h"

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "app/state/app_state.h"
#include "core/catalogue/library_records.h"
#include "core/scan/kinds.h"
#include "core/scan/xmp.h"
#include "core/text/unicode.h"
#include "platform/shell/rename.h"

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

using RenameList = std::vector<std::pair<std::string, std::string>>;  // (path, new name)

// What follows the name's stem, its full stop included; empty when the stem is all of it.
std::string_view name_suffix(std::string_view name) { return name.substr(core::file_stem_of(name).size()); }

// The partner's rename and the sidecar's, when the file belongs to a pair and its stem
// changes. `file` is a copy: the records move once the renames begin.
RenameList partner_renames(AppState& state, const core::MediaFile& file, std::string_view new_stem) {
  if (core::file_stem_of(file.name) == new_stem) return {};
  std::optional<std::string> partner_id = pair_partner_id(state, file.id);
  if (!partner_id) return {};
  const core::MediaFile* found = current_project_file(state, *partner_id);
  if (!found) return {};
  const core::MediaFile partner = *found;

  RenameList renames;
  renames.emplace_back(partner.path, std::string(new_stem) + std::string(name_suffix(partner.name)));
  const core::MediaFile* raw = core::is_raw_extension(partner.extension) ? &partner
                               : core::is_raw_extension(file.extension)  ? &file
                                                                         : nullptr;
  if (!raw) return renames;
  std::optional<fs::path> sidecar = core::find_xmp_sidecar(raw->path);
  if (!sidecar) return renames;
  // "IMG_0001.xmp" and "IMG_0001.CR3.xmp" both keep their form under the new stem. The
  // lookup may find a sidecar whose name differs from the RAW file's in letter case;
  // names are exact here, so such a sidecar is not taken to carry the stem and keeps
  // its name.
  const std::string sidecar_name = sidecar->filename().native();
  std::string_view raw_stem = core::file_stem_of(raw->name);
  if (sidecar_name.starts_with(raw_stem)) {
    renames.emplace_back(sidecar->native(), std::string(new_stem) + sidecar_name.substr(raw_stem.size()));
  }
  return renames;
}

}  // namespace

std::optional<std::string> pair_partner_id(AppState& state, std::string_view file_id) {
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::RawPartners& pairs = view->evaluation.raw_pairs;
  if (auto found = pairs.find(std::string(file_id)); found != pairs.end()) return found->second;
  const core::MediaProject* project = current_project(state);
  const core::MediaFile* file = current_project_file(state, file_id);
  if (!project || !file) return std::nullopt;
  const core::MediaFile* partner = core::find_raw_pair_partner(*file, project->files);
  if (!partner) return std::nullopt;
  return partner->id;
}

std::expected<void, std::string> rename_file(AppState& state, std::string_view file_id, std::string_view new_name) {
  const core::MediaFile* found = current_project_file(state, file_id);
  if (!found) return std::unexpected("The file is no longer in the library.");
  const core::MediaFile file = *found;
  const std::string name(core::trim_white_space(new_name));
  const RenameList extra = partner_renames(state, file, core::file_stem_of(name));

  // Every name is checked before any file is touched, so that a clash of the partner's
  // or the sidecar's new name leaves the whole pair as it was.
  if (auto checked = platform::shell::rename_check(file.path, name); !checked) {
    return std::unexpected(checked.error());
  }
  std::set<fs::path> targets{fs::path(file.path).parent_path() / name};
  for (const auto& [path, extra_name] : extra) {
    if (auto checked = platform::shell::rename_check(path, extra_name); !checked) {
      return std::unexpected(checked.error());
    }
    // A new name that gives two files of the group one name ("B.xmp" for the picture
    // whose sidecar becomes "B.xmp") would stop the group halfway.
    if (!targets.insert(fs::path(path).parent_path() / extra_name).second) {
      return std::unexpected(platform::shell::name_taken_sentence(extra_name));
    }
  }

  std::expected<std::string, std::string> renamed = rename_on_disk(state, file.path, name);
  if (!renamed) return std::unexpected(renamed.error());
  Renames done;
  if (*renamed != file.path) done.items.emplace_back(file.path, *renamed);
  for (const auto& [path, extra_name] : extra) {
    std::expected<std::string, std::string> moved = rename_on_disk(state, path, extra_name);
    if (!moved) {
      notice_post(state.activities, notice_error("rename", "The pair wasn’t renamed together", moved.error()));
      continue;
    }
    if (*moved != path) done.items.emplace_back(path, *moved);
  }
  if (!done.items.empty()) push_undo(state, rename_label, std::move(done));
  return {};
}

std::expected<std::string, std::string> rename_on_disk(AppState& state, const std::string& path,
                                                       std::string_view new_name) {
  std::expected<fs::path, std::string> renamed = platform::shell::rename_path(path, new_name);
  if (!renamed) return std::unexpected(renamed.error());
  std::string new_path = renamed->native();
  if (new_path == path) return new_path;

  if (state.upload_history_move_path) state.upload_history_move_path(path, new_path);
  thumbnails_forget_path(state.thumbnails, path);
  metadata_cache_forget(state.metadata, path);
  if (std::optional<core::FileFacts> facts = core::file_facts(new_path)) {
    (void)core::project_add_files(state.library, path, new_path, true, *facts, false);
    // The record was carried to the new path; none may stay at the old one. A name that
    // the catalogue can't keep (not UTF-8) takes the file out of it, as a scan would.
    (void)core::take_files_by_paths(state.library, {path});
  }
  mark_library_dirty(state);
  return new_path;
}

std::optional<UndoEntry> apply_renames(AppState& state, std::string label, const Renames& renames) {
  Renames reverse;
  for (const auto& [before, after] : renames.items) {
    std::string old_name = fs::path(before).filename().native();
    std::expected<std::string, std::string> renamed = rename_on_disk(state, after, old_name);
    if (!renamed) {
      notice_post(state.activities, notice_error("undo", "Couldn’t undo the rename", renamed.error()));
      continue;
    }
    reverse.items.emplace_back(after, *renamed);
  }
  if (reverse.items.empty()) return std::nullopt;
  return UndoEntry{std::move(label), std::move(reverse)};
}

}  // namespace fotarium::app
