#include "core/scan/scan.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "core/catalogue/library.h"
#include "core/parallel.h"
#include "core/persist/data_folders.h"
#include "core/scan/folder_listing.h"
#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/scan/xmp.h"
#include "core/text/natural_order.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

// What one XMP job found: the record it belongs to and the marks read.
struct XmpReadResult {
  std::size_t record_index;
  FileMark mark;
};

// Pictures whose embedded XMP packet may hold marks.
constexpr std::array<std::string_view, 10> embedded_xmp_extensions = {"jpeg", "heic", "heif", "tiff", "webp",
                                                                      "avif", "jpg",  "hif",  "tif",  "png"};

constexpr std::array<std::string_view, 6> skipped_names = {
    "thumbs.db", "desktop.ini", "ehthumbs.db", "$recycle.bin", "ehthumbs_vista.db", "system volume information"};

// A project at "/" has the empty text as its root; the system lists it as "/".
const char* listable(const std::string& folder) { return folder.empty() ? "/" : folder.c_str(); }

bool is_existing_folder(const std::string& folder) {
  struct stat info {};
  return ::stat(listable(folder), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string limit_message(const ScanLimits& limits) {
  return fmt::format(
      "The scan limit was reached ({} files, {} entries, or 2 minutes). Choose a smaller source folder. The "
      "previous scan was kept.",
      format_integer_grouped(static_cast<std::int64_t>(limits.max_files)),
      format_integer_grouped(static_cast<std::int64_t>(limits.max_entries)));
}

bool over_limits(const ScanContext& context) {
  const ScanLimits& limits = context.limits;
  if (context.entries_seen > limits.max_entries) return true;
  if (context.records.size() >= limits.max_files) return true;
  auto elapsed = std::chrono::steady_clock::now() - context.start;
  // A clock that reads earlier than the start counts as no time at all.
  if (elapsed < std::chrono::steady_clock::duration::zero()) elapsed = std::chrono::steady_clock::duration::zero();
  return elapsed > limits.max_time;
}

bool inside_storage(const ScanContext& context, std::string_view full_path) {
  return std::any_of(context.storage_folders.begin(), context.storage_folders.end(),
                     [&](const std::string& storage) { return path_is_inside(storage, full_path); });
}

bool within_excluded(const std::vector<std::string>& excluded, std::string_view relative_path) {
  return std::any_of(excluded.begin(), excluded.end(),
                     [&](const std::string& folder) { return path_is_within(relative_path, folder); });
}

// A folder that cannot be listed keeps what the snapshot knew of it, so that a folder
// that is unreadable for a moment does not empty the catalogue there.
void keep_previous_contents(ScanContext& context, const std::string& relative) {
  for (const MediaFile& file : context.project.files) {
    if (!path_is_within(file.relative_path, relative)) continue;
    context.records.push_back({file.relative_path, file.size, file.modified, &file, true});
  }
  for (const std::string& folder : context.project.disk_folders) {
    if (path_is_within(folder, relative)) context.folders.insert(folder);
  }
}

bool wants_xmp_job(std::string_view name, bool folder_has_xmp) {
  std::string lowered = file_extension_lower(name);
  if (media_kind_for_extension(lowered) != MediaKind::Image) return false;
  std::string extension = normalize_extension(lowered);
  if (std::find(embedded_xmp_extensions.begin(), embedded_xmp_extensions.end(), extension) !=
      embedded_xmp_extensions.end()) {
    return true;
  }
  // A RAW file keeps its marks in a sidecar, which only a folder holding one can have.
  return folder_has_xmp && is_raw_extension(extension);
}

unsigned xmp_thread_count(std::size_t jobs) {
  std::size_t threads = processor_threads(8);
  threads = std::min(threads, (jobs + 15) / 16);
  return static_cast<unsigned>(std::max<std::size_t>(threads, 1));
}

// Appends `text` to the scan's warnings within their cap.
void push_warning(std::vector<std::string>& warnings, std::string text) {
  if (warnings.size() < max_scan_warnings) {
    warnings.push_back(std::move(text));
  } else if (warnings.size() == max_scan_warnings) {
    warnings.emplace_back(warnings_omitted_notice);
  }
}

// Reads the marks of the queued pictures on a few threads, the results in job order. A
// picture whose reading fails (a sidecar that is no file or too large, even want of
// memory) keeps empty marks and gives a warning; the others are read all the same.
std::vector<XmpReadResult> run_xmp_stage(const std::vector<XmpReadJob>& jobs, const std::deque<ScanRecord>& records,
                                         const std::atomic<bool>& stop, std::vector<std::string>& warnings) {
  static const SidecarNames no_sidecars;
  std::vector<std::optional<FileMark>> marks(jobs.size());
  std::vector<unsigned char> failed(jobs.size(), 0);
  parallel_indices(jobs.size(), xmp_thread_count(jobs.size()), [&](std::size_t index) {
    if (stop.load(std::memory_order_relaxed)) return;
    const XmpReadJob& job = jobs[index];
    try {
      auto read = read_xmp_mark(job.path, job.sidecars ? *job.sidecars : no_sidecars);
      if (read) {
        marks[index] = *read;
      } else {
        failed[index] = 1;
      }
    } catch (const std::exception&) {
      failed[index] = 1;
    }
  });
  std::vector<XmpReadResult> results;
  for (std::size_t index = 0; index < jobs.size(); ++index) {
    if (marks[index]) results.push_back({jobs[index].record_index, *marks[index]});
    if (failed[index]) {
      push_warning(warnings, fmt::format("Could not read the XMP marks of {}; it was added without them.",
                                         records[jobs[index].record_index].relative_path));
    }
  }
  return results;
}

MediaFile media_file_at(const MediaProject& project, std::string relative_path, std::uint64_t size, double modified) {
  MediaFile file;
  file.relative_path = std::move(relative_path);
  std::string_view relative = file.relative_path;
  std::size_t cut = relative.rfind('/');
  file.name = std::string(cut == std::string_view::npos ? relative : relative.substr(cut + 1));
  file.extension = file_extension_lower(file.name);
  file.kind = media_kind_for_extension(file.extension);
  file.id = file_id_for(project.id, relative);
  std::string_view root = without_trailing_separators(project.path);
  file.path.reserve(root.size() + 1 + relative.size());
  file.path.append(root).append("/").append(relative);
  file.size = size;
  // library.json cannot hold a time that is not a number; the record would be lost.
  file.modified = std::isfinite(modified) ? modified : 0;
  return file;
}

// `natural_compare`, after passing over the ASCII bytes that both texts share up to the
// last one that is no digit. Paths of one folder share long prefixes; the order of the
// rest is the order of the whole, since the shared part compares equal character by
// character and ends outside any run of digits.
std::strong_ordering natural_compare_paths(std::string_view a, std::string_view b) {
  std::size_t limit = std::min(a.size(), b.size());
  std::size_t same = 0;
  // Eight bytes at a time while they are equal and ASCII.
  while (same + 8 <= limit) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + same, 8);
    std::memcpy(&y, b.data() + same, 8);
    if (x != y || (x & 0x8080808080808080ULL) != 0) break;
    same += 8;
  }
  while (same < limit && a[same] == b[same] && static_cast<unsigned char>(a[same]) < 0x80) ++same;
  while (same > 0 && a[same - 1] >= '0' && a[same - 1] <= '9') --same;
  return natural_compare(a.substr(same), b.substr(same));
}

// Positions of the items in the order of `natural_compare` of their keys (stable).
// Sorting positions over a compact list of keys spares moving large records around and
// reading them scattered through memory.
template <class Items, class Key>
std::vector<std::uint32_t> natural_order_of(const Items& items, Key key) {
  std::vector<std::string_view> keys;
  keys.reserve(items.size());
  for (const auto& item : items) keys.push_back(key(item));
  std::vector<std::uint32_t> order(items.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return natural_compare_paths(keys[a], keys[b]) < 0; });
  return order;
}

// Room for `count` records. A catalogue's record list runs to tens of megabytes that are
// all written at once; backing it with large pages where the system offers them spares
// one page fault per 4 KiB, which costs more than the rest of the work on some systems.
void reserve_records(std::vector<MediaFile>& records, std::size_t count) {
  records.reserve(count);
  constexpr std::uintptr_t page = 4096;
  std::size_t bytes = records.capacity() * sizeof(MediaFile);
  if (bytes < (std::size_t{4} << 20)) return;
  auto begin = (reinterpret_cast<std::uintptr_t>(records.data()) + page - 1) & ~(page - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(records.data()) + bytes) & ~(page - 1);
  // Only a hint: where large pages are not offered, nothing changes.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The project's records from what the walk found, made once each in the project's
// order, with the marks that the XMP stage read for new pictures.
std::vector<MediaFile> make_scan_records(const MediaProject& project, std::deque<ScanRecord>& found,
                                         const std::vector<XmpReadResult>& marks) {
  std::vector<const FileMark*> read_marks;
  if (!marks.empty()) {
    read_marks.assign(found.size(), nullptr);
    for (const XmpReadResult& result : marks) read_marks[result.record_index] = &result.mark;
  }
  std::vector<std::uint32_t> order =
      natural_order_of(found, [](const ScanRecord& item) -> std::string_view { return item.relative_path; });
  std::vector<MediaFile> files;
  reserve_records(files, found.size());
  for (std::uint32_t index : order) {
    ScanRecord& item = found[index];
    if (item.kept) {
      files.push_back(*item.earlier);
      continue;
    }
    MediaFile file = media_file_at(project, std::move(item.relative_path), item.size, item.modified);
    if (item.earlier != nullptr) {
      carry_over_file_data(file, *item.earlier);
    } else if (!read_marks.empty() && read_marks[index] != nullptr) {
      file.rating = read_marks[index]->rating;
      file.flag = read_marks[index]->flag;
    }
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace

std::vector<std::string> app_storage_folders() { return {strip_verbatim_prefix(data_dir()), strip_verbatim_prefix(cache_dir())}; }

void push_scan_warning(ScanContext& context, std::string text) { push_warning(context.warnings, std::move(text)); }

bool is_skipped_entry_name(std::string_view name) {
  if (!name.empty() && name.front() == '.') return true;
  if (name.starts_with("~$")) return true;
  // Full lower-casing can turn a few non-ASCII letters into ASCII ones (the Kelvin sign
  // into "k"), so only ASCII names take the quick comparison.
  std::string lowered_storage;
  std::string_view lowered = name;
  bool ascii = is_ascii(name);
  if (!ascii) {
    lowered_storage = to_lower_full(name);
    lowered = lowered_storage;
  }
  auto same = [&](std::string_view listed) {
    return ascii ? equals_ignoring_ascii_case(lowered, listed) : lowered == listed;
  };
  if (std::any_of(skipped_names.begin(), skipped_names.end(), same)) return true;
  // The folder in which a locked folder keeps its sealed files.
  constexpr std::string_view vault = ".ztvault";
  if (lowered.size() <= vault.size() - 1) return false;
  return ascii ? ends_with_ignoring_ascii_case(lowered, vault) : lowered.ends_with(vault);
}

std::string file_id_for(std::string_view project_id, std::string_view relative_path) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  auto add = [&hash](std::string_view bytes) {
    for (char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ULL;
    }
  };
  add(project_id);
  add("|");
  add(relative_path);
  std::array<char, 16> digits{};
  auto end = std::to_chars(digits.data(), digits.data() + digits.size(), hash, 16).ptr;
  return std::string(digits.data(), end);
}

MediaFile make_media_file(const MediaProject& project, std::string_view relative_path, std::uint64_t size,
                          double modified) {
  return media_file_at(project, std::string(relative_path), size, modified);
}

void carry_over_file_data(MediaFile& fresh, const MediaFile& old) {
  fresh.id = old.id;
  fresh.favorite = old.favorite;
  fresh.marked = old.marked;
  fresh.folder_ids = old.folder_ids;
  // The edit recipe lives only in the catalogue; a rescan must never drop it.
  fresh.image_edit = old.image_edit;
  if (fresh.kind == MediaKind::Image) {
    fresh.flag = old.flag;
    fresh.rating = old.rating;
  }
  // Facts read from the file stay true only while the file is unchanged; otherwise the
  // metadata readers read them again.
  if (fresh.size == old.size && fresh.modified == old.modified) {
    fresh.captured = old.captured;
    fresh.duration = old.duration;
    fresh.gps = old.gps;
    fresh.width = old.width;
    fresh.height = old.height;
    fresh.panorama = old.panorama;
  }
}

void project_add_disk_folder(MediaProject& project, std::string_view folder) {
  std::optional<std::string> relative = relative_path_under(project.path, folder);
  if (!relative) return;
  std::set<std::string> folders(project.disk_folders.begin(), project.disk_folders.end());
  std::string_view ancestor = *relative;
  while (!ancestor.empty()) {
    folders.emplace(ancestor);
    std::size_t cut = ancestor.rfind('/');
    ancestor = cut == std::string_view::npos ? std::string_view() : ancestor.substr(0, cut);
  }
  folders.emplace();
  project.disk_folders = folder_set_to_list(folders);
  sort_texts_naturally(project.disk_folders);
}

std::expected<void, ScanError> walk_folder(ScanContext& context, const std::string& folder, const std::string& relative,
                                           unsigned level) {
  if (level > context.limits.max_depth) {
    return std::unexpected(ScanError::with_message(fmt::format(
        "The folder is nested more than {} levels deep. Choose a smaller source folder.", context.limits.max_depth)));
  }
  context.folders.insert(relative);

  auto listing = list_directory_entries(listable(folder));
  if (!listing) {
    if (level == 0) {
      return std::unexpected(
          ScanError::with_message(fmt::format("Could not scan {}: {}", listable(context.root), listing.error())));
    }
    keep_previous_contents(context, relative);
    push_scan_warning(context, fmt::format("Could not read {}; any previously indexed files were kept.", relative));
    return {};
  }
  std::vector<DirEntryInfo>& entries = *listing;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirEntryInfo& a, const DirEntryInfo& b) { return a.name < b.name; });

  // RAW files have sidecars only in folders that hold an XMP file; their jobs then share
  // this folder's sidecar names, so the folder is not looked through again per picture.
  std::shared_ptr<SidecarNames> sidecars;
  bool folder_has_xmp = std::any_of(entries.begin(), entries.end(), [](const DirEntryInfo& entry) {
    return entry.name_is_text && entry.name.size() > 4 && ends_with_ignoring_ascii_case(entry.name, ".xmp");
  });
  if (folder_has_xmp) sidecars = std::make_shared<SidecarNames>();

  std::string_view base = without_trailing_separators(folder);
  for (const DirEntryInfo& entry : entries) {
    if (context.stop.load(std::memory_order_relaxed)) return std::unexpected(ScanError::stopped());
    ++context.entries_seen;
    if (over_limits(context)) return std::unexpected(ScanError::with_message(limit_message(context.limits)));
    if (is_skipped_entry_name(entry.name)) continue;

    std::string relative_path;
    relative_path.reserve(relative.size() + 1 + entry.name.size());
    if (!relative.empty()) relative_path.append(relative).append("/");
    relative_path.append(entry.name);
    if (!entry.name_is_text) {
      // The catalogue keeps paths as text: this name, read as text, would name no file
      // (nor the folder's files), and another name that reads alike would share its record.
      push_scan_warning(context, "Skipped a name that isn’t valid UTF-8: " + relative_path);
      continue;
    }
    std::string full_path;
    if (entry.is_dir) {
      full_path.reserve(base.size() + 1 + entry.name.size());
      full_path.append(base).append("/").append(entry.name);
      if (inside_storage(context, full_path)) continue;
    }
    if (within_excluded(context.excluded, relative_path)) {
      // An excluded folder stays known, so that it can be included again.
      if (entry.is_dir) context.folders.insert(std::move(relative_path));
      continue;
    }
    if (entry.hidden_or_system) continue;
    if (entry.is_reparse_point) {
      push_scan_warning(context, "Skipped symbolic link: " + relative_path);
      continue;
    }
    if (entry.is_dir) {
      auto walked = walk_folder(context, full_path, relative_path, level + 1);
      if (!walked) return walked;
      continue;
    }
    // Pipes, sockets and devices hold no media, and opening one could block.
    if (!entry.is_file) continue;

    auto existing = context.existing.find(relative_path);
    const MediaFile* earlier = existing == context.existing.end() ? nullptr : existing->second;
    if (earlier == nullptr && context.read_xmp && wants_xmp_job(entry.name, folder_has_xmp)) {
      std::string picture_path;
      picture_path.reserve(base.size() + 1 + entry.name.size());
      picture_path.append(base).append("/").append(entry.name);
      context.xmp_jobs.push_back({std::move(picture_path), context.records.size(), sidecars});
    }
    context.records.push_back({std::move(relative_path), entry.size, entry.modified, earlier, false});
  }

  if (sidecars) {
    // A sidecar must be named exactly as text to be found again by its path.
    std::vector<std::string> names;
    for (const DirEntryInfo& entry : entries) {
      if (entry.name_is_text) names.push_back(entry.name);
    }
    *sidecars = SidecarNames(names);
  }
  return {};
}

std::expected<MediaProject, ScanError> scan_project_folder(MediaProject snapshot,
                                                           const std::vector<std::string>& storage_folders,
                                                           bool read_xmp, const std::atomic<bool>& stop,
                                                           const ScanLimits& limits) {
  std::string root(without_trailing_separators(snapshot.path));
  if (snapshot.path.empty() || !is_existing_folder(root)) {
    return std::unexpected(ScanError::with_message(
        fmt::format("Cannot access project folder {}. Reconnect the folder and scan again.", snapshot.path)));
  }

  std::deque<ScanRecord> found;
  std::set<std::string> folders;
  std::vector<std::string> warnings;
  std::vector<XmpReadJob> xmp_jobs;
  {
    ScanContext context(snapshot, stop);
    context.root = root;
    context.storage_folders = storage_folders;
    context.excluded = project_excluded_paths(snapshot);
    context.existing.reserve(snapshot.files.size());
    for (const MediaFile& file : snapshot.files) context.existing.insert_or_assign(file.relative_path, &file);
    context.read_xmp = read_xmp;
    context.limits = limits;
    context.start = std::chrono::steady_clock::now();

    auto walked = walk_folder(context, context.root, "", 0);
    if (!walked) return std::unexpected(std::move(walked.error()));
    found = std::move(context.records);
    folders = std::move(context.folders);
    warnings = std::move(context.warnings);
    xmp_jobs = std::move(context.xmp_jobs);
  }

  if (!is_existing_folder(root)) {
    return std::unexpected(
        ScanError::with_message("The project folder disappeared during the scan. The previous scan was kept."));
  }

  std::vector<XmpReadResult> marks;
  if (!xmp_jobs.empty()) {
    marks = run_xmp_stage(xmp_jobs, found, stop, warnings);
    if (stop.load()) return std::unexpected(ScanError::stopped());
  }

  std::vector<MediaFile> files = make_scan_records(snapshot, found, marks);
  MediaProject result = std::move(snapshot);
  result.files = std::move(files);
  result.disk_folders = folder_set_to_list(folders);
  sort_texts_naturally(result.disk_folders);
  result.warnings = std::move(warnings);
  result.last_scanned = now_ms();
  return result;
}

// --- Merging a scan ---------------------------------------------------------------

MediaProject merge_scan_result(MediaProject scanned, const MediaProject& current) {
  // Exclusions apply only to folders that the scan found on disk; one made while the
  // scan ran counts as well as those the scan saw.
  std::vector<std::string> excluded = project_excluded_paths(scanned);
  for (std::string& folder : project_excluded_paths(current)) {
    if (std::find(excluded.begin(), excluded.end(), folder) == excluded.end()) excluded.push_back(std::move(folder));
  }
  std::erase_if(excluded, [&](const std::string& folder) {
    return std::find(scanned.disk_folders.begin(), scanned.disk_folders.end(), folder) == scanned.disk_folders.end();
  });
  auto file_passes = [&](std::string_view path) { return !within_excluded(excluded, path); };
  auto folder_passes = [&](std::string_view path) {
    return std::none_of(excluded.begin(), excluded.end(), [&](const std::string& folder) {
      return folder.size() < path.size() && path_is_within(path, folder);
    });
  };

  std::unordered_map<std::string_view, const MediaFile*> index;
  index.reserve(current.files.size());
  for (const MediaFile& file : current.files) index.insert_or_assign(file.relative_path, &file);

  std::size_t hidden = std::count_if(current.files.begin(), current.files.end(),
                                     [&](const MediaFile& file) { return !file_passes(file.relative_path); });
  std::size_t found = std::count_if(scanned.files.begin(), scanned.files.end(),
                                    [&](const MediaFile& file) { return file_passes(file.relative_path); });
  std::vector<MediaFile> files;
  reserve_records(files, hidden + found);
  // Records hidden by an exclusion keep all their data for when the folder comes back.
  for (const MediaFile& file : current.files) {
    if (!file_passes(file.relative_path)) files.push_back(file);
  }
  for (MediaFile& file : scanned.files) {
    if (!file_passes(file.relative_path)) continue;
    auto known = index.find(file.relative_path);
    // Marks made while the scan ran are in the current record.
    if (known != index.end()) carry_over_file_data(file, *known->second);
    files.push_back(std::move(file));
  }
  sort_files_naturally(files);

  std::set<std::string> folders;
  for (std::string& folder : scanned.disk_folders) {
    if (folder_passes(folder)) folders.insert(std::move(folder));
  }
  for (const std::string& folder : current.disk_folders) {
    if (!folder_passes(folder)) folders.insert(folder);
  }
  folders.emplace();

  // Everything of the current project but what a scan decides; its files are not copied
  // whole only to be replaced.
  MediaProject merged;
  merged.id = current.id;
  merged.name = current.name;
  merged.path = current.path;
  merged.created_at = current.created_at;
  merged.last_scanned = scanned.last_scanned;
  merged.files = std::move(files);
  merged.disk_folders = folder_set_to_list(folders);
  sort_texts_naturally(merged.disk_folders);
  merged.excluded_paths = current.excluded_paths;
  merged.warnings = std::move(scanned.warnings);
  merged.folders = current.folders;
  merged.temporary = current.temporary;
  return merged;
}

bool scan_result_unchanged(const MediaProject& merged, const MediaProject& current) {
  if (merged.files.size() != current.files.size()) return false;
  for (std::size_t i = 0; i < merged.files.size(); ++i) {
    const MediaFile& a = merged.files[i];
    const MediaFile& b = current.files[i];
    // A time that is not a number never equals anything, so such a record counts as changed.
    if (a.relative_path != b.relative_path || a.size != b.size || !(a.modified == b.modified) || a.kind != b.kind) {
      return false;
    }
  }
  return merged.disk_folders == current.disk_folders && merged.warnings == current.warnings;
}

std::expected<bool, std::string> rescan_project_in_place(Library& library, std::string_view project_id,
                                                         MediaProject scanned, bool only_if_changed) {
  MediaProject* current = find_project(library, project_id);
  if (current == nullptr) return std::unexpected(std::string(project_not_found));
  MediaProject merged = merge_scan_result(std::move(scanned), *current);
  if (only_if_changed && scan_result_unchanged(merged, *current)) return false;
  *current = std::move(merged);
  note_structure_change(library);
  return true;
}

// --- The project's file order ---------------------------------------------------

namespace {

// Puts items[order[i]] at position i, moving each item once.
template <class T>
void apply_order(std::vector<T>& items, std::vector<std::uint32_t>& order) {
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    T held = std::move(items[start]);
    std::uint32_t at = start;
    while (true) {
      std::uint32_t from = order[at];
      order[at] = at;
      if (from == start) {
        items[at] = std::move(held);
        break;
      }
      items[at] = std::move(items[from]);
      at = from;
    }
  }
}

}  // namespace

void sort_files_naturally(std::vector<MediaFile>& files) {
  auto order = natural_order_of(files, [](const MediaFile& file) -> std::string_view { return file.relative_path; });
  apply_order(files, order);
}

void sort_texts_naturally(std::vector<std::string>& texts) {
  auto order = natural_order_of(texts, [](const std::string& text) -> std::string_view { return text; });
  apply_order(texts, order);
}

}  // namespace fotarium::core
