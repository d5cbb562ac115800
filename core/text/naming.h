// Names of files and folders that many features share: numbering a name that is taken
// ("photo (2).jpg"), finding the first free numbered name in a folder, numbering a
// label, the folder part of a file's path, the label of an after-upload folder, the
// after-upload destination, the direct subfolders of a project folder, and picking
// paths out of a set.
//
// All are pure except `first_free_numbered_name`, which looks at the disk. Paths compare
// exactly, as the file system does, with "/" as the only separator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/aftermove.h"
#include "core/catalogue/model.h"
#include "core/uploads.h"

namespace fotarium::core {

// The n-th candidate for a name: the name itself for 0; otherwise " (n + 1)" goes
// before the last "." ("photo.jpg", 1 gives "photo (2).jpg"; "archive.tar.gz" gives
// "archive.tar (2).gz"), or at the end when the name has no "." but a leading one
// ("notes", 2 gives "notes (3)"; ".hidden", 1 gives ".hidden (2)").
std::string numbered_file_name(std::string_view name, std::uint32_t n);

// The first of candidates 0 to 9,999 of `name` that has no entry in `folder` (a link
// counts as an entry even when what it points at is missing), as a name. A candidate is
// free only when the system says nothing has that name: a look that fails for any other
// reason (no access to the folder, say) does not make it free, so an existing file is
// never offered for overwriting. None when no candidate is known to be free.
//
// The name is free when looked at; a caller that then creates the file should still
// refuse to replace one that appeared in between.
std::optional<std::string> first_free_numbered_name(const std::filesystem::path& folder, std::string_view name);

// The label carrying the number n: unchanged for n of 0 or 1; otherwise " n" is added,
// before a closing ")" that ends the label ("Trip", 2 gives "Trip 2"; "Trip (9:16)", 2
// gives "Trip (9:16 2)"). Callers try n = 1, 2, ... until the output name is free.
std::string numbered_label(std::string_view label, std::uint32_t n);

// The folder part of the file's path: the text before its last "/"; "/" for a file
// directly in the root; empty for a path without "/". A view into `file.path`.
std::string_view file_folder_path(const MediaFile& file);

// The text that names an after-upload folder after "Move to ": a disk folder's path as
// stored; a project folder as the project's name, then " › " and the relative path
// with each "/" shown as " › " ("Trips › 2024 › Rome"); the project's name alone for the
// project folder; "the project" when no project has the target's id any more.
std::string folder_path_label(const MoveAfterTarget& target, std::span<const MediaProject> projects);

// Where the files of an upload move afterwards: the options' target, unless the options
// move only for a new page and this upload goes to an existing one. None without a target.
std::optional<MoveAfterTarget> move_after_destination(const TypeOptions& options, bool creating);

// The relative paths of the direct subfolders of a project folder ("" for the project
// folder itself) among the project's disk folders, in folder order (equal ones in the
// order the project lists them). Folder names that differ only in letter case are two
// folders.
std::vector<std::string> child_folders(const MediaProject& project, std::string_view folder);

// The paths, in order, that are elements of the set. Paths compare exactly: the set is
// matched as it stands and no path is lower-cased, as two names differing in case are
// two files here.
std::vector<std::string> paths_in_lowercase_set(std::span<const std::string> paths,
                                                const std::unordered_set<std::string>& set);

}  // namespace fotarium::core
