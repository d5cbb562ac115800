#include "core/kinds.h"

#include <array>
#include <optional>
#include <unordered_set>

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
  for (std::string_view raw : RAW_EXTENSIONS) {
    if (equals_ignoring_ascii_case(rest, raw)) return true;
  }
  return false;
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
  std::string key(folder_of_path(file.path));
  key += '/';
  key += file_stem_of(file.name);
  return to_lower_full(key);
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
  std::vector<bool> raw(files.size());
  bool any_raw = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    raw[i] = is_raw_extension(files[i]->extension);
    any_raw = any_raw || raw[i];
  }
  if (!any_raw) return every_position_visible(files.size());

  // Pair key to the kept picture of that key, and whether it hides a RAW file yet.
  struct Keeper {
    const MediaFile* file;
    bool taken = false;
  };
  std::unordered_map<std::string, Keeper, TextHash, std::equal_to<>> keepers;
  keepers.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (raw[i] || files[i]->kind != MediaKind::Image) continue;
    keepers.try_emplace(raw_pair_key(*files[i]), Keeper{files[i]});
  }
  if (keepers.empty()) return every_position_visible(files.size());

  RawPairStack stack;
  std::vector<bool> hidden(files.size());
  stack.partners.reserve(keepers.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!raw[i]) continue;
    const auto found = keepers.find(raw_pair_key(*files[i]));
    if (found == keepers.end() || found->second.taken) continue;
    found->second.taken = true;
    stack.partners.emplace(found->second.file->id, files[i]->id);
    hidden[i] = true;
  }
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
