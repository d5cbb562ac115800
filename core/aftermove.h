// Where uploaded files go afterwards: the projects and folders offered for moving them
// once the online service has them, the folder chosen ("Other Folder…" in the upload
// form), the label that names such a folder, and the sentence that reports the move.
//
// A folder inside one of the library's projects is remembered as that project's id and
// the folder's path relative to the project folder, and is found under the project's
// path as the library holds it at the time of the move; any other folder is remembered
// by its full path.
//
// Paths compare exactly, as the file system does, with "/" as the only separator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/catalogue/folder_tree.h"
#include "core/catalogue/model.h"

namespace fotarium::core {

// A folder on disk outside every project, by its full path.
struct MoveAfterDisk {
  std::string path;
  friend bool operator==(const MoveAfterDisk&, const MoveAfterDisk&) = default;
};

// A folder of a project: the project's id and the folder's path relative to the project
// folder, "/"-separated, without a leading or trailing "/"; empty for the project folder.
struct MoveAfterFolder {
  std::string project_id;
  std::string path;
  friend bool operator==(const MoveAfterFolder&, const MoveAfterFolder&) = default;
};

using MoveAfterTarget = std::variant<MoveAfterDisk, MoveAfterFolder>;

// Whether `path` is `folder` or lies inside it. Trailing "/" of the folder are ignored;
// the path must be exactly the folder or continue it with "/". Letter case matters.
bool aftermove_path_within(std::string_view path, std::string_view folder);

// The target for a chosen folder: the folder of the innermost non-temporary project
// that holds it (the longest project path; of equally long ones the later in the list),
// else the folder itself on disk. Trailing "/" of the chosen folder are dropped, though
// the root "/" stays itself.
MoveAfterTarget aftermove_destination_for_folder(std::string_view folder,
                                                 std::span<const MediaProject> projects);

// The folder path a target names now: a disk target's path as stored; a project folder
// under the project's current path (the project folder itself exactly as stored).
// Nothing when no project has the target's id, temporary ones included in the search.
std::optional<std::string> resolve_aftermove_destination(const MoveAfterTarget& target,
                                                         std::span<const MediaProject> projects);

// --- Destinations offered -------------------------------------------------------

// One project offered as a destination of the move, with the rows of its folders.
struct MoveDestination {
  std::string project_id;
  std::string label;
  std::vector<FolderChoice> folders;
  bool current = false;  // the project the files come from
  friend bool operator==(const MoveDestination&, const MoveDestination&) = default;
};

// A project offered, before its folders are listed.
struct MoveDestinationProject {
  const MediaProject* project = nullptr;  // one of the projects given
  std::string label;
  bool current = false;
};

// The library's projects that can take the files, in library order with the current
// one first, viewer projects left out. A project's label is its name, or, when another
// offered project bears exactly the same name, its name, " — " and its path.
std::vector<MoveDestinationProject> move_destination_projects(std::span<const MediaProject> projects,
                                                              std::optional<std::string_view> current_id);

// The destinations offered, each with its project's folder choices (`folder_choices`,
// listing the folders below excluded ones with `list_subfolders`).
std::vector<MoveDestination> move_destination_choices(std::span<const MediaProject> projects,
                                                      std::optional<std::string_view> current_id,
                                                      const FolderLister& list_subfolders);

// The report of a finished move: how many files went to the destination, and how many
// stayed because they did not upload.
std::string after_move_summary(std::uint64_t moved, std::uint64_t not_uploaded, std::string_view destination);

// The text that names an after-upload folder after "Move to ": a disk folder's path as
// stored; a project folder as the project's name, then " › " and the relative path
// with each "/" shown as " › " ("Trips › 2024 › Rome"); the project's name alone for the
// project folder; "the project" when no project has the target's id any more.
std::string folder_path_label(const MoveAfterTarget& target, std::span<const MediaProject> projects);

}  // namespace fotarium::core
