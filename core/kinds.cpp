#include "core/kinds.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/phones.h"
#include "core/rules.h"
#include "core/unicode.h"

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

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A hash of the file's stem lowered byte by byte (FNV-1a); none when the stem is not
// ASCII, or holds a "/" that would blur where the folder ends in its pair key.
std::optional<std::uint64_t> ascii_stem_hash(const MediaFile& file) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : file_stem_of(file.name)) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '/') return std::nullopt;
    hash = (hash ^ static_cast<unsigned char>(ascii_lower(c))) * 0x100000001b3ULL;
  }
  return hash;
}

constexpr std::uint32_t pack3(std::string_view text) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(ascii_lower(text[0]))) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(ascii_lower(text[1]))) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(ascii_lower(text[2])));
}

constexpr std::array<std::uint32_t, RAW_EXTENSIONS.size()> packed_raw_extensions = [] {
  std::array<std::uint32_t, RAW_EXTENSIONS.size()> packed{};
  for (std::size_t i = 0; i < RAW_EXTENSIONS.size(); ++i) packed[i] = pack3(RAW_EXTENSIONS[i]);
  return packed;
}();

static_assert(std::ranges::all_of(RAW_EXTENSIONS, [](std::string_view raw) { return raw.size() == 3; }),
              "is_raw_extension packs three letters");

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
  std::string_view rest = trim_white_space(extension);
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  if (rest.size() > 15 || rest.empty()) return false;
  // The view asks this of every file it stacks: lower the few bytes once instead of in
  // every comparison. The RAW extensions are lower-case ASCII.
  // All of them have three letters, which pack into one number.
  if (rest.size() != 3) return false;
  return std::ranges::find(packed_raw_extensions, pack3(rest)) != packed_raw_extensions.end();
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
  // Folders whose names differ in case are different folders here; only the stem,
  // which cameras and card readers spell as they please, is lower-cased.
  std::string key(folder_of_path(file.path));
  key += '/';
  const std::string_view stem = file_stem_of(file.name);
  if (!is_ascii(stem)) return key + to_lower_full(stem);
  for (char c : stem) key += ascii_lower(c);
  return key;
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

RawPairStack stack_raw_pairs(std::span<const MediaFile* const> files) {
  // The records are large and lie far apart, so each is read once here, and the passes
  // below work on what was noted of it.
  enum class Role : std::uint8_t { None, Picture, Raw };
  struct Noted {
    Role role = Role::None;
    bool hashed = false;  // the stem is ASCII and `stem` is its hash
    std::uint64_t stem = 0;
  };
  std::vector<Noted> noted(files.size());
  auto note_files = [&](std::size_t begin, std::size_t end) {
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = begin; i < end; ++i) {
      // The loop waits on memory, not on work: ask for the records a few steps ahead.
      if (i + kAhead < end) {
        __builtin_prefetch(&files[i + kAhead]->name);
        __builtin_prefetch(&files[i + kAhead]->kind);
      }
      const MediaFile& file = *files[i];
      // A RAW file's extension decides, whatever kind its record carries.
      if (is_raw_extension(file.extension)) {
        noted[i].role = Role::Raw;
      } else if (file.kind == MediaKind::Image) {
        noted[i].role = Role::Picture;
      } else {
        continue;
      }
      if (const std::optional<std::uint64_t> hash = ascii_stem_hash(file)) {
        noted[i].hashed = true;
        noted[i].stem = *hash;
      }
    }
  };
  // Each record is noted on its own, so a large view is noted by several threads.
  constexpr std::size_t kStretch = 4096;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, files.size(), kStretch),
                    [&](const tbb::blocked_range<std::size_t>& range) { note_files(range.begin(), range.end()); });
  const bool any_raw = std::ranges::any_of(noted, [](const Noted& note) { return note.role == Role::Raw; });
  if (!any_raw) return every_position_visible(files.size());

  // Only a picture that shares its stem with a RAW file can pair with one, and comparing
  // stems costs far less than making every picture's key. Pair keys end in the lowered
  // stem, so when every RAW stem is ASCII, a picture whose stem is ASCII and whose
  // lowered stem's hash is none of theirs has a key that no RAW file has. Other stems
  // could lower to ASCII (the Kelvin sign to "k"), so their files always get their key
  // made; so do the rare pictures whose hash merely collides.
  std::vector<std::uint64_t> raw_stems;
  bool stems_decide = true;
  for (const Noted& note : noted) {
    if (note.role != Role::Raw) continue;
    stems_decide = stems_decide && note.hashed;
    raw_stems.push_back(note.stem);
  }
  std::ranges::sort(raw_stems);

  // Pair key to the kept picture of that key, and whether it hides a RAW file yet.
  struct Keeper {
    const MediaFile* file;
    bool taken = false;
  };
  std::unordered_map<std::string, Keeper, TextHash, std::equal_to<>> keepers;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Noted& note = noted[i];
    if (note.role != Role::Picture) continue;
    if (stems_decide && note.hashed && !std::ranges::binary_search(raw_stems, note.stem)) continue;
    keepers.try_emplace(raw_pair_key(*files[i]), Keeper{files[i]});
  }
  if (keepers.empty()) return every_position_visible(files.size());

  RawPairStack stack;
  std::vector<bool> hidden(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (noted[i].role != Role::Raw) continue;
    const auto found = keepers.find(raw_pair_key(*files[i]));
    if (found == keepers.end() || found->second.taken) continue;
    found->second.taken = true;
    stack.partners.emplace(found->second.file->id, files[i]->id);
    hidden[i] = true;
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
