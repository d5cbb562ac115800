// The library's operations on the file records of projects outside a scan: recording a
// file that the program wrote, copied, moved or renamed; taking records out when their
// files left and putting them back on undo; and setting modified times by path.
#include "core/catalogue/library_records.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "core/catalogue/library.h"
#include "core/persist/data_folders.h"
#include "core/scan/paths.h"
#include "core/scan/scan.h"
#include "core/text/natural_order.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

constexpr std::size_t project_file_limit = 100'000;

using PathKeySet = std::unordered_set<std::string_view>;

// Keys of the given paths; they view into `paths`, which must outlive the set.
PathKeySet path_key_set(const std::vector<std::string>& paths) {
  PathKeySet keys;
  keys.reserve(paths.size());
  for (const std::string& path : paths) keys.insert(path_key_view(path));
  return keys;
}

// The first record whose path has the key.
std::vector<MediaFile>::const_iterator find_by_key(const std::vector<MediaFile>& files, std::string_view key) {
  return std::find_if(files.begin(), files.end(),
                      [&](const MediaFile& file) { return path_matches_key(file.path, key); });
}

// The folder that holds the path, as text: none for a bare name.
std::optional<std::string> parent_folder_of(std::string_view path) {
  std::string_view key = path_key_view(path);
  std::size_t cut = key.rfind('/');
  if (cut == std::string_view::npos) return std::nullopt;
  if (cut == 0) return std::string("/");
  return std::string(key.substr(0, cut));
}

// Carries over what the user recorded for the file the new record stands for.
void carry_over_template(MediaFile& record, const MediaFile& template_record, bool template_is_existing, bool replace,
                         bool fresh) {
  record.favorite = template_record.favorite;
  record.marked = template_record.marked;
  if (template_is_existing && replace) record.id = template_record.id;
  if (replace) {
    record.folder_ids = template_record.folder_ids;
    // A moved or renamed picture is the same picture: its edit recipe, which only the
    // catalogue holds, goes with it like its folder memberships.
    record.image_edit = template_record.image_edit;
  }
  if (record.kind == MediaKind::Image) {
    record.flag = template_record.flag;
    record.rating = template_record.rating;
  }
  if (record.kind == template_record.kind && (replace || !fresh)) {
    record.captured = template_record.captured;
    record.duration = template_record.duration;
    record.gps = template_record.gps;
    record.width = template_record.width;
    record.height = template_record.height;
  }
}

}  // namespace

std::optional<FileFacts> file_facts(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  FileFacts facts;
  facts.size = static_cast<std::uint64_t>(info.st_size);
  facts.modified = timespec_to_ms(info.st_mtim);
  facts.is_link = S_ISLNK(info.st_mode);
  facts.is_folder = S_ISDIR(info.st_mode);
  facts.is_file = S_ISREG(info.st_mode);
  std::string name = path.filename().native();
  facts.hidden_or_system = !name.empty() && name.front() == '.';
  return facts;
}

std::expected<std::optional<MediaFile>, std::string> project_add_files(Library& library, std::string_view source,
                                                                       std::string_view destination, bool replace,
                                                                       const FileFacts& facts, bool fresh) {
  // A path that is not UTF-8 cannot be kept as text: its record would name no file once
  // saved, and share its id with every name that reads alike. No project records it.
  if (!is_valid_utf8(destination)) return std::optional<MediaFile>();
  std::string_view source_key = path_key_view(source);
  std::string_view destination_key = path_key_view(destination);

  std::optional<MediaFile> source_record;
  if (!fresh) {
    for (const MediaProject& project : library.projects) {
      auto found = find_by_key(project.files, source_key);
      if (found == project.files.end()) continue;
      source_record = *found;
      break;
    }
  }

  std::optional<MediaFile> result;
  bool changed = false;
  for (MediaProject& project : library.projects) {
    std::optional<MediaFile> existing;
    auto found = find_by_key(project.files, destination_key);
    if (found != project.files.end()) existing = *found;
    bool inside = path_is_inside(project.path, destination) && !paths_equal(project.path, destination);
    if (!existing && !inside) continue;

    const MediaFile* template_record = nullptr;
    bool template_is_existing = false;
    if (existing && !fresh) {
      template_record = &*existing;
      template_is_existing = true;
    } else if (!fresh && source_record) {
      template_record = &*source_record;
    }

    if (existing && replace) {
      project.files.erase(found);
      changed = true;
    }
    if (!inside) continue;

    std::string relative = relative_path_under(project.path, destination).value_or(std::string());
    MediaFile record = make_media_file(project, relative, facts.size, facts.modified);
    record.path = std::string(destination);
    if (template_record != nullptr) carry_over_template(record, *template_record, template_is_existing, replace, fresh);

    std::size_t before = project.files.size();
    std::erase_if(project.files, [&](const MediaFile& file) { return path_matches_key(file.path, destination_key); });
    changed = changed || project.files.size() != before;
    if (project.files.size() >= project_file_limit) {
      // What was already changed in earlier projects must still be saved.
      if (changed) note_structure_change(library);
      return std::unexpected(fmt::format("This would exceed the file limit in {}.", project.name));
    }
    auto place = std::lower_bound(
        project.files.begin(), project.files.end(), record,
        [](const MediaFile& a, const MediaFile& b) { return natural_compare(a.relative_path, b.relative_path) < 0; });
    if (!result) result = record;
    project.files.insert(place, std::move(record));
    changed = true;
    if (std::optional<std::string> parent = parent_folder_of(destination)) project_add_disk_folder(project, *parent);
  }
  note_structure_change(library);
  return result;
}

TakenFiles take_files_by_paths(Library& library, const std::vector<std::string>& paths) {
  PathKeySet keys = path_key_set(paths);
  TakenFiles taken;
  for (MediaProject& project : library.projects) {
    auto leaving = [&](const MediaFile& file) { return keys.contains(path_key_view(file.path)); };
    std::vector<MediaFile> records;
    for (const MediaFile& file : project.files) {
      if (leaving(file)) records.push_back(file);
    }
    if (records.empty()) continue;
    std::erase_if(project.files, leaving);
    taken.insert_or_assign(project.id, std::move(records));
  }
  if (!taken.empty()) note_structure_change(library);
  return taken;
}

void put_files_back(Library& library, const TakenFiles& kept, const std::vector<std::string>& paths) {
  PathKeySet gone = path_key_set(paths);
  for (MediaProject& project : library.projects) {
    if (!gone.empty()) {
      std::erase_if(project.files, [&](const MediaFile& file) { return gone.contains(path_key_view(file.path)); });
    }
    auto entry = kept.find(project.id);
    if (entry == kept.end()) continue;

    std::vector<MediaFile> restored;
    for (const MediaFile& record : entry->second) {
      // A file deleted meanwhile cannot come back; one that changed comes back as it is now.
      std::optional<FileFacts> facts = file_facts(record.path);
      if (!facts) continue;
      MediaFile copy = record;
      copy.size = facts->size;
      copy.modified = facts->modified;
      restored.push_back(std::move(copy));
    }
    PathKeySet restored_keys;
    std::unordered_set<std::string_view> restored_ids;
    for (const MediaFile& record : restored) {
      restored_keys.insert(path_key_view(record.path));
      restored_ids.insert(record.id);
    }
    std::erase_if(project.files, [&](const MediaFile& file) {
      return restored_keys.contains(path_key_view(file.path)) || restored_ids.contains(file.id);
    });
    for (MediaFile& record : restored) project.files.push_back(std::move(record));
    sort_files_naturally(project.files);
  }
  note_structure_change(library);
}

bool set_modified_by_path(Library& library, std::string_view path, double modified) {
  // library.json cannot hold a time that is not a number: the record, or the whole
  // project, would be lost at the next start.
  if (!std::isfinite(modified)) return false;
  std::string_view key = path_key_view(path);
  bool changed = false;
  for (MediaProject& project : library.projects) {
    for (MediaFile& file : project.files) {
      if (!path_matches_key(file.path, key) || file.modified == modified) continue;
      file.modified = modified;
      changed = true;
    }
  }
  if (changed) note_structure_change(library);
  return changed;
}

}  // namespace fotarium::core
