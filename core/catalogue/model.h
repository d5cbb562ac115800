// The catalogue's records: the files of a project, its virtual folders and rules, the
// projects and the library that holds them, as library.json stores them (their JSON forms:
// media_file.h, virtual_folder.h, library_json.h).
//
// Relative paths inside a project (`relative_path`, `disk_folders`) separate their
// components with "/", never begin or end with "/", and the project folder itself is
// the empty text. Paths compare exactly, as the file system does.
//
// Times are 64-bit floats of milliseconds since 1970-01-01: `modified`, `created_at`
// and `last_scanned` are UTC instants; `captured` is a local wall-clock reading.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

// What sort of media a file holds; stored in one byte in this order.
enum class MediaKind : std::uint8_t { Video, Image, Audio, Document, Other };
// The cull flag of a file; an unflagged file holds no Flag at all.
enum class Flag : std::uint8_t { Pick, Reject };

// "video", "image", "audio", "document", "other".
std::string_view to_string(MediaKind kind);
// "pick", "reject".
std::string_view to_string(Flag flag);
// The strict choice forms: the exact lower-case name as a string, or an object with
// exactly one member named so whose value is null. Anything else is refused.
std::optional<MediaKind> media_kind_from_json(JsonView value);
std::optional<Flag> flag_from_json(JsonView value);
std::optional<MediaKind> media_kind_from_json(const Json& value);
std::optional<Flag> flag_from_json(const Json& value);

struct GpsPosition {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const GpsPosition&, const GpsPosition&) = default;
};

// One catalogued file of a project. Fields in the order of library.json's keys.
struct MediaFile {
  std::string id;
  std::string path;           // the project's path, "/", then relative_path
  std::string relative_path;  // "relativePath"
  std::string name;
  std::string extension;      // "." and the lower-cased text after the last "."; or empty
  MediaKind kind = MediaKind::Other;
  std::uint64_t size = 0;
  double modified = 0;        // UTC ms
  bool favorite = false;
  std::optional<Flag> flag;
  std::optional<std::uint8_t> rating;  // 1 to 5
  bool marked = false;
  std::optional<double> captured;      // local wall-clock ms
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> duration;      // seconds
  std::optional<GpsPosition> gps;
  std::optional<bool> panorama;
  std::optional<Json> image_edit;      // "imageEdit": the photo edit recipe, kept whole
  std::vector<std::string> folder_ids; // "folderIds"

  friend bool operator==(const MediaFile&, const MediaFile&) = default;
};

// A file's rating and flag, as marks operations hand them back and XMP holds them.
struct FileMark {
  std::optional<std::uint8_t> rating;
  std::optional<Flag> flag;
  friend bool operator==(const FileMark&, const FileMark&) = default;
};

enum class FolderType : std::uint8_t { Manual, Smart };
std::string_view to_string(FolderType type);

// The rule of a smart folder; an absent criterion does not restrict.
struct FolderRule {
  std::optional<MediaKind> kind;
  std::optional<std::vector<std::string>> extensions;
  std::optional<Json> status;          // carried unchanged, never matched
  std::optional<std::string> date_from;  // "dateFrom", "%Y-%m-%d", unchecked
  std::optional<std::string> date_to;    // "dateTo"
  friend bool operator==(const FolderRule&, const FolderRule&) = default;
};

// A folder of the application's own inside one project.
struct VirtualFolder {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;  // "parentId"
  FolderType type = FolderType::Manual;
  FolderRule rules;
  bool excluded = false;
  friend bool operator==(const VirtualFolder&, const VirtualFolder&) = default;
};

// A project folder and its catalogue.
struct MediaProject {
  std::string id;
  std::string name;
  std::string path;
  double created_at = 0;     // "createdAt", UTC ms
  double last_scanned = 0;   // "lastScanned", UTC ms, 0 when never scanned
  std::vector<MediaFile> files;
  std::vector<std::string> disk_folders{std::string()};  // "diskFolders"
  std::vector<std::string> excluded_paths;               // "excludedPaths", absolute
  std::vector<std::string> warnings;
  std::vector<VirtualFolder> folders;
  // Only in memory: the viewer's project for a folder opened in it; never saved.
  bool temporary = false;

  friend bool operator==(const MediaProject&, const MediaProject&) = default;
};

// The whole catalogue.
struct Library {
  std::uint32_t version = 1;
  std::vector<MediaProject> projects;

  // Only in memory.
  std::filesystem::path source_path;       // the library.json it was loaded from
  std::optional<std::string> load_notice;  // set when library.json was not library JSON
  std::uint64_t revision = 0;              // raised by every change
  std::uint64_t structure_revision = 0;    // raised by changes of files, folders, projects
  std::uint64_t metadata_revision = 0;     // raised when facts read from the files change records
  // Raised, with `revision`, when files are marked or unmarked: what only the marked files'
  // collection shows, so that other views outlast a mark.
  std::uint64_t marked_revision = 0;
  // The library.json at `source_path` exists but could not be read, or was not library
  // JSON and could not be set aside: it may hold the user's catalogue, so saving must
  // not write over it.
  bool keep_source_file = false;
};

}  // namespace fotarium::core
