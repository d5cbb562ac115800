// What the stand-alone viewer needs of the library: the folders that the paths handed
// to it stand for, the library project that already holds a folder, the temporary
// project and file listing of a folder outside the library, and the remembered marks:
// the ratings and flags given to files of such a folder, kept per folder under the data
// folder (never in the folder itself), with the size and time that tell whether a file
// is still the one that was marked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"
#include "core/persist/json.h"

namespace fotarium::core {

// One file's remembered marks and the facts of the file when it was marked.
struct Entry {
  std::optional<Flag> flag;
  std::optional<std::uint8_t> rating;   // 1 to 5
  std::optional<std::uint64_t> size;    // bytes
  std::optional<double> modified;       // seconds since 1970-01-01 UTC
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The remembered marks of one folder, by file name (byte order).
struct Marks {
  std::string folder;
  std::map<std::string, Entry> files;
  friend bool operator==(const Marks&, const Marks&) = default;
};

// The viewer's comparison key of a path: trailing "/" removed (the root keeps its
// own). Letter case is kept: paths are exact.
std::string normalize_viewer_path(std::string_view path);
// Whether the key (made by normalize_viewer_path) is the folder's key or lies below it.
bool viewer_path_within(std::string_view key, std::string_view folder);

// The file-name map of a marks record. Flags and ratings of an unexpected form read as
// absent; a malformed size or time, a field given twice in one entry or an entry that
// is neither an object nor an array of at most four values fails the whole map.
std::expected<std::map<std::string, Entry>, std::string> viewer_entries_from_json(JsonView value);

// The record of a folder's marks: an entry for each file with a flag or a rating, with
// its size and its modified time in whole seconds.
Marks marks_from_viewer_files(std::string_view folder, const std::vector<MediaFile>& files);
// The remembered rating and flag of the file, while its size is the same and its time
// lies within 2 seconds of the remembered one.
std::optional<FileMark> remembered_mark(const Marks& marks, const MediaFile& file);

// The folder's marks file: the data folder's "viewer-marks", named by the SHA-256 of
// the folder's key and ".json".
std::filesystem::path viewer_marks_path(std::string_view folder);
// A marks file's text read as a record; a key given twice, a malformed member or text
// after the value fails.
std::expected<Marks, std::string> viewer_marks_from_json(std::string text);
// The marks remembered for the folder; when there are none or the file cannot be read
// as marks, empty marks of the given folder. Never fails.
Marks viewer_marks_load(std::string_view folder);
// The marks file's text: indented by two spaces per level, members in the order of the
// record, absent fields left out, no newline at the end.
std::string viewer_marks_to_json(const Marks& marks);
// Stores the marks in their folder's file through the atomic writer. Marks without
// files remove the file instead, and that never fails.
std::expected<void, std::error_code> viewer_marks_save(const Marks& marks);
// The bytes that the files of the marks folder take; 0 when it cannot be listed.
std::uint64_t viewer_marks_size();
// Forgets the marks of every folder; what cannot be deleted is left.
void viewer_marks_clear();

// --- Folders outside the library ---------------------------------------------------

// "viewer-" and the first 16 hexadecimal digits of the folder's marks-file name, so the
// project and the marks of a folder go together.
std::string viewer_project_id(std::string_view folder);
// The temporary project of a folder opened in the viewer: its path without trailing
// "/" (the root stays "/"), named by its last component, never scanned, no files.
MediaProject viewer_project_new(std::string_view folder);

// The pictures and videos of a viewer project's folder.
struct ViewerListing {
  std::vector<MediaFile> files;  // in natural order of names, at most max_viewer_files
  // Pictures of formats the viewer does not show, by extension without its dot.
  std::map<std::string, std::uint64_t> left_out_formats;
  bool truncated = false;  // more files qualified than are listed
  friend bool operator==(const ViewerListing&, const ViewerListing&) = default;
};

inline constexpr std::size_t max_viewer_files = 20'000;

// Lists the project's folder (not the folders below it) from the directory listing
// alone, opening no file. Only a folder that cannot be listed fails, with the system's
// description of the error.
std::expected<ViewerListing, std::string> viewer_list_folder(const MediaProject& project);

// One folder to open in the viewer and the names of the files to select in it.
struct ViewerFolderGroup {
  std::string folder;
  std::vector<std::string> file_names;
  friend bool operator==(const ViewerFolderGroup&, const ViewerFolderGroup&) = default;
};

// The folders that the paths handed to the viewer stand for: an existing folder for
// itself, anything else for its parent with its last component to select. Paths of one
// folder key share the group of its first appearance.
std::vector<ViewerFolderGroup> group_viewer_paths(const std::vector<std::string>& paths);

// A library project that holds a folder, and the folder's path relative to it.
struct ProjectFolder {
  const MediaProject* project = nullptr;  // one of the projects searched
  std::string relative_path;              // "/"-separated, empty for the project folder
};

// The innermost library project (the longest path; of equally long ones the later)
// that holds the folder. Viewer projects are passed over.
std::optional<ProjectFolder> library_project_for_folder(std::string_view folder,
                                                        std::span<const MediaProject> projects);

// File ids by file name, for finding a file of an open folder by its name. Names are
// exact, as the file system has them; of two files with one name the later wins.
std::unordered_map<std::string, std::string> files_by_lower_name(const std::vector<MediaFile>& files);

}  // namespace fotarium::core
