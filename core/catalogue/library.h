// The library's operations on projects, their files, virtual folders, excluded folders
// and marks (the operations on file records, folders and marks have headers of their
// own, included here). The window's thread owns the one `Library` and calls these
// without locks.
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

#include "core/catalogue/library_folders.h"
#include "core/catalogue/library_marks.h"
#include "core/catalogue/library_records.h"
#include "core/catalogue/model.h"
#include "core/persist/json.h"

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

// Copies of the marked files, in list order, whose ids are not in `ids` (every marked
// file when the set is empty).
std::vector<MediaFile> marked_files_outside(std::span<const MediaFile> files,
                                            const std::unordered_set<std::string>& ids);

}  // namespace fotarium::core
