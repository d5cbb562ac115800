#include "core/view/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <string_view>
#include <unordered_set>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include "core/catalogue/folder_membership.h"
#include "core/scan/paths.h"
#include "core/text/natural_order.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"
#include "core/view/date_range.h"
#include "core/view/location.h"
#include "core/view/mark_labels.h"
#include "core/view/view_groups.h"
#include "core/view/view_order.h"

namespace fotarium::core {

#if defined(__SANITIZE_THREAD__)
namespace {
// libtbb hands finished work back to the caller through code built without
// ThreadSanitizer, which then sees a worker's reads of the files and the caller's later
// free of them with nothing between. Under it the views are worked out on the calling
// thread alone, so that its reports are about our own threads.
const tbb::global_control tbb_on_the_calling_thread(tbb::global_control::max_allowed_parallelism, 1);
}  // namespace
#endif

namespace {

constexpr std::string_view kSeparator = " \u00b7 ";

bool is_photo(const MediaFile& file) { return file.kind == MediaKind::Image; }
bool is_photo_or_video(const MediaFile& file) {
  return file.kind == MediaKind::Image || file.kind == MediaKind::Video;
}

bool has_no_upper_or_non_ascii(std::string_view text) {
  return std::ranges::all_of(
      text, [](char c) { return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z'); });
}

// Whether the lower-cased text contains `needle`, which is lower-cased already. ASCII
// text is lowered letter by letter on the fly; only other text goes through the full
// case mapping.
bool lowered_contains(std::string_view text, std::string_view needle) {
  if (!is_ascii(text)) return to_lower_full(text).find(needle) != std::string::npos;
  const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                 [](char a, char b) { return ascii_lower(a) == b; });
  return found != text.end();
}

// The extension as the view counts and filters it: every leading "." removed, fully
// lower-cased. The scan stores extensions lower-cased already, so the text itself is
// mostly the answer; `buffer` holds it otherwise.
std::string_view extension_key(std::string_view extension, std::string& buffer) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  if (has_no_upper_or_non_ascii(extension)) return extension;
  buffer = to_lower_full(extension);
  return buffer;
}

// The folder of a relative path: everything before its last "/", empty at the top level.
std::string_view folder_of(std::string_view relative_path) {
  const std::size_t cut = relative_path.rfind('/');
  return cut == std::string_view::npos ? std::string_view() : relative_path.substr(0, cut);
}

// The ids of the files in excluded virtual folders. Most files are in none, and a bit
// for a cheap signature of the id (its length and its first and last eight bytes) turns
// them away without hashing the whole id.
class ExcludedIds {
 public:
  void assign(std::unordered_set<std::string> ids) {
    ids_ = std::move(ids);
    bits_.assign(ids_.empty() ? 0 : kBits / 64, 0);
    for (const std::string& id : ids_) bits_[signature(id) / 64] |= std::uint64_t{1} << (signature(id) % 64);
  }
  bool contains(const std::string& id) const {
    if (ids_.empty()) return false;
    const std::size_t bit = signature(id);
    if ((bits_[bit / 64] >> (bit % 64) & 1) == 0) return false;
    return ids_.contains(id);
  }

 private:
  static constexpr unsigned kBitsLog = 16;
  static constexpr std::size_t kBits = std::size_t{1} << kBitsLog;
  static std::size_t signature(std::string_view id) {
    const std::size_t take = std::min<std::size_t>(id.size(), 8);
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, id.data(), take);
    std::memcpy(&last, id.data() + id.size() - take, take);
    const std::uint64_t mixed = (first * 0x9E3779B97F4A7C15ULL) ^ (last * 0xC2B2AE3D27D4EB4FULL) ^ id.size();
    return static_cast<std::size_t>((mixed * 0xFF51AFD7ED558CCDULL) >> (64 - kBitsLog));
  }

  std::unordered_set<std::string> ids_;
  std::vector<std::uint64_t> bits_;
};

// What stage 1 needs besides the file: worked out once per evaluation.
struct Scope {
  // Excluded disk folders that hide their files: those the selected folder does not lie in.
  std::vector<std::string> hiding_folders;
  const TextSet* id_set = nullptr;
  // The selected virtual folder: a manual folder's id, a smart folder's rule, or neither
  // when the id names no folder (which admits nothing).
  bool virtual_selected = false;
  const std::string* manual_id = nullptr;
  std::optional<RuleMatcher> rule;
  ExcludedIds excluded_ids;  // files of excluded virtual folders
  bool favorites_section = false;
  bool marked_section = false;
  const std::string* folder = nullptr;
  bool this_folder_only = false;
  bool date_active = false;
  DateSpan date_span;
  std::string search;  // trimmed and lower-cased; empty for no search
};

Scope prepare_scope(const MediaProject& project, const ViewQuery& query) {
  Scope scope;
  const std::optional<std::string>& folder = query.folder;
  for (std::string& excluded : project_excluded_paths(project)) {
    // Browsing inside an excluded folder shows its files.
    const bool browsing_inside = folder && !folder->empty() && path_is_within(*folder, excluded);
    if (!browsing_inside) scope.hiding_folders.push_back(std::move(excluded));
  }
  if (query.id_set) scope.id_set = &*query.id_set;
  if (query.virtual_folder_id) {
    scope.virtual_selected = true;
    const auto found = std::ranges::find(project.folders, *query.virtual_folder_id, &VirtualFolder::id);
    if (found != project.folders.end()) {
      if (found->type == FolderType::Smart) {
        scope.rule = compile_folder_rule(found->rules);
      } else {
        scope.manual_id = &found->id;
      }
    }
  } else {
    scope.excluded_ids.assign(excluded_folder_file_ids(project));
  }
  scope.favorites_section = query.favorites_section;
  scope.marked_section = query.marked_section;
  if (folder) scope.folder = &*folder;
  scope.this_folder_only = query.filters.this_folder_only;
  scope.date_active = !date_range_restricts_nothing(query.filters.dates);
  if (scope.date_active) scope.date_span = date_range_span(query.filters.dates, query.now);
  scope.search = to_lower_full(trim_white_space(query.search));
  return scope;
}

// The excluded-folder, id, virtual folder and section checks of stage 1, which come
// before the folder counts.
bool passes_selection(const Scope& scope, const MediaFile& file) {
  for (const std::string& excluded : scope.hiding_folders) {
    if (path_is_within(file.relative_path, excluded)) return false;
  }
  if (scope.id_set && !scope.id_set->contains(file.id)) return false;
  if (scope.virtual_selected) {
    if (scope.manual_id) {
      if (std::ranges::find(file.folder_ids, *scope.manual_id) == file.folder_ids.end()) return false;
    } else if (!scope.rule || !folder_rule_matches(*scope.rule, file)) {
      return false;
    }
  } else if (scope.excluded_ids.contains(file.id)) {
    return false;
  }
  if (scope.favorites_section && !file.favorite) return false;
  if (scope.marked_section && !file.marked) return false;
  return true;
}

// What stage 2 needs besides the file.
struct Toolbar {
  std::optional<CullFilter> cull;
  std::optional<std::uint8_t> min_rating;
  FilterKind kind = FilterKind::All;
  bool favorites_only = false;
  bool panoramas = false;
  std::optional<TextSet> types;
  std::optional<bool> uploaded;
  bool nearby = false;
};

Toolbar prepare_toolbar(const ProjectFilters& filters) {
  // A lowest rating of 0 still keeps to photos: it shows every photo and nothing else.
  Toolbar toolbar{filters.cull, filters.min_rating, filters.kind, filters.favorites_only,
                  filters.panoramas, std::nullopt, filters.uploaded, filters.nearby};
  if (!filters.types.empty()) {
    TextSet types;
    for (const std::string& type : filters.types) types.insert(normalize_extension(type));
    toolbar.types = std::move(types);
  }
  return toolbar;
}

bool passes_flag_and_rating(const Toolbar& toolbar, const MediaFile& file) {
  if (!toolbar.cull && !toolbar.min_rating) return true;
  if (!is_photo(file)) return false;
  if (toolbar.cull) {
    switch (*toolbar.cull) {
      case CullFilter::Picks:
        if (file.flag != Flag::Pick) return false;
        break;
      case CullFilter::Rejects:
        if (file.flag != Flag::Reject) return false;
        break;
      case CullFilter::Unflagged:
        if (file.flag) return false;
        break;
    }
  }
  return !toolbar.min_rating || file.rating.value_or(0) >= *toolbar.min_rating;
}

// The toolbar filters but the online one, which waits for the nearby search over all
// scope files. All filters must hold, so the order of testing changes no answer.
bool passes_toolbar_offline(const Toolbar& toolbar, const MediaFile& file, std::string& buffer) {
  if (!passes_flag_and_rating(toolbar, file)) return false;
  if (toolbar.kind == FilterKind::Images && file.kind != MediaKind::Image) return false;
  if (toolbar.kind == FilterKind::Videos && file.kind != MediaKind::Video) return false;
  if (toolbar.favorites_only && !file.favorite) return false;
  if (toolbar.panoramas && file.panorama != true) return false;
  return !toolbar.types || toolbar.types->contains(extension_key(file.extension, buffer));
}

// What the passes after stage 1 need to know of a scope file, noted while its record is
// at hand: the records are large and far apart, and touching each again costs more than
// the work done with it.
struct Note {
  static constexpr std::uint8_t kUploaded = 1;        // its path is in the uploaded set
  static constexpr std::uint8_t kPhotoOrVideo = 2;
  static constexpr std::uint8_t kPassesOffline = 4;   // passes every toolbar filter but the online one
  static constexpr std::uint8_t kPhoto = 8;
  static constexpr std::uint8_t kPick = 16;
  static constexpr std::uint8_t kReject = 32;
  std::uint8_t bits = 0;
  std::uint8_t rating = 0;  // 1 to 5, else 0
};

// Counts of scope files, as the view reports them; summed over stretches of the files.
struct ScopeCounts {
  std::array<std::uint64_t, 5> kinds{};
  std::uint64_t favorite = 0;
  std::uint64_t panorama = 0;
  std::uint64_t pick = 0;
  std::uint64_t reject = 0;
  std::uint64_t unflagged = 0;
  std::array<std::uint64_t, 5> rated_at_least{};
  std::uint64_t uploaded = 0;
  std::uint64_t not_uploaded = 0;
  std::uint64_t folder_total = 0;
  std::uint64_t folder_direct = 0;

  void add(const ScopeCounts& other) {
    for (std::size_t k = 0; k < kinds.size(); ++k) kinds[k] += other.kinds[k];
    favorite += other.favorite;
    panorama += other.panorama;
    pick += other.pick;
    reject += other.reject;
    unflagged += other.unflagged;
    for (std::size_t r = 0; r < rated_at_least.size(); ++r) rated_at_least[r] += other.rated_at_least[r];
    uploaded += other.uploaded;
    not_uploaded += other.not_uploaded;
    folder_total += other.folder_total;
    folder_direct += other.folder_direct;
  }
};

void count_marks(std::uint64_t& pick, std::uint64_t& reject, std::uint64_t& unflagged,
                 std::array<std::uint64_t, 5>& rated_at_least, const Note& note) {
  if (!(note.bits & Note::kPhoto)) return;
  if (note.bits & Note::kPick) {
    ++pick;
  } else if (note.bits & Note::kReject) {
    ++reject;
  } else {
    ++unflagged;
  }
  for (std::uint8_t stars = 1; stars <= note.rating; ++stars) ++rated_at_least[stars - 1];
}

using FormatCounts = std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>>;

// Scope files per extension. A project has a few extensions, met again and again, so
// they are counted in a short list searched from the one met last; a project of many
// extensions has them found through a map as well.
class FormatTally {
 public:
  void add(std::string_view extension) {
    if (last_ < counts_.size() && counts_[last_].first == extension) {
      ++counts_[last_].second;
      return;
    }
    if (!index_.empty()) {
      if (const auto found = index_.find(extension); found != index_.end()) {
        last_ = found->second;
        ++counts_[last_].second;
        return;
      }
    } else {
      for (std::size_t i = 0; i < counts_.size(); ++i) {
        if (counts_[i].first != extension) continue;
        last_ = i;
        ++counts_[i].second;
        return;
      }
    }
    last_ = counts_.size();
    counts_.emplace_back(std::string(extension), 1);
    if (!index_.empty() || counts_.size() > kListed) {
      for (std::size_t i = index_.size(); i < counts_.size(); ++i) index_.emplace(counts_[i].first, i);
    }
  }
  const std::vector<std::pair<std::string, std::uint64_t>>& counts() const { return counts_; }

 private:
  static constexpr std::size_t kListed = 16;
  std::vector<std::pair<std::string, std::uint64_t>> counts_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_;
  std::size_t last_ = 0;
};

// Stage 1, the scope counts and the offline part of stage 2 over one stretch of the
// project's files.
// Its lists of scope files take room for every file of the stretch from the scratch
// memory before the stretch is evaluated, and are cut to the scope files after.
struct Stretch {
  Stretch(std::size_t files, std::pmr::memory_resource* scratch)
      : scope(files, scratch), notes(files, scratch), sizes(files, scratch) {}
  std::pmr::vector<std::uint64_t> scope;  // positions of the scope files, in file order
  std::pmr::vector<Note> notes;           // one per scope file
  std::pmr::vector<std::uint64_t> sizes;  // of each scope file
  std::vector<GpsPosition> anchors;       // uploaded photos and videos with a location
  std::vector<GpsPosition> candidates;       // the others with a location
  std::vector<std::size_t> candidate_scope;  // the index in `scope` of each candidate
  ScopeCounts counts;
  FormatTally formats;
};

struct PassSettings {
  const Scope& scope;
  const Toolbar& toolbar;
  const TextSet* uploaded_paths;
  bool dates_needed;  // the sort or the groups read the scope files' dates
};

void evaluate_stretch(std::span<const MediaFile> files, std::size_t begin, std::size_t end,
                      const PassSettings& settings, std::span<double> dates, Stretch& out) {
  const Scope& scope = settings.scope;
  std::string buffer;
  std::size_t kept = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const MediaFile& file = files[i];
    if (!passes_selection(scope, file)) continue;
    if (scope.folder) {
      if (!scope.folder->empty() && !path_is_within(file.relative_path, *scope.folder)) continue;
      ++out.counts.folder_total;
      if (folder_of(file.relative_path) == *scope.folder) {
        ++out.counts.folder_direct;
      } else if (scope.this_folder_only) {
        continue;
      }
    } else {
      ++out.counts.folder_total;
    }
    if (scope.date_active) {
      const double date = view_file_date(file);
      dates[i] = date;
      // A date that is not a number is never inside a bound.
      if (scope.date_span.start && !(date >= *scope.date_span.start)) continue;
      if (scope.date_span.end && !(date < *scope.date_span.end)) continue;
    } else if (settings.dates_needed) {
      dates[i] = view_file_date(file);
    }
    if (!scope.search.empty() && !lowered_contains(file.relative_path, scope.search)) continue;

    // A scope file.
    Note note;
    ++out.counts.kinds[static_cast<std::size_t>(file.kind)];
    if (file.favorite) ++out.counts.favorite;
    if (file.panorama == true) ++out.counts.panorama;
    if (is_photo(file)) {
      note.bits |= Note::kPhoto;
      if (file.flag == Flag::Pick) note.bits |= Note::kPick;
      if (file.flag == Flag::Reject) note.bits |= Note::kReject;
      if (file.rating && *file.rating >= 1 && *file.rating <= 5) note.rating = *file.rating;
      count_marks(out.counts.pick, out.counts.reject, out.counts.unflagged, out.counts.rated_at_least, note);
    }
    const std::string_view extension = extension_key(file.extension, buffer);
    out.formats.add(extension);
    if (is_photo_or_video(file)) {
      note.bits |= Note::kPhotoOrVideo;
      if (settings.uploaded_paths && contains_lowercase(*settings.uploaded_paths, file.path)) {
        note.bits |= Note::kUploaded;
        ++out.counts.uploaded;
        if (file.gps) out.anchors.push_back(*file.gps);
      } else {
        ++out.counts.not_uploaded;
        if (file.gps) {
          out.candidates.push_back(*file.gps);
          out.candidate_scope.push_back(kept);
        }
      }
    }
    if (passes_toolbar_offline(settings.toolbar, file, buffer)) note.bits |= Note::kPassesOffline;
    out.scope[kept] = i;
    out.notes[kept] = note;
    out.sizes[kept] = file.size;
    ++kept;
  }
  out.scope.resize(kept);
  out.notes.resize(kept);
  out.sizes.resize(kept);
}

// The online filter, once the nearby search has run.
bool passes_online(const Toolbar& toolbar, const Note& note, bool nearby) {
  if (!toolbar.uploaded) return true;
  if (!(note.bits & Note::kPhotoOrVideo)) return false;
  const bool uploaded = note.bits & Note::kUploaded;
  if (*toolbar.uploaded) return uploaded || (toolbar.nearby && nearby);
  return !uploaded;
}

// Stretches of this many files are evaluated as separate tasks and joined in order, so
// that the result does not depend on how many threads took part.
constexpr std::size_t kStretchFiles = 4096;

// Scratch memory of one evaluation: about what its lists take per file (the stretches'
// lists, the final and shown files, the stacking, and the sort with its keys), and a
// little more. Less only makes the scratch take a second block.
constexpr std::size_t kScratchPerFile = 192;
constexpr std::size_t kScratchBase = std::size_t{256} << 10;

// Whether RAW+JPEG pairs stack: the setting is on and the types filter names no RAW
// format, since a user who asks for RAW files wants to see them.
bool stacks_raw_pairs(const ViewQuery& query) {
  if (!query.stack_raw_pairs) return false;
  return std::ranges::none_of(query.filters.types, [](const std::string& type) { return is_raw_extension(type); });
}

// std::stable_sort's order, reached by sorting stretches of the list on several threads
// and merging neighbours (stably) until one is left. Unlike a sort that is not stable,
// it stays within the list even when `before` is not a strict weak order (a time that
// is not a number is neither before nor after any other).
template <typename T, typename Before>
void parallel_stable_sort(std::pmr::vector<T>& items, Before before) {
  constexpr std::size_t kRun = 4096;
  const std::size_t count = items.size();
  if (count <= kRun) {
    std::stable_sort(items.begin(), items.end(), before);
    return;
  }
  std::vector<std::size_t> bounds;
  for (std::size_t start = 0; start < count; start += kRun) bounds.push_back(start);
  bounds.push_back(count);
  tbb::parallel_for(std::size_t{0}, bounds.size() - 1, [&](std::size_t run) {
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[run]),
                     items.begin() + static_cast<std::ptrdiff_t>(bounds[run + 1]), before);
  });
  std::pmr::vector<T> merged(count, items.get_allocator());
  while (bounds.size() > 2) {
    const std::size_t runs = bounds.size() - 1;
    tbb::parallel_for(std::size_t{0}, (runs + 1) / 2, [&](std::size_t pair) {
      const auto at = [&](std::size_t bound) { return static_cast<std::ptrdiff_t>(bounds[bound]); };
      const std::size_t first = 2 * pair;
      if (first + 1 == runs) {
        std::copy(items.begin() + at(first), items.begin() + at(first + 1), merged.begin() + at(first));
        return;
      }
      std::merge(items.begin() + at(first), items.begin() + at(first + 1), items.begin() + at(first + 1),
                 items.begin() + at(first + 2), merged.begin() + at(first), before);
    });
    std::swap(items, merged);
    std::vector<std::size_t> halved;
    for (std::size_t bound = 0; bound < bounds.size(); bound += 2) halved.push_back(bounds[bound]);
    if (halved.back() != count) halved.push_back(count);
    bounds = std::move(halved);
  }
}

// Sorts the items on several threads in the order of `compare` (an ordering of two
// items; descending reverses it), items that it finds equal kept in the order they came
// in, as a stable sort keeps them: `place` gives that order. With the place as the last
// tie-break no two items are equal, so the sort need not be stable, and works in place.
template <typename T, typename Compare, typename Place>
void sort_in_order(std::pmr::vector<T>& items, bool ascending, Compare compare, Place place) {
  tbb::parallel_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    const std::strong_ordering order = compare(a, b);
    if (order != 0) return ascending ? order < 0 : order > 0;
    return place(a) < place(b);
  });
}

// Sorts the shown positions stably by name in natural order, then by relative path, as
// view_file_order does. Each name's sort key is made once, and the first twelve bytes of
// the keys, held beside the positions, decide most comparisons.
void sort_by_name(std::span<const MediaFile> files, std::pmr::vector<std::uint64_t>& shown, bool ascending) {
  struct Entry {
    std::uint64_t head;   // the key's first eight bytes, big-endian, zero-padded
    std::uint32_t next;   // its next four
    std::uint32_t index;  // into `shown`
  };
  // `count` bytes of the key from `from` on as one big-endian number, zeros past its end.
  auto big_endian = [](std::string_view key, std::size_t from, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t b = from; b < from + count; ++b) {
      word = word << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
    }
    return word;
  };
  // All keys one after another in one text: first their lengths, then where each starts
  // (the last entry where the last one ends), then the keys themselves.
  std::pmr::memory_resource* scratch = shown.get_allocator().resource();
  std::pmr::vector<std::uint64_t> starts(shown.size() + 1, scratch);
  tbb::parallel_for(std::size_t{0}, shown.size(),
                    [&](std::size_t i) { starts[i + 1] = natural_sort_key_size(files[shown[i]].name); });
  for (std::size_t i = 0; i < shown.size(); ++i) starts[i + 1] += starts[i];
  std::pmr::vector<char> keys(starts.back(), scratch);
  std::pmr::vector<Entry> entries(shown.size(), scratch);
  auto key_of = [&](std::size_t index) {
    return std::string_view(keys.data() + starts[index], starts[index + 1] - starts[index]);
  };
  tbb::parallel_for(std::size_t{0}, shown.size(), [&](std::size_t i) {
    write_natural_sort_key(keys.data() + starts[i], files[shown[i]].name);
    const std::string_view key = key_of(i);
    entries[i] = {big_endian(key, 0, 8), static_cast<std::uint32_t>(big_endian(key, 8, 4)),
                  static_cast<std::uint32_t>(i)};
  });
  auto compare = [&](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head <=> b.head;
    if (a.next != b.next) return a.next <=> b.next;
    const std::strong_ordering order = key_of(a.index) <=> key_of(b.index);
    if (order != 0) return order;
    // The same name: the relative paths decide.
    return natural_compare(files[shown[a.index]].relative_path, files[shown[b.index]].relative_path);
  };
  sort_in_order(entries, ascending, compare, [](const Entry& entry) { return entry.index; });
  std::pmr::vector<std::uint64_t> sorted(shown.size(), scratch);
  for (std::size_t i = 0; i < entries.size(); ++i) sorted[i] = shown[entries[i].index];
  shown = std::move(sorted);
}

// Sorts the shown positions stably as view_file_order does. The sort key of each file
// is worked out once, not in every comparison; the relative paths decide between equal
// keys.
void sort_shown(std::span<const MediaFile> files, std::pmr::vector<std::uint64_t>& shown, SortKey sort, bool ascending,
                std::span<const double> dates) {
  auto by_key = [&]<typename Key>(auto key_of) {
    struct Entry {
      Key key;
      std::uint64_t position;
    };
    std::pmr::vector<Entry> entries(shown.size(), shown.get_allocator());
    tbb::parallel_for(std::size_t{0}, shown.size(), [&](std::size_t i) { entries[i] = {key_of(shown[i]), shown[i]}; });
    auto compare = [&](const Entry& a, const Entry& b) {
      const auto order = a.key <=> b.key;
      if (order < 0) return std::strong_ordering::less;
      if (order > 0) return std::strong_ordering::greater;
      // Equal or incomparable keys.
      return natural_compare(files[a.position].relative_path, files[b.position].relative_path);
    };
    if (ascending) {
      parallel_stable_sort(entries, [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
    } else {
      parallel_stable_sort(entries, [&](const Entry& a, const Entry& b) { return compare(a, b) > 0; });
    }
    for (std::size_t i = 0; i < entries.size(); ++i) shown[i] = entries[i].position;
  };
  switch (sort) {
    case SortKey::Captured:
      by_key.template operator()<double>([&](std::uint64_t position) { return dates[position]; });
      return;
    case SortKey::Modified:
      by_key.template operator()<double>([&](std::uint64_t position) { return files[position].modified; });
      return;
    case SortKey::Size:
      by_key.template operator()<std::uint64_t>([&](std::uint64_t position) { return files[position].size; });
      return;
    case SortKey::Rating:
      by_key.template operator()<int>([&](std::uint64_t position) {
        const MediaFile& file = files[position];
        const int stars = file.rating ? *file.rating * 10 : 0;
        return stars + (!file.flag ? 1 : *file.flag == Flag::Pick ? 2 : 0);
      });
      return;
    case SortKey::Name:
      sort_by_name(files, shown, ascending);
      return;
    case SortKey::Kind:
      parallel_stable_sort(shown, [&](std::uint64_t a, std::uint64_t b) {
        return view_file_order(files, sort, ascending, a, b);
      });
      return;
  }
}

void sort_formats(std::vector<std::pair<std::string, std::uint64_t>>& formats) {
  std::ranges::sort(formats, [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
}

}  // namespace

LibraryView evaluate_view_files(const MediaProject& project, const ViewQuery& query) {
  const std::span<const MediaFile> files = project.files;
  LibraryView view;
  const Scope scope = prepare_scope(project, query);
  const Toolbar toolbar = prepare_toolbar(query.filters);
  const bool dates_needed = query.sort == SortKey::Captured || query.group == GroupBy::Day ||
                            query.group == GroupBy::Month || query.group == GroupBy::Location;
  // The lists of one evaluation, megabytes for a large project, come from one block of
  // scratch memory (about what they take), which is given back whole at the end. The
  // allocator then hands the same block back on the next rebuild, where lists of their
  // own would each be mapped afresh by the system, one page fault per 4 KiB; those cost
  // more than the work done in them. Only this thread takes memory from it.
  std::pmr::monotonic_buffer_resource scratch(files.size() * kScratchPerFile + kScratchBase);
  std::pmr::vector<double> dates(scope.date_active || dates_needed ? files.size() : 0, &scratch);

  // Stage 1, the scope counts and the offline filters of stage 2, a stretch per task.
  const PassSettings settings{scope, toolbar, query.uploaded_paths ? &*query.uploaded_paths : nullptr, dates_needed};
  std::vector<Stretch> stretches;
  stretches.reserve((files.size() + kStretchFiles - 1) / kStretchFiles);
  for (std::size_t begin = 0; begin < files.size(); begin += kStretchFiles) {
    stretches.emplace_back(std::min(kStretchFiles, files.size() - begin), &scratch);
  }
  tbb::parallel_for(std::size_t{0}, stretches.size(), [&](std::size_t s) {
    const std::size_t begin = s * kStretchFiles;
    evaluate_stretch(files, begin, std::min(files.size(), begin + kStretchFiles), settings, dates, stretches[s]);
  });

  // The stretches' results, taken in file order. Their lists stay where they are: the
  // view needs only the files that pass, and copying the rest costs memory traffic.
  ScopeCounts counts;
  FormatCounts formats;
  std::size_t anchor_count = 0;
  std::size_t candidate_count = 0;
  for (const Stretch& stretch : stretches) {
    counts.add(stretch.counts);
    view.scope_count += stretch.scope.size();
    anchor_count += stretch.anchors.size();
    candidate_count += stretch.candidates.size();
    for (const auto& [extension, count] : stretch.formats.counts()) formats[extension] += count;
  }
  for (std::size_t k = 0; k < counts.kinds.size(); ++k) {
    if (counts.kinds[k] != 0) view.kind_counts[static_cast<MediaKind>(k)] = counts.kinds[k];
  }
  view.favorite_count = counts.favorite;
  view.panorama_count = counts.panorama;
  view.pick_count = counts.pick;
  view.reject_count = counts.reject;
  view.unflagged_count = counts.unflagged;
  view.rated_at_least = counts.rated_at_least;
  view.uploaded_count = counts.uploaded;
  view.not_uploaded_count = counts.not_uploaded;
  view.folder_total = counts.folder_total;
  view.folder_direct = counts.folder_direct;
  view.formats.assign(formats.begin(), formats.end());
  sort_formats(view.formats);

  // The nearby search over every scope file at once.
  std::vector<GpsPosition> anchors;
  std::vector<GpsPosition> candidates;
  anchors.reserve(anchor_count);
  candidates.reserve(candidate_count);
  for (const Stretch& stretch : stretches) {
    anchors.insert(anchors.end(), stretch.anchors.begin(), stretch.anchors.end());
    candidates.insert(candidates.end(), stretch.candidates.begin(), stretch.candidates.end());
  }
  const std::vector<bool> near = files_near_uploads(anchors, candidates, query.radius);
  std::uint64_t nearby_count = 0;
  for (bool is_near : near) nearby_count += is_near ? 1 : 0;
  view.uploaded_or_nearby_count = view.uploaded_count + nearby_count;

  // Stage 2's verdicts, with the online filter now that the nearby files are known.
  std::pmr::vector<std::uint64_t> final_files(&scratch);
  std::pmr::vector<Note> final_notes(&scratch);
  final_files.reserve(view.scope_count);
  final_notes.reserve(view.scope_count);
  std::size_t candidate = 0;
  for (const Stretch& stretch : stretches) {
    std::size_t next_candidate = 0;  // within the stretch
    for (std::size_t s = 0; s < stretch.scope.size(); ++s) {
      bool is_near = false;
      if (next_candidate < stretch.candidate_scope.size() && stretch.candidate_scope[next_candidate] == s) {
        is_near = near[candidate++];
        ++next_candidate;
      }
      const Note& note = stretch.notes[s];
      if (!(note.bits & Note::kPassesOffline) || !passes_online(toolbar, note, is_near)) continue;
      final_files.push_back(stretch.scope[s]);
      final_notes.push_back(note);
      view.total_size += stretch.sizes[s];
    }
  }
  view.filtered = !scope.search.empty() || scope.date_active || final_files.size() < view.scope_count ||
                  (query.filters.this_folder_only && query.folder);

  // RAW+JPEG stacking; the shown counts leave out the RAW files it hides.
  std::pmr::vector<std::uint64_t> shown(&scratch);
  if (stacks_raw_pairs(query)) {
    std::pmr::vector<const MediaFile*> stacked(&scratch);
    stacked.reserve(final_files.size());
    for (std::uint64_t position : final_files) stacked.push_back(&files[position]);
    RawPairStack stack = stack_raw_pairs(stacked, &scratch);
    shown.reserve(stack.visible.size());
    for (std::size_t visible : stack.visible) {
      shown.push_back(final_files[visible]);
      count_marks(view.shown_pick_count, view.shown_reject_count, view.shown_unflagged_count,
                  view.shown_rated_at_least, final_notes[visible]);
    }
    view.raw_pairs = std::move(stack.partners);
  } else {
    for (const Note& note : final_notes) {
      count_marks(view.shown_pick_count, view.shown_reject_count, view.shown_unflagged_count,
                  view.shown_rated_at_least, note);
    }
    shown = std::move(final_files);
  }

  sort_shown(files, shown, query.sort, query.ascending, dates);
  view.groups = group_view_files(files, shown, query.group, query.folder.value_or(std::string()), project.name,
                                 query.radius, dates);
  view.order.reserve(shown.size());
  for (const ViewGroup& group : view.groups) {
    view.order.insert(view.order.end(), group.members.begin(), group.members.end());
  }
  return view;
}

std::vector<bool> files_near_uploads(std::span<const GpsPosition> anchors, std::span<const GpsPosition> candidates,
                                     double radius) {
  std::vector<bool> near(candidates.size(), false);
  if (anchors.empty() || !(radius > 0)) return near;
  std::vector<GridPoint> points;
  points.reserve(anchors.size());
  PointGrid grid;
  for (std::uint64_t i = 0; i < anchors.size(); ++i) {
    points.push_back(earth_point(anchors[i]));
    grid_cell_entry(grid, grid_cell_of(radius, points.back())).push_back(i);
  }
  const double limit = radius * radius;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const GridPoint point = earth_point(candidates[c]);
    visit_grid_neighbours(radius, grid, point, [&](std::uint64_t anchor) {
      // A position that is not a number lies at no distance at all, so it is near nothing.
      if (!(squared_distance(point, points[anchor]) <= limit)) return GridVisit::Continue;
      near[c] = true;
      return GridVisit::Stop;
    });
  }
  return near;
}

namespace {

std::int64_t as_signed(std::uint64_t value) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// " · 3 picks · 1 reject", or nothing without picks and rejects.
std::string pick_reject_suffix(std::uint64_t picks, std::uint64_t rejects) {
  const std::optional<std::string> counts = pick_reject_counts_label(picks, rejects);
  if (!counts) return std::string();
  return std::string(kSeparator) + *counts;
}

}  // namespace

std::string view_status_label(const LibraryView& view, bool in_folder, bool hide_subfolders, bool count_subfolders) {
  // Stacked RAW files are in the view, behind their pictures, so they count.
  const std::uint64_t count = view.order.size() + view.raw_pairs.size();
  const std::string size = format_size(as_signed(view.total_size));
  std::string stacked;
  if (!view.raw_pairs.empty()) {
    stacked = std::string(kSeparator) + format_count(view.raw_pairs.size(), "RAW+JPEG pair") + " stacked";
  }

  std::string label;
  if (view.filtered) {
    label = format_integer_grouped(as_signed(count)) + " of " + format_count(view.folder_total, "file") + stacked +
            std::string(kSeparator) + size;
    if (in_folder && hide_subfolders) label += std::string(kSeparator) + "subfolders hidden";
  } else if (in_folder && count_subfolders && !hide_subfolders && view.folder_direct < view.folder_total) {
    label = format_count(count, "file") + std::string(kSeparator) +
            format_integer_grouped(as_signed(view.folder_total - view.folder_direct)) + " in subfolders" + stacked +
            std::string(kSeparator) + size;
  } else {
    label = format_count(count, "file") + stacked + std::string(kSeparator) + size;
  }
  return label + pick_reject_suffix(view.shown_pick_count, view.shown_reject_count);
}

std::string selection_status_label(std::uint64_t selected, std::uint64_t total, std::uint64_t size,
                                   std::uint64_t picks, std::uint64_t rejects) {
  return format_integer_grouped(as_signed(selected)) + " of " + format_count(total, "file") + " selected" +
         std::string(kSeparator) + format_size(as_signed(size)) + pick_reject_suffix(picks, rejects);
}

std::string selection_count_label(std::span<const MediaFile> files, std::uint64_t count) {
  std::string_view noun = "file";
  if (!files.empty()) {
    if (std::ranges::all_of(files, [](const MediaFile& file) { return file.kind == MediaKind::Image; })) {
      noun = "photo";
    } else if (std::ranges::all_of(files, [](const MediaFile& file) { return file.kind == MediaKind::Video; })) {
      noun = "video";
    }
  }
  return format_count(count, noun) + " selected";
}

}  // namespace fotarium::core
