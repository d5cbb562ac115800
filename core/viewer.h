// The stand-alone viewer's remembered marks: the ratings and flags given to files of a
// folder that need not be a project, kept per folder under the data folder, with the
// size and time that tell whether a file is still the one that was marked.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/model.h"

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

}  // namespace fotarium::core
