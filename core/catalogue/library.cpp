#include "core/catalogue/library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "core/catalogue/library_json.h"
#include "core/catalogue/project_name.h"
#include "core/persist/atomic_write.h"
#include "core/persist/data_folders.h"
#include "core/persist/file_io.h"
#include "core/scan/paths.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

std::string choose_existing_folder() { return "Choose an existing folder."; }

constexpr std::size_t project_limit = 200;

std::filesystem::path backup_path(const std::filesystem::path& library_file) {
  return library_file.parent_path() / ("library.unreadable-" + unique_name_suffix() + ".json");
}

// Writes the bytes to a file that did not exist before, flushed to the disk. A file
// that was created but not completely written is removed again: it is no copy.
bool write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.get() < 0) return false;
  bool complete = write_all(file.get(), bytes).has_value();
  complete = complete && ::fsync(file.get()) == 0;
  complete = ::close(file.release()) == 0 && complete;
  if (!complete) ::unlink(path.c_str());
  return complete;
}

// Sets an unreadable library.json aside under a backup name in its folder and returns
// that name. Another file is never replaced: the move refuses to replace, and a name
// that exists is passed over for a fresh one. When the file cannot be moved, the bytes
// already read are copied to the backup name instead, so that they survive the next
// save. Nothing when neither worked; the file is then still where it was.
std::optional<std::filesystem::path> set_aside_unreadable(const std::filesystem::path& library_file,
                                                          std::string_view bytes) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::filesystem::path backup = backup_path(library_file);
    if (::renameat2(AT_FDCWD, library_file.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0) {
      return backup;
    }
    if (errno != EEXIST) break;
  }
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::filesystem::path backup = backup_path(library_file);
    if (write_new_file(backup, bytes)) return backup;
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool has_visible_character(std::string_view text) { return !trim_white_space(text).empty(); }

}  // namespace

void note_change(Library& library) { ++library.revision; }

void note_structure_change(Library& library) {
  ++library.revision;
  ++library.structure_revision;
}

// --- Projects ---------------------------------------------------------------

Library library_load() { return library_parse(data_dir() / "library.json"); }

namespace {

// The library that library.json's bytes hold whole; else the fault's text.
std::expected<Library, std::string> library_from_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::expected<LibraryReading, std::string> read = read_library_json(decode_utf8_lossy(bytes));
  if (!read) return std::unexpected(std::move(read.error()));
  if (read->unread) return std::unexpected(std::move(*read->unread));
  Library library;
  library.source_path = path;
  library.version = read->library.version;
  library.projects = std::move(read->library.projects);
  return library;
}

}  // namespace

std::optional<Library> library_read_whole(const std::filesystem::path& path) {
  std::expected<std::string, std::error_code> bytes = read_file(path);
  if (!bytes) return std::nullopt;
  std::expected<Library, std::string> library = library_from_bytes(path, *bytes);
  if (!library) return std::nullopt;
  return std::move(*library);
}

Library library_parse(const std::filesystem::path& path) {
  Library library;
  library.source_path = path;

  std::expected<std::string, std::error_code> bytes = read_file(path);
  if (!bytes) {
    // A file that exists but cannot be read may still hold the user's catalogue;
    // only a missing one may be replaced by the next save.
    library.keep_source_file = bytes.error() != std::errc::no_such_file_or_directory;
    return library;
  }

  std::expected<Library, std::string> whole = library_from_bytes(path, *bytes);
  if (whole) return std::move(*whole);
  // JSON of another shape than a library's reads as an empty library, but it may still
  // be the user's catalogue: it is set aside like text that is not JSON, so that the
  // next save does not replace it.
  const std::string fault = std::move(whole.error());

  std::optional<std::filesystem::path> backup = set_aside_unreadable(path, *bytes);
  std::string kept_as;
  if (backup) {
    kept_as = decode_utf8_lossy(backup->filename().native());
  } else {
    // The file could neither be moved nor copied: it stays under its own name, and
    // saving must not write over it.
    kept_as = decode_utf8_lossy(path.filename().native());
    library.keep_source_file = true;
  }
  library.load_notice = fmt::format(
      "The library couldn’t be read ({}). It was kept as {} and an empty library was started.", fault, kept_as);
  return library;
}

std::expected<std::string, std::string> add_project(Library& library, std::string_view folder_path,
                                                    std::optional<std::string_view> name) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(folder_path), error);
  if (error) return std::unexpected(fmt::format("Cannot access source folder {}.", folder_path));
  // The catalogue keeps the path as text: a folder whose path is not UTF-8 cannot be
  // found again under that text (which may even name another folder), so it is refused
  // like any other non-folder.
  if (!is_valid_utf8(canonical.native())) return std::unexpected(choose_existing_folder());
  std::string path = strip_verbatim_prefix(canonical);
  if (!is_folder(path)) return std::unexpected(choose_existing_folder());
  if (path_in_app_folders(path)) {
    return std::unexpected("Choose a source folder outside the application's library storage.");
  }
  std::string chosen_name =
      name && has_visible_character(*name) ? std::string(*name) : folder_name_of_path(path);
  std::expected<std::string, std::string> checked_name = validate_project_name(chosen_name);
  if (!checked_name) return std::unexpected(checked_name.error());
  if (library.projects.size() >= project_limit) {
    return std::unexpected(fmt::format("The library supports up to {} projects.", project_limit));
  }
  for (const MediaProject& project : library.projects) {
    if (paths_equal(project.path, path)) return std::unexpected("This folder is already a project.");
  }

  MediaProject project;
  project.id = random_hex_id();
  project.name = std::move(*checked_name);
  project.path = std::move(path);
  project.created_at = now_ms();
  project.last_scanned = 0;
  project.disk_folders = {std::string()};
  std::string id = project.id;
  library.projects.push_back(std::move(project));
  note_structure_change(library);
  return id;
}

const MediaProject* find_project(const Library& library, std::string_view project_id) {
  for (const auto& project : library.projects) {
    if (project.id == project_id) return &project;
  }
  return nullptr;
}

MediaProject* find_project(Library& library, std::string_view project_id) {
  for (auto& project : library.projects) {
    if (project.id == project_id) return &project;
  }
  return nullptr;
}

std::expected<MediaProject, std::string> take_project(Library& library, std::string_view project_id) {
  auto found = std::ranges::find(library.projects, project_id, &MediaProject::id);
  if (found == library.projects.end()) return std::unexpected(std::string(project_not_found));
  MediaProject taken = std::move(*found);
  library.projects.erase(found);
  note_structure_change(library);
  return taken;
}

std::expected<MediaProject, std::string> replace_project(Library& library, MediaProject project) {
  MediaProject* current = find_project(library, project.id);
  if (current == nullptr) return std::unexpected(std::string(project_not_found));
  MediaProject previous = std::exchange(*current, std::move(project));
  note_structure_change(library);
  return previous;
}

void put_project(Library& library, MediaProject project) {
  std::erase_if(library.projects, [&](const MediaProject& held) { return held.id == project.id; });
  library.projects.push_back(std::move(project));
  note_structure_change(library);
}

const MediaFile* find_project_file(const Library& library, std::string_view project_id,
                                   std::string_view file_id) {
  const MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return nullptr;
  for (const MediaFile& file : project->files) {
    if (file.id == file_id) return &file;
  }
  return nullptr;
}

std::vector<MediaFile> marked_files_outside(std::span<const MediaFile> files,
                                            const std::unordered_set<std::string>& ids) {
  std::vector<MediaFile> outside;
  for (const MediaFile& file : files) {
    if (file.marked && !ids.contains(file.id)) outside.push_back(file);
  }
  return outside;
}

}  // namespace fotarium::core
