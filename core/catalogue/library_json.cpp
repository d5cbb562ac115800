// library.json: the whole catalogue in one compact JSON text, read forgivingly (a
// project or a file record that cannot be read is dropped, the rest is kept) and written
// atomically.
//
// A large library holds a hundred thousand file records, so both directions read and
// write the file records on several threads of the data-parallel pool, over chunks of
// the records of all projects taken together; the chunks are joined in list order, so
// the outcome is the same as that of one thread.
#include "core/catalogue/library_json.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/catalogue/media_file.h"
#include "core/catalogue/model.h"
#include "core/catalogue/virtual_folder.h"
#include "core/parallel.h"
#include "core/persist/atomic_write.h"
#include "core/persist/huge_pages.h"
#include "core/persist/json_fields.h"
#include "core/scan/paths.h"

namespace fotarium::core {

namespace {

// Below this many records per thread, starting threads costs more than it saves.
constexpr std::size_t records_per_thread = 4096;
constexpr unsigned most_threads = 8;

// How many chunks `for_each_chunk` cuts a list of `count` records into.
std::size_t chunk_count(std::size_t count) {
  return std::clamp<std::size_t>(count / records_per_thread, 1, processor_threads(most_threads, 1));
}

// Calls `work(chunk, begin, end)` for each of the `chunk_count(count)` consecutive
// chunks of [0, count), on as many threads as there are chunks. An exception thrown by
// one chunk is thrown again here.
template <typename Work>
void for_each_chunk(std::size_t count, Work work) {
  std::size_t chunks = chunk_count(count);
  auto chunk_begin = [&](std::size_t chunk) { return count * chunk / chunks; };
  parallel_indices(chunks, static_cast<unsigned>(chunks),
                   [&](std::size_t chunk) { work(chunk, chunk_begin(chunk), chunk_begin(chunk + 1)); });
}

// The last project whose first record (`first`, one entry per project and the total
// at the end) is at or before `record`; projects without records are passed over.
std::size_t project_of(const std::vector<std::size_t>& first, std::size_t record) {
  return static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), record) - first.begin()) - 1;
}

// Runs `side` and `main` side by side; both have finished on return.
template <typename Side, typename Main>
void run_side_by_side(Side side, Main main) {
  parallel_indices(2, 2, [&](std::size_t which) { which == 0 ? side() : main(); });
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
    "id",    "name",        "path",          "createdAt", "lastScanned",
    "files", "diskFolders", "excludedPaths", "warnings",  "folders"};

// Reads one present field of a project; false when its value refuses the project. The
// files are read apart from the project (`read_project_files`), so `files` is passed
// over here.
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
      auto list = json_string_list(value);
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
  std::array<std::optional<JsonView>, ProjectKeyCount> values = json_last_values(object, project_key_names);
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

// A project read from its object or positional form, before its files are read.
struct ProjectDraft {
  MediaProject project;
  std::optional<JsonView> files;  // the array of file candidates, when there is one
};

std::optional<ProjectDraft> project_from_json(JsonView value) {
  std::optional<MediaProject> project;
  std::optional<JsonView> files;
  if (value.is_object()) project = project_from_object(value, files);
  else if (value.is_array()) project = project_from_array(value);
  if (!project) return std::nullopt;

  // The project folder itself is always one of the project's folders.
  auto& folders = project->disk_folders;
  if (std::find(folders.begin(), folders.end(), std::string()) == folders.end()) {
    folders.insert(folders.begin(), std::string());
  }
  project->temporary = false;
  return ProjectDraft{std::move(*project), files};
}

// Reads the file candidates of every project into its `files`, dropping the records
// that cannot be read. The candidates of all projects are cut into one set of chunks,
// so that a library of many small projects is read on as many threads as one large one.
void read_project_files(std::vector<ProjectDraft>& drafts) {
  std::vector<std::size_t> first(drafts.size() + 1, 0);  // each project's first candidate
  for (std::size_t p = 0; p < drafts.size(); ++p) {
    first[p + 1] = first[p] + (drafts[p].files ? drafts[p].files->size() : 0);
  }
  // Listing the candidates walks the parsed nodes one record at a time, which waits on
  // memory; it runs beside the preparation of the records' storage.
  std::vector<JsonView> candidates;
  auto list_candidates = [&] {
    reserve_with_huge_pages(candidates, first.back());
    for (const auto& draft : drafts) {
      if (!draft.files) continue;
      for (JsonView candidate : draft.files->elements()) candidates.push_back(candidate);
    }
  };
  auto prepare_storage = [&] {
    for (std::size_t p = 0; p < drafts.size(); ++p) {
      reserve_with_huge_pages(drafts[p].project.files, first[p + 1] - first[p]);
    }
    // The records' memory is mapped in by all threads at once before it is filled.
    for_each_chunk(first.back(), [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t p = 0; p < drafts.size(); ++p) {
        std::size_t from = std::max(begin, first[p]);
        std::size_t to = std::min(end, first[p + 1]);
        if (from >= to) continue;
        populate_pages(drafts[p].project.files.data() + (from - first[p]), (to - from) * sizeof(MediaFile));
      }
    });
    for (std::size_t p = 0; p < drafts.size(); ++p) drafts[p].project.files.resize(first[p + 1] - first[p]);
  };
  run_side_by_side(list_candidates, prepare_storage);

  std::vector<unsigned char> read(candidates.size(), 0);
  for_each_chunk(candidates.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
    std::size_t p = project_of(first, begin);
    for (std::size_t i = begin; i < end; ++i) {
      while (i >= first[p + 1]) ++p;
      auto file = media_file_from_json(candidates[i]);
      if (!file) continue;
      drafts[p].project.files[i - first[p]] = std::move(*file);
      read[i] = 1;
    }
  });

  for (std::size_t p = 0; p < drafts.size(); ++p) {
    auto& files = drafts[p].project.files;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!read[first[p] + i]) continue;
      if (kept != i) files[kept] = std::move(files[i]);
      ++kept;
    }
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(kept), files.end());
  }
}

// --- writing -----------------------------------------------------------------

// The file objects of a run of one project's files, comma-separated, without brackets.
struct FileText {
  std::size_t project;  // index among the projects written
  std::string text;
};

// The file objects of every project written, on several threads over chunks of all
// their files together; in order of project, then of file.
std::vector<FileText> write_file_objects(const std::vector<const MediaProject*>& projects) {
  std::vector<std::size_t> first(projects.size() + 1, 0);
  for (std::size_t p = 0; p < projects.size(); ++p) first[p + 1] = first[p] + projects[p]->files.size();
  std::size_t count = first.back();

  std::vector<std::vector<FileText>> chunks(chunk_count(count));
  for_each_chunk(count, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
    std::size_t p = project_of(first, begin);
    for (std::size_t i = begin; i < end; ++p) {
      std::size_t run_end = std::min(end, first[p + 1]);
      if (i == run_end) continue;
      FileText& run = chunks[chunk].emplace_back(FileText{p, std::string()});
      // Room for the usual record; a large recipe makes the text grow.
      reserve_with_huge_pages(run.text, (run_end - i) * 512);
      // A writer at the top level writes no separators of its own.
      JsonWriter writer(run.text);
      const auto& files = projects[p]->files;
      for (std::size_t j = i; j < run_end; ++j) {
        if (j != i) run.text += ',';
        write_media_file(writer, files[j - first[p]]);
      }
      i = run_end;
    }
  });

  std::vector<FileText> texts;
  for (auto& chunk : chunks) {
    for (auto& run : chunk) texts.push_back(std::move(run));
  }
  return texts;
}

// About the length of a project's text apart from its files; the buffer grows when
// escapes make it longer.
std::size_t project_text_estimate(const MediaProject& project) {
  std::size_t size = project.id.size() + project.name.size() + project.path.size();
  for (const auto* list : {&project.disk_folders, &project.excluded_paths, &project.warnings}) {
    for (const auto& text : *list) size += text.size() + 3;
  }
  return size + project.folders.size() * 256;
}

// Writes one project; its file objects are the runs of `texts` from `next` on that
// belong to project `index`.
void write_project(JsonWriter& writer, std::string& out, const MediaProject& project, std::size_t index,
                   const std::vector<FileText>& texts, std::size_t& next) {
  writer.begin_object();
  writer.key("id");
  writer.string(project.id);
  writer.key("name");
  writer.string(project.name);
  writer.key("path");
  writer.string(project.path);
  writer.key("createdAt");
  write_json_time(writer, project.created_at);
  writer.key("lastScanned");
  write_json_time(writer, project.last_scanned);
  writer.key("files");
  // The compact writer keeps no layout of its own inside the array, so the file objects
  // written apart can be placed between its brackets as they are.
  writer.begin_array();
  for (bool first_run = true; next < texts.size() && texts[next].project == index; ++next) {
    if (!first_run) out += ',';
    out += texts[next].text;
    first_run = false;
  }
  writer.end_array();
  writer.key("diskFolders");
  write_json_string_list(writer, project.disk_folders);
  writer.key("excludedPaths");
  write_json_string_list(writer, project.excluded_paths);
  writer.key("warnings");
  write_json_string_list(writer, project.warnings);
  if (!project.folders.empty()) {
    writer.key("folders");
    writer.begin_array();
    for (const auto& folder : project.folders) write_virtual_folder(writer, folder);
    writer.end_array();
  }
  writer.end_object();
}

}  // namespace

std::expected<LibraryReading, std::string> read_library_json(std::string text) {
  std::size_t marks = text.size() - skip_byte_order_marks(text).size();
  if (marks > 0) text.erase(0, marks);
  auto document = JsonDocument::parse(std::move(text));
  if (!document) return std::unexpected(std::move(document.error()));

  LibraryReading reading;
  Library& library = reading.library;
  JsonView root = document->root();
  if (!root.is_object()) {
    reading.unread = "expected a library object";
    return reading;
  }
  std::optional<JsonView> version;
  std::optional<JsonView> projects;
  for (auto [key, value] : root.members()) {
    if (key == "version") version = value;
    else if (key == "projects") projects = value;
  }
  // Low 32 bits of any integer of 0 or more; the value is carried, never compared.
  if (version && version->is_uint()) library.version = static_cast<std::uint32_t>(version->as_uint());
  if (projects && !projects->is_array()) reading.unread = "expected a list of projects";
  if (projects && projects->is_array()) {
    std::vector<ProjectDraft> drafts;
    drafts.reserve(projects->size());
    for (JsonView element : projects->elements()) {
      if (auto draft = project_from_json(element)) drafts.push_back(std::move(*draft));
    }
    if (drafts.empty() && projects->size() > 0) reading.unread = "no project could be read";
    // The records are read on several threads; one that runs out of memory fails the
    // reading as a whole rather than leave a library with records missing.
    try {
      read_project_files(drafts);
    } catch (const std::bad_alloc&) {
      return std::unexpected(std::string("not enough memory for its file records"));
    } catch (const std::length_error&) {
      return std::unexpected(std::string("not enough memory for its file records"));
    }
    library.projects.reserve(drafts.size());
    for (auto& draft : drafts) library.projects.push_back(std::move(draft.project));
  }
  return reading;
}

std::expected<Library, std::string> library_from_json(std::string text) {
  auto reading = read_library_json(std::move(text));
  if (!reading) return std::unexpected(std::move(reading.error()));
  return std::move(reading->library);
}

std::string library_to_json_text(const Library& library) {
  // The viewer's project of a loose folder is never saved.
  std::vector<const MediaProject*> projects;
  for (const auto& project : library.projects) {
    if (!project.temporary) projects.push_back(&project);
  }
  std::vector<FileText> texts = write_file_objects(projects);

  // One buffer for the whole text: the file objects and room for the rest.
  std::size_t size = 128;
  for (const auto& run : texts) size += run.text.size() + 1;
  for (const auto* project : projects) size += 1024 + project_text_estimate(*project);
  std::string out;
  reserve_with_huge_pages(out, size);

  JsonWriter writer(out);
  writer.begin_object();
  writer.key("version");
  writer.uint(library.version);
  writer.key("projects");
  writer.begin_array();
  std::size_t next = 0;
  for (std::size_t p = 0; p < projects.size(); ++p) write_project(writer, out, *projects[p], p, texts, next);
  writer.end_array();
  writer.end_object();
  return out;
}

namespace {

// Whether `path` names the file at `kept`, however either is spelled.
bool names_kept_file(const std::filesystem::path& path, const std::filesystem::path& kept) {
  if (paths_equal(path.lexically_normal().native(), kept.lexically_normal().native())) return true;
  std::error_code error;
  return std::filesystem::equivalent(path, kept, error);
}

}  // namespace

std::expected<void, std::error_code> library_write_json(const std::filesystem::path& path,
                                                        const Library& library) {
  // The file it came from may still hold the user's catalogue: never write over it.
  if (library.keep_source_file && names_kept_file(path, library.source_path)) {
    return std::unexpected(std::make_error_code(std::errc::file_exists));
  }
  // The text is made on several threads; when one of them runs out of memory, nothing is
  // written and the previous file stays.
  std::string text;
  try {
    text = library_to_json_text(library);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  } catch (const std::length_error&) {
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  }
  return write_file_atomically(path, text);
}

}  // namespace fotarium::core
