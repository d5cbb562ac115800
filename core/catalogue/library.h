// The library's operations on projects, their files, virtual folders, excluded folders
// and marks. The window's thread owns the one `Library` and calls these without locks.
//
// Conventions shared by every operation here:
// - A project is found by its id (byte for byte, the first in list order); an operation
//   whose project is missing fails with "Project not found." and changes nothing.
// - Paths compare through their keys (core/scan/paths.h): exact, trailing "/" ignored.
// - Every change raises `revision`; changes of which projects, files, folders,
//   memberships and exclusions exist (and of modified times) also raise
//   `structure_revision`. Marks, favourites and recipes raise `revision` alone.
// - Operations that change what the user said about files return the previous values of
//   everything they changed, so that the caller can keep an undo step; each has a twin
//   that sets such values back and returns what it replaced.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/persist/json.h"
#include "core/catalogue/model.h"

namespace fotarium::core {

inline constexpr std::string_view project_not_found = "Project not found.";

// Raise the change counters after a successful change.
void note_change(Library& library);
void note_structure_change(Library& library);

// --- Projects ---------------------------------------------------------------

// library.json in the data folder, read with `library_parse`. Never fails.
Library library_load();
// Reads a library.json. A missing or unreadable file gives an empty library; one that
// is not library JSON (text that is not JSON, or JSON that holds no library or not one
// readable project of a non-empty list) is moved aside as
// "library.unreadable-{suffix}.json" (copied there when it cannot be moved) and named in
// the library's load notice. A file that exists
// but could not be read, or could not be set aside, gives an empty library with
// `keep_source_file` set, so that saving never writes over the user's catalogue.
Library library_parse(const std::filesystem::path& path);
// The library that a library.json holds, when it reads whole; none when the file is
// missing, cannot be read or holds no library, and then nothing is touched (the program
// reads the file while its window opens, and leaves those cases to `library_parse`).
std::optional<Library> library_read_whole(const std::filesystem::path& path);
// Adds an existing folder as a new project; returns its id or the sentence for the user.
std::expected<std::string, std::string> add_project(Library& library, std::string_view folder_path,
                                                    std::optional<std::string_view> name = std::nullopt);
const MediaProject* find_project(const Library& library, std::string_view project_id);
MediaProject* find_project(Library& library, std::string_view project_id);
std::expected<MediaProject, std::string> take_project(Library& library, std::string_view project_id);
// Swaps the project with the record's id for the record; returns the previous record.
std::expected<MediaProject, std::string> replace_project(Library& library, MediaProject project);
// Removes every project with the record's id, then appends the record.
void put_project(Library& library, MediaProject project);
const MediaFile* find_project_file(const Library& library, std::string_view project_id,
                                   std::string_view file_id);

// --- Files ------------------------------------------------------------------

// What the file system says of one path, links not followed.
struct FileFacts {
  std::uint64_t size = 0;
  double modified = 0;  // UTC ms, 0 before 1970
  bool is_file = false;
  bool is_folder = false;
  bool is_link = false;
  bool hidden_or_system = false;
};

std::optional<FileFacts> file_facts(const std::filesystem::path& path);

// Records the file at `destination` in every project whose folder holds it, carrying
// marks over from the source (or the record that was at the destination). Returns the
// record of the first such project, nothing when no project holds the destination, or
// "This would exceed the file limit in {}.".
std::expected<std::optional<MediaFile>, std::string> project_add_files(Library& library, std::string_view source,
                                                                       std::string_view destination, bool replace,
                                                                       const FileFacts& facts, bool fresh);
// Project id to the records taken out of that project, in project order.
using TakenFiles = std::map<std::string, std::vector<MediaFile>>;
TakenFiles take_files_by_paths(Library& library, const std::vector<std::string>& paths);
void put_files_back(Library& library, const TakenFiles& kept, const std::vector<std::string>& paths);
bool set_modified_by_path(Library& library, std::string_view path, double modified);

// --- Virtual folders and excluded folders -------------------------------------

// File id to that file's previous folder ids.
using MembershipMap = std::unordered_map<std::string, std::vector<std::string>>;

struct FolderDeletion {
  std::vector<VirtualFolder> folders;  // removed, in the project's folder order
  MembershipMap memberships;
};

std::expected<void, std::string> project_create_folder(Library& library, std::string_view project_id,
                                                       VirtualFolder folder);
std::expected<FolderDeletion, std::string> project_delete_folder(Library& library, std::string_view project_id,
                                                                 std::string_view folder_id);
std::expected<void, std::string> project_put_back_folders(Library& library, std::string_view project_id,
                                                          const std::vector<VirtualFolder>& folders);
std::expected<MembershipMap, std::string> folder_change_members(Library& library, std::string_view project_id,
                                                                const std::vector<std::string>& file_ids,
                                                                std::string_view folder_id, bool add);
std::expected<MembershipMap, std::string> project_restore_memberships(Library& library,
                                                                      std::string_view project_id,
                                                                      const MembershipMap& memberships);
std::expected<void, std::string> project_set_folder_excluded(Library& library, std::string_view project_id,
                                                             std::string_view folder_path, bool exclude);

// --- Marks, favourites and edit recipes -----------------------------------------

// A RAW file's new rating and flag, for its XMP sidecar.
struct SidecarRequest {
  std::string path;
  std::optional<std::uint8_t> rating;
  std::optional<Flag> flag;
  friend bool operator==(const SidecarRequest&, const SidecarRequest&) = default;
};

struct MarkChangeResult {
  std::vector<SidecarRequest> sidecars;                // in the project's file order
  std::unordered_map<std::string, FileMark> previous;  // file id to its previous mark
};

using FlagStates = std::unordered_map<std::string, bool>;
using RecipeChanges = std::unordered_map<std::string, std::optional<Json>>;

// Rating mode: `value` is the new rating (0 clears). Flag mode: 0 pick, 1 reject, 2 none.
std::expected<MarkChangeResult, std::string> project_apply_mark(Library& library, std::string_view project_id,
                                                                const std::vector<std::string>& file_ids,
                                                                bool rating_mode, std::uint8_t value);
std::expected<MarkChangeResult, std::string> project_restore_marks(
    Library& library, std::string_view project_id, const std::unordered_map<std::string, FileMark>& marks);
std::expected<FlagStates, std::string> project_set_marked(Library& library, std::string_view project_id,
                                                         const std::vector<std::string>& file_ids, bool marked);
std::expected<FlagStates, std::string> project_clear_marks(Library& library, std::string_view project_id);
std::expected<FlagStates, std::string> project_restore_marked(Library& library, std::string_view project_id,
                                                             const FlagStates& states);
std::expected<FlagStates, std::string> project_set_favorite(Library& library, std::string_view project_id,
                                                           const std::vector<std::string>& file_ids,
                                                           bool favorite);
std::expected<FlagStates, std::string> project_restore_favorites(Library& library, std::string_view project_id,
                                                                const FlagStates& states);
// Copies of the marked files, in list order, whose ids are not in `ids` (every marked
// file when the set is empty).
std::vector<MediaFile> marked_files_outside(std::span<const MediaFile> files,
                                            const std::unordered_set<std::string>& ids);

std::expected<RecipeChanges, std::string> project_set_edits(Library& library, std::string_view project_id,
                                                           const RecipeChanges& recipes);

}  // namespace fotarium::core
