#include "core/importlink.h"

#include <system_error>

#include "core/persist/hex.h"
#include "core/text/unicode.h"

namespace fotarium::core {
namespace {

constexpr std::string_view kImportLinkPrefix = "velporas-fotarium://import";
constexpr std::size_t kMaxPaths = 500;
constexpr std::size_t kMaxSourceCharacters = 60;

// The first `count` characters of valid UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t index = 0;
  for (std::size_t taken = 0; taken < count && index < text.size(); ++taken) next_code_point(text, index);
  return text.substr(0, index);
}

bool has_parent_part(std::string_view path) {
  while (true) {
    std::size_t slash = path.find('/');
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

// The canonical form of an absolute path that names an existing folder; none for
// anything else. ".." parts are refused as written, before the path is resolved: the
// other program has to name the folder itself, not a way up from another one.
std::optional<std::filesystem::path> acceptable_folder(std::string_view decoded) {
  std::string_view text = trim_white_space(decoded);
  if (!text.starts_with('/')) return std::nullopt;
  if (has_parent_part(text)) return std::nullopt;
  // A decoded "%00" would cut the path short where the system reads it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;

  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(text), error);
  if (error) return std::nullopt;
  if (!std::filesystem::is_directory(canonical, error)) return std::nullopt;
  return canonical;
}

void add_path(ImportLink& link, std::string_view raw_value) {
  // Paths past the limit would be cut off anyway; they need not be looked up.
  if (link.paths.size() >= kMaxPaths) return;
  auto folder = acceptable_folder(decode_query_value(raw_value));
  if (!folder) return;
  for (const auto& known : link.paths) {
    if (known == *folder) return;
  }
  link.paths.push_back(std::move(*folder));
}

void set_source(ImportLink& link, std::string_view raw_value) {
  std::string decoded = decode_query_value(raw_value);
  std::string_view source = first_characters(decoded, kMaxSourceCharacters);
  if (trim_white_space(source).empty()) return;
  link.source = std::string(source);
}

}  // namespace

std::string decode_query_value(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '+') {
      bytes += ' ';
      continue;
    }
    if (c == '%' && i + 2 < raw.size() && hex_digit_value(raw[i + 1]) >= 0 && hex_digit_value(raw[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit_value(raw[i + 1]) * 16 + hex_digit_value(raw[i + 2]));
      i += 2;
      continue;
    }
    bytes += c;
  }
  return decode_utf8_lossy(bytes);
}

std::optional<ImportLink> parse_import_link(std::string_view link) {
  if (link.size() < kImportLinkPrefix.size() ||
      !equals_ignoring_ascii_case(link.substr(0, kImportLinkPrefix.size()), kImportLinkPrefix)) {
    return std::nullopt;
  }
  std::string_view rest = link.substr(kImportLinkPrefix.size());
  // "import/?..." and "import//?..." are the same link; "importer?..." is another host.
  std::size_t query_mark = rest.find_first_not_of('/');
  if (query_mark == std::string_view::npos || rest[query_mark] != '?') return std::nullopt;
  std::string_view query = rest.substr(query_mark + 1);

  ImportLink result;
  while (true) {
    std::size_t ampersand = query.find('&');
    std::string_view parameter = query.substr(0, ampersand);
    std::size_t equals = parameter.find('=');
    std::string_view name = parameter.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : parameter.substr(equals + 1);
    if (name == "source") {
      set_source(result, value);
    } else if (name == "path" || name == "paths") {
      add_path(result, value);
    }
    if (ampersand == std::string_view::npos) break;
    query.remove_prefix(ampersand + 1);
  }

  if (result.paths.empty()) return std::nullopt;
  return result;
}

}  // namespace fotarium::core
