// One catalogued file as library.json holds it: the choice spellings of its kind and
// flag, the forgiving reader of its object (or positional array) form, and the writer.
//
// The reader works on views into the parsed document, so the hundred thousand records
// of a large library are read without building a tree; only the edit recipe, which is
// kept whole, becomes an owning value.
#include "core/catalogue/media_file.h"

#include <array>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "core/catalogue/model.h"
#include "core/persist/json_fields.h"

namespace fotarium::core {

namespace {

constexpr std::array<std::string_view, 5> media_kind_names = {"video", "image", "audio", "document",
                                                              "other"};
constexpr std::array<std::string_view, 2> flag_names = {"pick", "reject"};

// The record's keys, in the order of its fields and of its positional form.
enum FileKey : std::uint8_t {
  Id,
  Path,
  RelativePath,
  Name,
  Extension,
  Kind,
  Size,
  Modified,
  Favorite,
  FlagKey,
  Rating,
  Marked,
  Captured,
  Width,
  Height,
  Duration,
  Gps,
  Panorama,
  ImageEdit,
  FolderIds,
  FileKeyCount,
};

constexpr std::size_t required_file_keys = Modified + 1;

constexpr std::array<std::string_view, FileKeyCount> file_key_names = {
    "id",       "path",     "relativePath", "name",  "extension", "kind",     "size",
    "modified", "favorite", "flag",         "rating", "marked",   "captured", "width",
    "height",   "duration", "gps",          "panorama", "imageEdit", "folderIds"};

// Which key a member names; FileKeyCount for a key the record does not hold. Sorted by
// length first, so each member costs one or two fixed-size comparisons.
FileKey file_key(std::string_view key) {
  auto is = [&](std::string_view name) { return std::memcmp(key.data(), name.data(), name.size()) == 0; };
  switch (key.size()) {
    case 2:
      if (is("id")) return Id;
      break;
    case 3:
      if (is("gps")) return Gps;
      break;
    case 4:
      switch (key[0]) {
        case 'p': if (is("path")) return Path; break;
        case 'n': if (is("name")) return Name; break;
        case 'k': if (is("kind")) return Kind; break;
        case 's': if (is("size")) return Size; break;
        case 'f': if (is("flag")) return FlagKey; break;
      }
      break;
    case 5:
      if (is("width")) return Width;
      break;
    case 6:
      if (is("rating")) return Rating;
      if (is("marked")) return Marked;
      if (is("height")) return Height;
      break;
    case 8:
      switch (key[0]) {
        case 'm': if (is("modified")) return Modified; break;
        case 'f': if (is("favorite")) return Favorite; break;
        case 'c': if (is("captured")) return Captured; break;
        case 'd': if (is("duration")) return Duration; break;
        case 'p': if (is("panorama")) return Panorama; break;
      }
      break;
    case 9:
      if (is("extension")) return Extension;
      if (is("imageEdit")) return ImageEdit;
      if (is("folderIds")) return FolderIds;
      break;
    case 12:
      if (is("relativePath")) return RelativePath;
      break;
  }
  return FileKeyCount;
}

std::unexpected<std::string> invalid(FileKey key) {
  return std::unexpected(fmt::format("invalid value for field `{}`", file_key_names[key]));
}

std::optional<std::uint32_t> positive_u32(JsonView value) {
  if (!value.is_uint()) return std::nullopt;
  std::uint64_t number = value.as_uint();
  if (number < 1 || number > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

// A rating is any number whose value is a whole number from 1 to 5 (3 and 3.0 alike).
std::optional<std::uint8_t> rating_from_json(JsonView value) {
  if (value.is_uint()) {
    std::uint64_t number = value.as_uint();
    if (number >= 1 && number <= 5) return static_cast<std::uint8_t>(number);
    return std::nullopt;
  }
  if (value.is_float()) {
    double number = value.as_double();
    if (number >= 1 && number <= 5 && number == std::floor(number)) return static_cast<std::uint8_t>(number);
  }
  return std::nullopt;
}

std::optional<GpsPosition> gps_from_json(JsonView value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  double numbers[2];
  int count = 0;
  for (JsonView element : value.elements()) {
    if (!element.is_number()) return std::nullopt;
    numbers[count++] = element.as_double();
  }
  GpsPosition gps{numbers[0], numbers[1]};
  if (!(std::fabs(gps.latitude) <= 90) || !(std::fabs(gps.longitude) <= 180)) return std::nullopt;
  if (gps.latitude == 0 && gps.longitude == 0) return std::nullopt;
  return gps;
}

std::vector<std::string> folder_ids_from_json(JsonView value) {
  std::vector<std::string> ids;
  if (!value.is_array()) return ids;
  ids.reserve(value.size());
  for (JsonView element : value.elements()) {
    if (element.is_string()) ids.emplace_back(element.as_string());
  }
  return ids;
}

// Reads one present value into its field. Only the identity, kind, size, time and a
// malformed panorama reject the record; every other malformed value is not known.
std::expected<void, std::string> read_file_field(MediaFile& file, FileKey key, JsonView value) {
  switch (key) {
    case Id:
    case Path:
    case RelativePath:
    case Name:
    case Extension: {
      if (!value.is_string()) return invalid(key);
      std::string* fields[] = {&file.id, &file.path, &file.relative_path, &file.name, &file.extension};
      fields[key]->assign(value.as_string());
      return {};
    }
    case Kind: {
      auto kind = media_kind_from_json(value);
      if (!kind) return invalid(key);
      file.kind = *kind;
      return {};
    }
    case Size:
      // Only an integer literal: 12.0, 1e3 and negative sizes are refused.
      if (!value.is_uint()) return invalid(key);
      file.size = value.as_uint();
      return {};
    case Modified:
      if (!value.is_number()) return invalid(key);
      file.modified = value.as_double();
      return {};
    case Favorite:
      file.favorite = value.is_bool() && value.as_bool();
      return {};
    case FlagKey:
      file.flag = flag_from_json(value);
      return {};
    case Rating:
      file.rating = rating_from_json(value);
      return {};
    case Marked:
      file.marked = value.is_bool() && value.as_bool();
      return {};
    case Captured:
      if (value.is_number()) file.captured = value.as_double();
      else file.captured.reset();
      return {};
    case Width:
      file.width = positive_u32(value);
      return {};
    case Height:
      file.height = positive_u32(value);
      return {};
    case Duration:
      if (value.is_number()) file.duration = value.as_double();
      else file.duration.reset();
      return {};
    case Gps:
      file.gps = gps_from_json(value);
      return {};
    case Panorama:
      if (value.is_bool()) file.panorama = value.as_bool();
      else if (value.is_null()) file.panorama.reset();
      else return invalid(key);
      return {};
    case ImageEdit:
      if (value.is_null()) file.image_edit.reset();
      else file.image_edit = value.to_json();
      return {};
    case FolderIds:
      file.folder_ids = folder_ids_from_json(value);
      return {};
    case FileKeyCount:
      break;
  }
  return {};
}

std::expected<MediaFile, std::string> media_file_from_object(JsonView object) {
  // One walk over the members; a repeated key leaves its later value, as a tree would.
  std::array<std::optional<JsonView>, FileKeyCount> values;
  for (auto [key, value] : object.members()) {
    FileKey which = file_key(key);
    if (which != FileKeyCount) values[which] = value;
  }
  MediaFile file;
  for (std::size_t i = 0; i < FileKeyCount; ++i) {
    auto key = static_cast<FileKey>(i);
    if (!values[i]) {
      if (i < required_file_keys) return std::unexpected(fmt::format("missing field `{}`", file_key_names[i]));
      continue;
    }
    if (auto read = read_file_field(file, key, *values[i]); !read) return std::unexpected(std::move(read.error()));
  }
  return file;
}

std::expected<MediaFile, std::string> media_file_from_array(JsonView array) {
  std::size_t count = array.size();
  if (count < required_file_keys) {
    return std::unexpected(fmt::format("invalid length {}, expected at least {} elements", count, required_file_keys));
  }
  if (count > FileKeyCount) {
    return std::unexpected(fmt::format("invalid length {}, expected at most {} elements", count, FileKeyCount));
  }
  MediaFile file;
  std::size_t i = 0;
  for (JsonView element : array.elements()) {
    if (auto read = read_file_field(file, static_cast<FileKey>(i++), element); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  return file;
}

}  // namespace

std::string_view to_string(MediaKind kind) { return media_kind_names[static_cast<std::size_t>(kind)]; }
std::string_view to_string(Flag flag) { return flag_names[static_cast<std::size_t>(flag)]; }

std::optional<MediaKind> media_kind_from_json(JsonView value) {
  auto name = json_choice_name(value);
  if (!name) return std::nullopt;
  auto index = json_name_index(media_kind_names, *name);
  if (!index) return std::nullopt;
  return static_cast<MediaKind>(*index);
}

std::optional<Flag> flag_from_json(JsonView value) {
  auto name = json_choice_name(value);
  if (!name) return std::nullopt;
  auto index = json_name_index(flag_names, *name);
  if (!index) return std::nullopt;
  return static_cast<Flag>(*index);
}

std::optional<MediaKind> media_kind_from_json(const Json& value) {
  auto name = json_choice_name(value);
  if (!name) return std::nullopt;
  auto index = json_name_index(media_kind_names, *name);
  if (!index) return std::nullopt;
  return static_cast<MediaKind>(*index);
}

std::optional<Flag> flag_from_json(const Json& value) {
  auto name = json_choice_name(value);
  if (!name) return std::nullopt;
  auto index = json_name_index(flag_names, *name);
  if (!index) return std::nullopt;
  return static_cast<Flag>(*index);
}

std::expected<MediaFile, std::string> media_file_from_json(JsonView value) {
  if (value.is_object()) return media_file_from_object(value);
  if (value.is_array()) return media_file_from_array(value);
  return std::unexpected(std::string("invalid type, expected a file record"));
}

void write_media_file(JsonWriter& writer, const MediaFile& file) {
  writer.begin_object();
  writer.key("id");
  writer.string(file.id);
  writer.key("path");
  writer.string(file.path);
  writer.key("relativePath");
  writer.string(file.relative_path);
  writer.key("name");
  writer.string(file.name);
  writer.key("extension");
  writer.string(file.extension);
  writer.key("kind");
  writer.string(to_string(file.kind));
  writer.key("size");
  writer.uint(file.size);
  writer.key("modified");
  write_json_time(writer, file.modified);
  writer.key("favorite");
  writer.boolean(file.favorite);
  writer.optional_member("flag", file.flag, [](JsonWriter& out, Flag flag) { out.string(to_string(flag)); });
  writer.optional_member("rating", file.rating);
  if (file.marked) {
    writer.key("marked");
    writer.boolean(true);
  }
  writer.optional_member("captured", file.captured);
  writer.optional_member("width", file.width);
  writer.optional_member("height", file.height);
  writer.optional_member("duration", file.duration);
  writer.optional_member("gps", file.gps, [](JsonWriter& out, const GpsPosition& gps) {
    out.begin_array();
    out.f64(gps.latitude);
    out.f64(gps.longitude);
    out.end_array();
  });
  writer.optional_member("panorama", file.panorama);
  writer.optional_member("imageEdit", file.image_edit);
  if (!file.folder_ids.empty()) {
    writer.key("folderIds");
    write_json_string_list(writer, file.folder_ids);
  }
  writer.end_object();
}

std::string_view file_folder_path(const MediaFile& file) {
  std::string_view path = file.path;
  std::size_t cut = path.rfind('/');
  if (cut == std::string_view::npos) return {};
  // A file directly in the root: its folder is the root itself.
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

}  // namespace fotarium::core
