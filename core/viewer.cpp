#include "core/viewer.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "core/data_folders.h"
#include "core/digest.h"
#include "core/paths.h"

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

}  // namespace fotarium::core
