#include "core/scan/kinds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <unordered_map>
#include <optional>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/catalogue/rules.h"
#include "core/phones.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

struct KindEntry {
  std::string_view extension;
  MediaKind kind;
};

constexpr KindEntry kind_table[] = {
    {"ts", MediaKind::Video}, {"md", MediaKind::Document},
    // Three letters.
    {"mp4", MediaKind::Video}, {"mov", MediaKind::Video}, {"mkv", MediaKind::Video},
    {"avi", MediaKind::Video}, {"m4v", MediaKind::Video}, {"mts", MediaKind::Video},
    {"mpg", MediaKind::Video}, {"mxf", MediaKind::Video}, {"wmv", MediaKind::Video},
    {"flv", MediaKind::Video}, {"vob", MediaKind::Video}, {"3gp", MediaKind::Video},
    {"jpg", MediaKind::Image}, {"png", MediaKind::Image}, {"gif", MediaKind::Image},
    {"hif", MediaKind::Image}, {"tif", MediaKind::Image}, {"bmp", MediaKind::Image},
    {"svg", MediaKind::Image}, {"ico", MediaKind::Image}, {"psd", MediaKind::Image},
    {"mp3", MediaKind::Audio}, {"wav", MediaKind::Audio}, {"aac", MediaKind::Audio},
    {"m4a", MediaKind::Audio}, {"ogg", MediaKind::Audio}, {"oga", MediaKind::Audio},
    {"aif", MediaKind::Audio}, {"wma", MediaKind::Audio}, {"mid", MediaKind::Audio},
    {"pdf", MediaKind::Document}, {"txt", MediaKind::Document}, {"rtf", MediaKind::Document},
    {"doc", MediaKind::Document}, {"odt", MediaKind::Document}, {"xls", MediaKind::Document},
    {"csv", MediaKind::Document}, {"tsv", MediaKind::Document}, {"ods", MediaKind::Document},
    {"ppt", MediaKind::Document}, {"odp", MediaKind::Document}, {"key", MediaKind::Document},
    {"htm", MediaKind::Document}, {"xml", MediaKind::Document}, {"yml", MediaKind::Document},
    {"srt", MediaKind::Document}, {"vtt", MediaKind::Document},
    // Four letters.
    {"webm", MediaKind::Video}, {"m2ts", MediaKind::Video}, {"mpeg", MediaKind::Video},
    {"jpeg", MediaKind::Image}, {"webp", MediaKind::Image}, {"avif", MediaKind::Image},
    {"heic", MediaKind::Image}, {"heif", MediaKind::Image}, {"tiff", MediaKind::Image},
    {"flac", MediaKind::Audio}, {"opus", MediaKind::Audio}, {"aiff", MediaKind::Audio},
    {"midi", MediaKind::Audio},
    {"docx", MediaKind::Document}, {"xlsx", MediaKind::Document}, {"pptx", MediaKind::Document},
    {"html", MediaKind::Document}, {"json", MediaKind::Document}, {"yaml", MediaKind::Document},
    // Longer.
    {"pages", MediaKind::Document}, {"numbers", MediaKind::Document},
};

struct FormatName {
  std::string_view extension;
  std::string_view label;
};

// Formats known by more than one extension, and DNG, which no one maker owns.
constexpr FormatName format_names[] = {
    {"jpeg", "JPEG"}, {"tiff", "TIFF"}, {"heic", "HEIC"}, {"heif", "HEIC"},
    {"jpg", "JPEG"},  {"tif", "TIFF"},  {"hif", "HEIC"},  {"dng", "DNG"},
};

// The camera makers whose RAW formats are known by their extension alone.
constexpr FormatName raw_makers[] = {
    {"cr2", "Canon"},      {"cr3", "Canon"},      {"crw", "Canon"},     {"nef", "Nikon"},   {"nrw", "Nikon"},
    {"arw", "Sony"},       {"srf", "Sony"},       {"sr2", "Sony"},      {"raf", "Fujifilm"}, {"orf", "Olympus"},
    {"rw2", "Panasonic"},  {"rwl", "Panasonic"},  {"pef", "Pentax"},    {"ptx", "Pentax"},  {"srw", "Samsung"},
    {"3fr", "Hasselblad"}, {"fff", "Hasselblad"}, {"iiq", "Phase One"}, {"x3f", "Sigma"},
};

// Only "/" separates folders here: a "\" is part of a file's name.
std::string_view folder_of_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return path.substr(0, slash);
}

std::string raw_pair_key_text(std::string_view folder, std::string_view stem) {
  // Folders whose names differ in case are different folders here; only the stem,
  // which cameras and card readers spell as they please, is lower-cased.
  std::string key(folder);
  key += '/';
  if (!is_ascii(stem)) return key + to_lower_full(stem);
  for (char c : stem) key += ascii_lower(c);
  return key;
}

// A file's pair key in two halves, split at the key's last "/": the folder part and the
// lowered stem. Both are views, into the record where they can be, so that stacking a
// view of many files makes no key text. An ASCII stem stands as the name spells it, to
// be compared and hashed ignoring ASCII case; a stem that lower-cases otherwise, or holds
// a "/" (which a record read from a file may), comes from the key made whole in
// `storage`, which must outlive the parts.
struct PairKeyParts {
  std::string_view folder;
  std::string_view stem;
};

PairKeyParts pair_key_parts(const MediaFile& file, std::string& storage) {
  const std::string_view folder = folder_of_path(file.path);
  const std::string_view stem = file_stem_of(file.name);
  if (is_ascii(stem) && stem.find('/') == std::string_view::npos) return {folder, stem};
  storage = raw_pair_key_text(folder, stem);
  const std::size_t cut = storage.rfind('/');
  return {std::string_view(storage).substr(0, cut), std::string_view(storage).substr(cut + 1)};
}

// Eight bytes with every ASCII capital lowered and every other byte as it was.
constexpr std::uint64_t lower_ascii_capitals(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const std::uint64_t low_bits = word & (0x7F * ones);
  const std::uint64_t from_a = low_bits + (0x80 - 'A') * ones;    // high bit: at least 'A'
  const std::uint64_t past_z = low_bits + (0x80 - 'Z' - 1) * ones;  // high bit: past 'Z'
  const std::uint64_t capitals = from_a & ~past_z & ~word & (0x80 * ones);
  return word | capitals >> 2;
}

// A hash of the text with its ASCII capitals lowered, eight bytes at a time.
std::uint64_t lowered_hash(std::string_view text, std::uint64_t hash) {
  hash ^= text.size() * 0x9E3779B97F4A7C15ULL;
  while (!text.empty()) {
    std::uint64_t word = 0;
    const std::size_t take = std::min<std::size_t>(text.size(), 8);
    std::memcpy(&word, text.data(), take);
    hash = (hash ^ lower_ascii_capitals(word)) * 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 32;
    text.remove_prefix(take);
  }
  return hash ^ (hash >> 29);
}

// Equal keys have equal parts, so they hash alike.
std::uint64_t pair_key_hash(const PairKeyParts& parts) {
  return lowered_hash(parts.stem, std::hash<std::string_view>{}(parts.folder));
}

// The hash of the key's lowered stem alone. Most stems are ASCII without "/" and lie in
// the record itself, and are hashed as they stand, eight bytes at a time; the others
// are lowered first.
std::uint64_t pair_stem_hash(const MediaFile& file) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const std::string_view stem = file_stem_of(file.name);
  std::uint64_t hash = stem.size() * 0x9E3779B97F4A7C15ULL;
  for (std::string_view rest = stem; !rest.empty();) {
    std::uint64_t word = 0;
    const std::size_t take = std::min<std::size_t>(rest.size(), 8);
    std::memcpy(&word, rest.data(), take);
    const std::uint64_t slashes = word ^ ('/' * ones);  // a zero byte where "/" stood
    if ((word & (0x80 * ones)) != 0 || ((slashes - ones) & ~slashes & (0x80 * ones)) != 0) {
      std::string storage;
      return lowered_hash(pair_key_parts(file, storage).stem, 0);
    }
    hash = (hash ^ lower_ascii_capitals(word)) * 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 32;
    rest.remove_prefix(take);
  }
  return hash ^ (hash >> 29);
}

// Lowered stems hold no ASCII capitals, so ignoring ASCII case compares an ASCII stem
// with a lowered one as their keys would compare.
bool same_pair_key(const PairKeyParts& a, const PairKeyParts& b) {
  return a.folder == b.folder && equals_ignoring_ascii_case(a.stem, b.stem);
}

// A letter or digit of an extension as 0 to 35, either case alike; -1 for anything else.
constexpr int extension_letter(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
  if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
  return -1;
}

// Three letters or digits as one number below 36 cubed; none for other texts.
constexpr std::optional<std::size_t> three_letter_index(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  const int a = extension_letter(text[0]);
  const int b = extension_letter(text[1]);
  const int c = extension_letter(text[2]);
  if (a < 0 || b < 0 || c < 0) return std::nullopt;
  return static_cast<std::size_t>((a * 36 + b) * 36 + c);
}

// One bit for each three-letter text, set for the RAW extensions: the view asks of
// every file it stacks, so the answer is one lookup.
constexpr std::array<std::uint64_t, (36 * 36 * 36 + 63) / 64> raw_extension_bits = [] {
  std::array<std::uint64_t, (36 * 36 * 36 + 63) / 64> bits{};
  for (std::string_view raw : RAW_EXTENSIONS) {
    const std::size_t index = *three_letter_index(raw);
    bits[index / 64] |= std::uint64_t{1} << (index % 64);
  }
  return bits;
}();

static_assert(std::ranges::all_of(RAW_EXTENSIONS,
                                  [](std::string_view raw) { return three_letter_index(raw).has_value(); }),
              "is_raw_extension knows three letters and digits");

RawPairStack every_position_visible(std::size_t count) {
  RawPairStack stack;
  stack.visible.resize(count);
  for (std::size_t i = 0; i < count; ++i) stack.visible[i] = i;
  return stack;
}

}  // namespace

std::string file_extension_lower(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string();
  return "." + to_lower_full(name.substr(dot + 1));
}

std::string_view file_stem_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string normalize_extension(std::string_view extension) {
  std::string lowered = to_lower_full(trim_white_space(extension));
  if (!lowered.empty() && lowered.front() == '.') lowered.erase(0, 1);
  return lowered;
}

MediaKind media_kind_for_extension(std::string_view extension) {
  std::string normalized = normalize_extension(extension);
  for (const auto& entry : kind_table) {
    if (entry.extension == normalized) return entry.kind;
  }
  for (std::string_view raw : RAW_EXTENSIONS) {
    if (raw == normalized) return MediaKind::Image;
  }
  return MediaKind::Other;
}

bool is_raw_extension(std::string_view extension) {
  // Extensions as the scan stores them begin and end with ASCII letters or digits, which
  // no white space trimming would remove; only other texts go through the trimming.
  auto plain_ascii = [](char c) { return c > ' ' && c < 0x7f; };
  std::string_view rest = !extension.empty() && plain_ascii(extension.front()) && plain_ascii(extension.back())
                              ? extension
                              : trim_white_space(extension);
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  // Every RAW extension has three letters or digits, ASCII case ignored.
  const std::optional<std::size_t> index = three_letter_index(rest);
  return index && (raw_extension_bits[*index / 64] >> (*index % 64) & 1) != 0;
}

std::string raw_format_label(std::string_view extension, std::string_view maker) {
  std::string label(maker);
  label += " RAW (";
  label += to_upper_full(extension);
  label += ')';
  return label;
}

std::string file_format_label(std::string_view extension) {
  const std::string normalized = normalize_extension(extension);
  if (normalized.empty()) return "No Extension";
  for (const FormatName& name : format_names) {
    if (name.extension == normalized) return std::string(name.label);
  }
  for (const FormatName& maker : raw_makers) {
    if (maker.extension == normalized) return raw_format_label(normalized, maker.label);
  }
  if (is_raw_extension(normalized)) return "RAW (" + to_upper_full(normalized) + ")";
  return to_upper_full(normalized);
}

std::string raw_pair_key(const MediaFile& file) {
  return raw_pair_key_text(folder_of_path(file.path), file_stem_of(file.name));
}

const MediaFile* find_raw_pair_partner(const MediaFile& file, std::span<const MediaFile> files) {
  const bool raw = is_raw_extension(file.extension);
  std::optional<std::string> key;  // made once the first candidate gets that far
  for (const MediaFile& candidate : files) {
    if (candidate.id == file.id || candidate.kind != MediaKind::Image) continue;
    if (is_raw_extension(candidate.extension) == raw) continue;
    if (!key) key = raw_pair_key(file);
    if (raw_pair_key(candidate) == *key) return &candidate;
  }
  return nullptr;
}

RawPairStack stack_raw_pairs(std::span<const MediaFile* const> files, std::pmr::memory_resource* scratch) {
  // The records are large and lie far apart, so each is read once here, and the passes
  // below work on what was noted of it. Only a picture whose stem is some RAW file's
  // stem can pair with one, and the stem lies in the record itself, where the folder
  // lies apart from it: so the lowered stems are hashed first, and the folders read only
  // for the few files whose stems may pair. Keys are compared whole only where their
  // hashes agree.
  //
  // What is noted of each file: its role in the two low bits, and above them a hash of
  // its lowered stem.
  enum Role : std::uint64_t { None = 0, Picture = 1, Raw = 2 };
  struct Noted {
    std::uint64_t word = 0;
    Role role() const { return static_cast<Role>(word & 3); }
    std::uint64_t hash() const { return word >> 2; }
    void set(Role role, std::uint64_t hash) { word = hash << 2 | role; }
  };
  std::pmr::vector<Noted> noted(files.size(), scratch);
  auto note_file = [&](std::size_t i) {
    const MediaFile& file = *files[i];
    // A RAW file's extension decides, whatever kind its record carries.
    Role role = None;
    if (is_raw_extension(file.extension)) {
      role = Raw;
    } else if (file.kind == MediaKind::Image) {
      role = Picture;
    } else {
      return;
    }
    noted[i].set(role, pair_stem_hash(file));
  };
  // Each record is noted on its own, so a large view is noted by several threads.
  constexpr std::size_t kStretch = 4096;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, files.size(), kStretch), [&](const auto& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) note_file(i);
  });

  std::pmr::vector<std::uint64_t> raw_stems(scratch);
  for (const Noted& note : noted) {
    if (note.role() == Raw) raw_stems.push_back(note.hash());
  }
  if (raw_stems.empty()) return every_position_visible(files.size());
  std::ranges::sort(raw_stems);
  // A bit per slice of the hash range turns most pictures away before the sorted list is
  // searched.
  constexpr unsigned kFilterBits = 20;
  std::pmr::vector<std::uint64_t> filter((std::size_t{1} << kFilterBits) / 64, 0, scratch);
  auto slot = [](std::uint64_t hash) { return hash >> (64 - kFilterBits); };
  for (std::uint64_t hash : raw_stems) filter[slot(hash) / 64] |= std::uint64_t{1} << (slot(hash) % 64);
  auto stem_of_some_raw = [&](std::uint64_t hash) {
    if (!(filter[slot(hash) / 64] & (std::uint64_t{1} << (slot(hash) % 64)))) return false;
    return std::ranges::binary_search(raw_stems, hash);
  };
  // The files whose stems may pair, in list order, with the halves of their keys: views
  // into their records, made once. A key that is not made of such views (a stem that
  // lowers beyond ASCII, or holds "/") is made again where it is compared.
  struct Candidate {
    std::uint64_t hash = 0;  // of the whole key
    PairKeyParts parts;      // when `viewed`
    std::uint32_t file = 0;
    bool raw = false;
    bool viewed = false;
  };
  // Pictures that cannot pair are passed over from here on.
  std::size_t candidate_count = 0;
  for (Noted& note : noted) {
    if (note.role() == Picture && !stem_of_some_raw(note.hash())) note.set(None, 0);
    if (note.role() != None) ++candidate_count;
  }
  std::pmr::vector<Candidate> candidates(scratch);
  candidates.reserve(candidate_count);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (noted[i].role() == None) continue;
    candidates.push_back({0, {}, static_cast<std::uint32_t>(i), noted[i].role() == Raw, false});
  }
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, candidates.size(), 1024),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      std::string storage;
                      for (std::size_t c = range.begin(); c != range.end(); ++c) {
                        Candidate& candidate = candidates[c];
                        const PairKeyParts parts = pair_key_parts(*files[candidate.file], storage);
                        candidate.hash = pair_key_hash(parts);
                        candidate.viewed = storage.empty();
                        if (candidate.viewed) candidate.parts = parts;
                        storage.clear();
                      }
                    });
  // Whether two candidates have the same key.
  std::string storage_a;
  std::string storage_b;
  auto same_key = [&](const Candidate& a, const Candidate& b) {
    if (a.hash != b.hash) return false;
    const PairKeyParts parts_a = a.viewed ? a.parts : pair_key_parts(*files[a.file], storage_a);
    const PairKeyParts parts_b = b.viewed ? b.parts : pair_key_parts(*files[b.file], storage_b);
    return same_pair_key(parts_a, parts_b);
  };

  // The first picture of each key keeps it; pictures whose keys merely share a hash are
  // chained behind it.
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct Keeper {
    std::uint32_t candidate;
    std::uint32_t next = kNone;
    bool taken = false;
  };
  std::pmr::vector<Keeper> keepers(scratch);
  std::pmr::unordered_map<std::uint64_t, std::uint32_t> first_keeper(scratch);  // key hash to its first keeper
  first_keeper.reserve(raw_stems.size());
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (candidates[c].raw) continue;
    const auto index = static_cast<std::uint32_t>(keepers.size());
    auto [found, added] = first_keeper.try_emplace(candidates[c].hash, index);
    if (!added) {
      std::uint32_t at = found->second;
      bool claimed = false;
      while (true) {
        if (same_key(candidates[c], candidates[keepers[at].candidate])) {
          claimed = true;
          break;
        }
        if (keepers[at].next == kNone) break;
        at = keepers[at].next;
      }
      if (claimed) continue;
      keepers[at].next = index;
    }
    keepers.push_back(Keeper{static_cast<std::uint32_t>(c)});
  }
  if (keepers.empty()) return every_position_visible(files.size());

  RawPairStack stack;
  stack.partners.reserve(std::min(keepers.size(), raw_stems.size()));
  std::pmr::vector<bool> hidden(files.size(), false, scratch);
  for (const Candidate& raw : candidates) {
    if (!raw.raw) continue;
    const auto found = first_keeper.find(raw.hash);
    if (found == first_keeper.end()) continue;
    for (std::uint32_t at = found->second; at != kNone; at = keepers[at].next) {
      Keeper& keeper = keepers[at];
      const Candidate& picture = candidates[keeper.candidate];
      if (!same_key(raw, picture)) continue;
      // A second RAW file of the key finds its picture taken and stays visible.
      if (!keeper.taken) {
        keeper.taken = true;
        stack.partners.emplace(files[picture.file]->id, files[raw.file]->id);
        hidden[raw.file] = true;
      }
      break;
    }
  }
  stack.visible.reserve(files.size() - stack.partners.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!hidden[i]) stack.visible.push_back(i);
  }
  return stack;
}

std::vector<std::string> resolve_ids_to_files(std::span<const std::string> ids, const RawPartners& partners) {
  std::vector<std::string> resolved(ids.begin(), ids.end());
  if (partners.empty()) return resolved;
  std::unordered_set<std::string_view> collected(ids.size() * 2);
  collected.insert(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    const auto found = partners.find(id);
    if (found == partners.end()) continue;
    if (collected.insert(found->second).second) resolved.push_back(found->second);
  }
  return resolved;
}

std::uint64_t kind_count(const KindCounts& counts, KindFilter filter) {
  auto count_of = [&](MediaKind kind) -> std::uint64_t {
    auto found = counts.by_kind.find(kind);
    return found == counts.by_kind.end() ? 0 : found->second;
  };
  switch (filter) {
    case KindFilter::All:
      return counts.total;
    case KindFilter::Images:
      return count_of(MediaKind::Image);
    case KindFilter::Videos:
      return count_of(MediaKind::Video);
  }
  return counts.total;
}

bool device_entry_is_video(const PhoneEntry& entry) {
  if (entry.is_folder) return false;
  return media_kind_for_extension(file_extension_lower(entry.name)) == MediaKind::Video;
}

bool device_entry_is_photo_or_video(const PhoneEntry& entry) {
  if (entry.is_folder) return false;
  MediaKind kind = media_kind_for_extension(file_extension_lower(entry.name));
  return kind == MediaKind::Video || kind == MediaKind::Image;
}

}  // namespace fotarium::core
