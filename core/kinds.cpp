#include "core/kinds.h"

#include <array>

#include "core/phones.h"
#include "core/unicode.h"

namespace fotarium::core {

namespace {

constexpr std::array<std::string_view, 27> raw_extensions = {
    "dng", "raw", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "rw2", "orf", "pef",
    "ptx", "srw", "rwl", "3fr", "fff", "iiq", "mos", "mrw", "erf", "kdc", "dcr", "mef", "x3f"};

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

}  // namespace

std::string file_extension_lower(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string();
  return "." + to_lower_full(name.substr(dot + 1));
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
  for (std::string_view raw : raw_extensions) {
    if (raw == normalized) return MediaKind::Image;
  }
  return MediaKind::Other;
}

bool is_raw_extension(std::string_view extension) {
  std::string_view rest = trim_white_space(extension);
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  if (rest.size() > 15 || rest.empty()) return false;
  for (std::string_view raw : raw_extensions) {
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
