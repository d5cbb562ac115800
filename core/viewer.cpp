#include "core/viewer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "core/persist/data_folders.h"
#include "core/persist/digest.h"
#include "core/scan/folder_listing.h"
#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/scan/scan.h"
#include "core/text/natural_order.h"

namespace fotarium::core {

namespace {

using EntryResult = std::expected<Entry, std::string>;

std::string_view type_name(JsonView value) {
  switch (value.type()) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return "boolean";
    case JsonType::UInt:
    case JsonType::Int: return "integer";
    case JsonType::Float: return "floating point number";
    case JsonType::String: return "string";
    case JsonType::Array: return "sequence";
    case JsonType::Object: return "map";
  }
  return "value";
}

std::unexpected<std::string> invalid_type(JsonView value, std::string_view expected) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", type_name(value), expected));
}

// The user's marks are taken when they are well formed and passed over otherwise.
std::optional<Flag> lenient_flag(JsonView value) { return flag_from_json(value); }

std::optional<std::uint8_t> lenient_rating(JsonView value) {
  if (!value.is_uint() || value.as_uint() < 1 || value.as_uint() > 5) return std::nullopt;
  return static_cast<std::uint8_t>(value.as_uint());
}

// The file's identity is taken strictly: a malformed value makes the record unreadable.
std::expected<std::optional<std::uint64_t>, std::string> strict_size(JsonView value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_uint()) return invalid_type(value, "u64");
  return value.as_uint();
}

std::expected<std::optional<double>, std::string> strict_modified(JsonView value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.as_double();
}

// Reads one field of an entry by its position (0 flag, 1 rating, 2 size, 3 modified).
std::expected<void, std::string> read_field(Entry& entry, std::size_t field, JsonView value) {
  switch (field) {
    case 0:
      entry.flag = lenient_flag(value);
      return {};
    case 1:
      entry.rating = lenient_rating(value);
      return {};
    case 2: {
      auto size = strict_size(value);
      if (!size) return std::unexpected(size.error());
      entry.size = *size;
      return {};
    }
    default: {
      auto modified = strict_modified(value);
      if (!modified) return std::unexpected(modified.error());
      entry.modified = *modified;
      return {};
    }
  }
}

constexpr std::string_view entry_fields[] = {"flag", "rating", "size", "modified"};

EntryResult entry_from_object(JsonView value) {
  Entry entry;
  bool seen[std::size(entry_fields)] = {};
  for (auto [name, member] : value.members()) {
    std::size_t field = 0;
    while (field < std::size(entry_fields) && entry_fields[field] != name) ++field;
    if (field == std::size(entry_fields)) continue;
    if (seen[field]) return std::unexpected(fmt::format("duplicate field `{}`", name));
    seen[field] = true;
    if (auto read = read_field(entry, field, member); !read) return std::unexpected(read.error());
  }
  return entry;
}

EntryResult entry_from_array(JsonView value) {
  if (value.size() > std::size(entry_fields)) {
    return std::unexpected(fmt::format("invalid length {}, expected fewer elements in array", value.size()));
  }
  Entry entry;
  std::size_t field = 0;
  for (JsonView element : value.elements()) {
    if (auto read = read_field(entry, field++, element); !read) return std::unexpected(read.error());
  }
  return entry;
}

EntryResult entry_from_json(JsonView value) {
  if (value.is_object()) return entry_from_object(value);
  if (value.is_array()) return entry_from_array(value);
  return invalid_type(value, "struct Entry");
}

std::filesystem::path viewer_marks_folder() { return data_dir() / "viewer-marks"; }

void write_entry(JsonWriter& writer, const Entry& entry) {
  writer.begin_object();
  writer.optional_member("flag", entry.flag, [](JsonWriter& out, Flag flag) { out.string(to_string(flag)); });
  writer.optional_member("rating", entry.rating);
  writer.optional_member("size", entry.size);
  writer.optional_member("modified", entry.modified);
  writer.end_object();
}

// A file of the folder as the listing described it, before it becomes a record.
struct ListedFile {
  std::string name;
  std::uint64_t size = 0;
  double modified = 0;
};

bool is_left_out_format(std::string_view extension) {
  return extension == ".svg" || extension == ".ico" || extension == ".psd";
}

// The folder a path that is no folder stands for, and its last component: "/a/b.jpg"
// gives "/a" and "b.jpg", "/b.jpg" gives "/" and "b.jpg", "b.jpg" gives "" and "b.jpg";
// "/" and "" have neither.
std::pair<std::string, std::optional<std::string>> parent_and_name(std::string_view path) {
  std::string_view trimmed = without_trailing_separators(path);
  if (trimmed.empty()) return {std::string(), std::nullopt};
  std::size_t cut = trimmed.rfind('/');
  if (cut == std::string_view::npos) return {std::string(), std::string(trimmed)};
  std::string_view parent = without_trailing_separators(trimmed.substr(0, cut));
  // Everything before the name was separators: the name lies in the root.
  if (parent.empty()) parent = "/";
  return {std::string(parent), std::string(trimmed.substr(cut + 1))};
}

bool names_existing_folder(std::string_view path) {
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

}  // namespace

std::string normalize_viewer_path(std::string_view path) { return normalize_path_key(path); }

bool viewer_path_within(std::string_view key, std::string_view folder) {
  std::string folder_key = normalize_viewer_path(folder);
  if (key == folder_key) return true;
  // The root's key keeps its "/", which is also the separator that must follow.
  std::string_view base = without_trailing_separators(folder_key);
  return key.size() > base.size() && key.starts_with(base) && key[base.size()] == '/';
}

std::expected<std::map<std::string, Entry>, std::string> viewer_entries_from_json(JsonView value) {
  if (!value.is_object()) return invalid_type(value, "a map");
  std::map<std::string, Entry> entries;
  for (auto [name, member] : value.members()) {
    EntryResult entry = entry_from_json(member);
    if (!entry) return std::unexpected(entry.error());
    // A name given twice keeps its later entry.
    entries.insert_or_assign(std::string(name), *entry);
  }
  return entries;
}

Marks marks_from_viewer_files(std::string_view folder, const std::vector<MediaFile>& files) {
  Marks marks;
  marks.folder = std::string(folder);
  for (const MediaFile& file : files) {
    if (!file.flag && !file.rating) continue;
    Entry entry;
    entry.flag = file.flag;
    entry.rating = file.rating;
    entry.size = file.size;
    entry.modified = std::round(file.modified / 1000);
    marks.files.insert_or_assign(file.name, entry);
  }
  return marks;
}

std::optional<FileMark> remembered_mark(const Marks& marks, const MediaFile& file) {
  auto found = marks.files.find(file.name);
  if (found == marks.files.end()) return std::nullopt;
  const Entry& entry = found->second;
  // A file that was written again since is another picture; its old marks do not apply.
  if (entry.size && *entry.size != file.size) return std::nullopt;
  if (entry.modified && std::abs(*entry.modified - file.modified / 1000) > 2) return std::nullopt;
  if (!entry.flag && !entry.rating) return std::nullopt;
  return FileMark{entry.rating, entry.flag};
}

std::filesystem::path viewer_marks_path(std::string_view folder) {
  return data_dir() / "viewer-marks" / (sha256_hex(normalize_viewer_path(folder)) + ".json");
}

std::expected<Marks, std::string> viewer_marks_from_json(std::string text) {
  auto document = JsonDocument::parse(std::move(text));
  if (!document) return std::unexpected(document.error());
  JsonView root = document->root();
  if (!root.is_object()) return invalid_type(root, "struct Marks");
  Marks marks;
  bool seen_folder = false;
  bool seen_files = false;
  for (auto [name, member] : root.members()) {
    if (name == "folder") {
      if (seen_folder) return std::unexpected("duplicate field `folder`");
      seen_folder = true;
      if (!member.is_string()) return invalid_type(member, "a string");
      marks.folder = std::string(member.as_string());
    } else if (name == "files") {
      if (seen_files) return std::unexpected("duplicate field `files`");
      seen_files = true;
      auto files = viewer_entries_from_json(member);
      if (!files) return std::unexpected(files.error());
      marks.files = std::move(*files);
    }
  }
  return marks;
}

Marks viewer_marks_load(std::string_view folder) {
  Marks empty;
  empty.folder = std::string(folder);
  std::ifstream file(viewer_marks_path(folder), std::ios::binary);
  if (!file) return empty;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return empty;
  std::expected<Marks, std::string> marks = viewer_marks_from_json(std::move(text));
  if (!marks) return empty;
  return std::move(*marks);
}

std::string viewer_marks_to_json(const Marks& marks) {
  std::string text;
  JsonWriter writer(text, JsonWriter::Layout::Indented);
  writer.begin_object();
  writer.key("folder");
  writer.string(marks.folder);
  writer.key("files");
  writer.begin_object();
  for (const auto& [name, entry] : marks.files) {
    writer.key(name);
    write_entry(writer, entry);
  }
  writer.end_object();
  writer.end_object();
  return text;
}

std::expected<void, std::error_code> viewer_marks_save(const Marks& marks) {
  std::filesystem::path path = viewer_marks_path(marks.folder);
  if (marks.files.empty()) {
    // Nothing left to remember; a file that is already gone is just as good.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return {};
  }
  // The atomic writer makes the marks folder when it is missing.
  return write_file_atomically(path, viewer_marks_to_json(marks));
}

std::uint64_t viewer_marks_size() {
  auto entries = list_directory_entries(viewer_marks_folder());
  if (!entries) return 0;
  std::uint64_t total = 0;
  // A folder's own size is the file system's bookkeeping, not marks.
  for (const DirEntryInfo& entry : *entries) {
    if (entry.is_file) total += entry.size;
  }
  return total;
}

void viewer_marks_clear() {
  std::error_code ignored;
  std::filesystem::remove_all(viewer_marks_folder(), ignored);
}

std::string viewer_project_id(std::string_view folder) {
  return "viewer-" + sha256_hex(normalize_viewer_path(folder)).substr(0, 16);
}

MediaProject viewer_project_new(std::string_view folder) {
  MediaProject project;
  project.id = viewer_project_id(folder);
  project.path = normalize_path_key(folder);
  std::size_t cut = project.path.rfind('/');
  bool has_last_component = cut != std::string::npos && cut + 1 < project.path.size();
  project.name = has_last_component ? project.path.substr(cut + 1) : project.path;
  project.disk_folders.clear();
  project.temporary = true;
  return project;
}

std::expected<ViewerListing, std::string> viewer_list_folder(const MediaProject& project) {
  auto entries = list_directory_entries(project.path);
  if (!entries) return std::unexpected(entries.error());

  ViewerListing listing;
  std::vector<ListedFile> listed;
  for (DirEntryInfo& entry : *entries) {
    // A name that is not UTF-8 is no path the viewer can open again, and two such names
    // would share one record.
    if (!entry.name_is_text || is_skipped_entry_name(entry.name)) continue;
    std::string extension = file_extension_lower(entry.name);
    if (extension.empty() || extension == ".xmp") continue;
    MediaKind kind = media_kind_for_extension(extension);
    if (kind != MediaKind::Image && kind != MediaKind::Video) continue;
    // Counted by name alone, whatever the entry is, so the viewer can say what it
    // does not show.
    if (kind == MediaKind::Image && is_left_out_format(extension)) {
      ++listing.left_out_formats[extension.substr(1)];
      continue;
    }
    // Only regular files: hidden names went with the skipped ones above, folders and
    // links are never opened as pictures, and pipes or devices could block a reader.
    if (!entry.is_file) continue;
    listed.push_back({std::move(entry.name), entry.size, entry.modified});
  }

  // The cut comes after the sort, so the names shown are the first ones in the
  // viewer's order whatever order the system listed them in.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const ListedFile& a, const ListedFile& b) { return natural_compare(a.name, b.name) < 0; });
  if (listed.size() > max_viewer_files) {
    listed.resize(max_viewer_files);
    listing.truncated = true;
  }
  listing.files.reserve(listed.size());
  for (const ListedFile& file : listed) {
    listing.files.push_back(make_media_file(project, file.name, file.size, file.modified));
  }
  return listing;
}

std::vector<ViewerFolderGroup> group_viewer_paths(const std::vector<std::string>& paths) {
  std::vector<ViewerFolderGroup> groups;
  std::vector<std::string> keys;  // the folder key of each group
  for (const std::string& path : paths) {
    std::string folder;
    std::optional<std::string> name;
    if (names_existing_folder(path)) {
      folder = path;
    } else {
      std::tie(folder, name) = parent_and_name(path);
    }
    std::string key = normalize_viewer_path(folder);
    auto found = std::find(keys.begin(), keys.end(), key);
    ViewerFolderGroup* group = nullptr;
    if (found == keys.end()) {
      keys.push_back(std::move(key));
      group = &groups.emplace_back(ViewerFolderGroup{std::move(folder), {}});
    } else {
      group = &groups[static_cast<std::size_t>(found - keys.begin())];
    }
    if (name) group->file_names.push_back(std::move(*name));
  }
  return groups;
}

std::optional<ProjectFolder> library_project_for_folder(std::string_view folder,
                                                        std::span<const MediaProject> projects) {
  std::string key = normalize_viewer_path(folder);
  const MediaProject* holder = nullptr;
  for (const MediaProject& project : projects) {
    if (project.temporary || !viewer_path_within(key, project.path)) continue;
    if (holder == nullptr || project.path.size() >= holder->path.size()) holder = &project;
  }
  if (holder == nullptr) return std::nullopt;

  ProjectFolder found{holder, {}};
  std::string holder_key = normalize_viewer_path(holder->path);
  if (key == holder_key) return found;
  // The components below the project folder as the folder's text spells them, empty
  // ones (from doubled separators) passed over.
  std::string_view rest = std::string_view(key).substr(without_trailing_separators(holder_key).size());
  while (!rest.empty()) {
    std::size_t cut = rest.find('/');
    std::string_view component = rest.substr(0, cut);
    if (!component.empty()) {
      if (!found.relative_path.empty()) found.relative_path += '/';
      found.relative_path += component;
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return found;
}

std::unordered_map<std::string, std::string> files_by_lower_name(const std::vector<MediaFile>& files) {
  std::unordered_map<std::string, std::string> ids;
  ids.reserve(files.size());
  for (const MediaFile& file : files) ids.insert_or_assign(file.name, file.id);
  return ids;
}

}  // namespace fotarium::core
