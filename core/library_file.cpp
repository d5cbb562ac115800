// library.json: the whole catalogue in one compact JSON text, read forgivingly (a
// project or a file record that cannot be read is dropped, the rest is kept) and written
// atomically.
//
// A large library holds a hundred thousand file records, so both directions read and
// write the records of a project on several threads over chunks of the list; the chunks
// are joined in list order, so the outcome is the same as that of one thread.
#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>

#include "core/atomic_write.h"
#include "core/model.h"

namespace fotarium::core {

namespace {

// Below this many records per thread, starting threads costs more than it saves.
constexpr std::size_t records_per_thread = 4096;
constexpr unsigned most_threads = 8;

// How many chunks `for_each_chunk` cuts a list of `count` records into.
std::size_t chunk_count(std::size_t count) {
  unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), most_threads));
  return std::clamp<std::size_t>(count / records_per_thread, 1, threads);
}

// Calls `work(chunk, begin, end)` for each of the `chunk_count(count)` consecutive
// chunks of [0, count), on several threads when there is more than one chunk.
template <typename Work>
void for_each_chunk(std::size_t count, Work work) {
  std::size_t chunks = chunk_count(count);
  auto chunk_begin = [&](std::size_t chunk) { return count * chunk / chunks; };
  std::vector<std::thread> workers;
  workers.reserve(chunks - 1);
  for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
    try {
      workers.emplace_back(work, chunk, chunk_begin(chunk), chunk_begin(chunk + 1));
    } catch (const std::system_error&) {
      // No thread to be had: this one does the chunk itself.
      work(chunk, chunk_begin(chunk), chunk_begin(chunk + 1));
    }
  }
  work(std::size_t{0}, std::size_t{0}, chunk_begin(1));
  for (auto& worker : workers) worker.join();
}

// --- reading -----------------------------------------------------------------

enum ProjectKey : std::uint8_t {
  Id,
  Name,
  Path,
  CreatedAt,
  LastScanned,
  Files,
  DiskFolders,
  ExcludedPaths,
  Warnings,
  Folders,
  ProjectKeyCount,
};
constexpr std::size_t required_project_keys = Path + 1;
constexpr std::array<std::string_view, ProjectKeyCount> project_key_names = {
    "id", "name", "path", "createdAt", "lastScanned", "files", "diskFolders", "excludedPaths", "warnings", "folders"};

std::size_t project_key(std::string_view key) {
  for (std::size_t i = 0; i < ProjectKeyCount; ++i) {
    if (project_key_names[i] == key) return i;
  }
  return ProjectKeyCount;
}

// An array whose elements are all strings; anything else refuses the project.
std::optional<std::vector<std::string>> string_list(JsonView value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value.size());
  for (JsonView element : value.elements()) {
    if (!element.is_string()) return std::nullopt;
    list.emplace_back(element.as_string());
  }
  return list;
}

// Reads one present field of a project; false when its value refuses the project. The
// files are read apart from the project (`read_files`), so `files` is passed over here.
bool read_project_field(MediaProject& project, ProjectKey key, JsonView value) {
  switch (key) {
    case Id:
    case Name:
    case Path: {
      if (!value.is_string()) return false;
      std::string* fields[] = {&project.id, &project.name, &project.path};
      fields[key]->assign(value.as_string());
      return true;
    }
    case CreatedAt:
    case LastScanned:
      if (!value.is_number()) return false;
      (key == CreatedAt ? project.created_at : project.last_scanned) = value.as_double();
      return true;
    case Files:
      return true;
    case DiskFolders:
    case ExcludedPaths:
    case Warnings: {
      auto list = string_list(value);
      if (!list) return false;
      auto& field = key == DiskFolders ? project.disk_folders
                    : key == ExcludedPaths ? project.excluded_paths
                                           : project.warnings;
      field = std::move(*list);
      return true;
    }
    case Folders:
      project.folders = virtual_folders_from_json(value);
      return true;
    case ProjectKeyCount:
      break;
  }
  return true;
}

// A project from its object form; `files` receives the last "files" value when it is an
// array, whose elements are then the project's file records.
std::optional<MediaProject> project_from_object(JsonView object, std::optional<JsonView>& files) {
  std::array<std::optional<JsonView>, ProjectKeyCount> values;
  for (auto [key, value] : object.members()) {
    std::size_t which = project_key(key);
    if (which != ProjectKeyCount) values[which] = value;
  }
  MediaProject project;
  for (std::size_t i = 0; i < ProjectKeyCount; ++i) {
    if (!values[i]) {
      if (i < required_project_keys) return std::nullopt;
      continue;
    }
    if (!read_project_field(project, static_cast<ProjectKey>(i), *values[i])) return std::nullopt;
  }
  if (values[Files] && values[Files]->is_array()) files = values[Files];
  return project;
}

// A project from its positional form. Its files element must hold only readable records,
// but they are not kept: the positional form brings no files.
std::optional<MediaProject> project_from_array(JsonView array) {
  if (array.size() < required_project_keys || array.size() > ProjectKeyCount) return std::nullopt;
  MediaProject project;
  std::size_t i = 0;
  for (JsonView element : array.elements()) {
    auto key = static_cast<ProjectKey>(i++);
    if (key == Files) {
      if (!element.is_array()) return std::nullopt;
      for (JsonView record : element.elements()) {
        if (!media_file_from_json(record)) return std::nullopt;
      }
      continue;
    }
    if (!read_project_field(project, key, element)) return std::nullopt;
  }
  return project;
}

// The readable records among `candidates`, in their order.
std::vector<MediaFile> read_files(JsonView candidates) {
  std::vector<JsonView> views;
  views.reserve(candidates.size());
  for (JsonView candidate : candidates.elements()) views.push_back(candidate);

  std::vector<MediaFile> files(views.size());
  std::vector<unsigned char> read(views.size(), 0);
  for_each_chunk(views.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      auto file = media_file_from_json(views[i]);
      if (!file) continue;
      files[i] = std::move(*file);
      read[i] = 1;
    }
  });
  if (std::find(read.begin(), read.end(), 0) != read.end()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!read[i]) continue;
      if (kept != i) files[kept] = std::move(files[i]);
      ++kept;
    }
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(kept), files.end());
  }
  return files;
}

std::optional<MediaProject> project_from_json(JsonView value) {
  std::optional<MediaProject> project;
  std::optional<JsonView> files;
  if (value.is_object()) project = project_from_object(value, files);
  else if (value.is_array()) project = project_from_array(value);
  if (!project) return std::nullopt;

  if (files) project->files = read_files(*files);
  // The project folder itself is always one of the project's folders.
  if (std::find(project->disk_folders.begin(), project->disk_folders.end(), std::string()) ==
      project->disk_folders.end()) {
    project->disk_folders.insert(project->disk_folders.begin(), std::string());
  }
  project->temporary = false;
  return project;
}

// --- writing -----------------------------------------------------------------

// A stored time that is not finite would be written as null, which the reader refuses
// with the whole project; 0 stands for "not known" instead.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

// The file objects of a list, comma-separated, appended to `out` without brackets.
void append_file_objects(std::string& out, const std::vector<MediaFile>& files) {
  std::vector<std::string> chunks(chunk_count(files.size()));
  for_each_chunk(files.size(), [&](std::size_t chunk, std::size_t begin, std::size_t end) {
    std::string& text = chunks[chunk];
    // A writer at the top level writes no separators of its own.
    JsonWriter writer(text);
    for (std::size_t i = begin; i < end; ++i) {
      if (i != begin) text += ',';
      write_media_file(writer, files[i]);
    }
  });
  std::size_t total = out.size() + chunks.size();
  for (const auto& text : chunks) total += text.size();
  // Grow by doubling, so that a library of many projects is not copied once per project.
  if (total > out.capacity()) out.reserve(std::max(total, out.capacity() * 2));
  for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
    if (chunk > 0 && !chunks[chunk].empty()) out += ',';
    out += chunks[chunk];
  }
}

void write_string_list(JsonWriter& writer, std::string_view key, const std::vector<std::string>& list) {
  writer.key(key);
  writer.begin_array();
  for (const auto& text : list) writer.string(text);
  writer.end_array();
}

void write_project(JsonWriter& writer, std::string& out, const MediaProject& project) {
  writer.begin_object();
  writer.key("id");
  writer.string(project.id);
  writer.key("name");
  writer.string(project.name);
  writer.key("path");
  writer.string(project.path);
  writer.key("createdAt");
  writer.f64(finite_or_zero(project.created_at));
  writer.key("lastScanned");
  writer.f64(finite_or_zero(project.last_scanned));
  writer.key("files");
  // The compact writer keeps no layout of its own inside the array, so the file objects
  // written apart can be placed between its brackets as they are.
  writer.begin_array();
  append_file_objects(out, project.files);
  writer.end_array();
  write_string_list(writer, "diskFolders", project.disk_folders);
  write_string_list(writer, "excludedPaths", project.excluded_paths);
  write_string_list(writer, "warnings", project.warnings);
  if (!project.folders.empty()) {
    writer.key("folders");
    writer.begin_array();
    for (const auto& folder : project.folders) write_virtual_folder(writer, folder);
    writer.end_array();
  }
  writer.end_object();
}

}  // namespace

std::expected<Library, std::string> library_from_json(std::string text) {
  std::size_t marks = text.size() - skip_byte_order_marks(text).size();
  if (marks > 0) text.erase(0, marks);
  auto document = JsonDocument::parse(std::move(text));
  if (!document) return std::unexpected(std::move(document.error()));

  Library library;
  JsonView root = document->root();
  if (!root.is_object()) return library;
  std::optional<JsonView> version;
  std::optional<JsonView> projects;
  for (auto [key, value] : root.members()) {
    if (key == "version") version = value;
    else if (key == "projects") projects = value;
  }
  // Low 32 bits of any integer of 0 or more; the value is carried, never compared.
  if (version && version->is_uint()) library.version = static_cast<std::uint32_t>(version->as_uint());
  if (projects && projects->is_array()) {
    library.projects.reserve(projects->size());
    for (JsonView element : projects->elements()) {
      if (auto project = project_from_json(element)) library.projects.push_back(std::move(*project));
    }
  }
  return library;
}

std::string library_to_json_text(const Library& library) {
  std::string out;
  out.reserve(128);
  JsonWriter writer(out);
  writer.begin_object();
  writer.key("version");
  writer.uint(library.version);
  writer.key("projects");
  writer.begin_array();
  for (const auto& project : library.projects) {
    // The viewer's project of a loose folder is never saved.
    if (project.temporary) continue;
    write_project(writer, out, project);
  }
  writer.end_array();
  writer.end_object();
  return out;
}

std::expected<void, std::error_code> library_write_json(const std::filesystem::path& path,
                                                        const Library& library) {
  return write_file_atomically(path, library_to_json_text(library));
}

}  // namespace fotarium::core
