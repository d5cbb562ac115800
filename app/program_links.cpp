#include "app/program_links.h"

#include <mutex>
#include <utility>

#include "core/text/percent_encoding.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

struct PendingLink {
  std::mutex mutex;
  std::optional<std::string> link;
};

PendingLink& pending_link() {
  static PendingLink pending;
  return pending;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text, bool plus_is_space = true) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The desktop's network mounts: /run/user/UID/gvfs/… and the older ~/.gvfs/….
bool is_network_mount_path(std::string_view path) {
  if (path.starts_with("/run/user/")) {
    std::size_t slash = path.find('/', 10);
    if (slash != std::string_view::npos && path.substr(slash).starts_with("/gvfs")) {
      std::string_view rest = path.substr(slash + 5);
      if (rest.empty() || rest[0] == '/') return true;
    }
  }
  std::size_t found = path.find("/.gvfs");
  return found != std::string_view::npos && (found + 6 == path.size() || path[found + 6] == '/');
}

// Calls `pair` with each decoded key and value of a query; empty pieces are skipped and a
// piece without "=" has an empty value.
template <class Pair>
void for_each_query_pair(std::string_view query, Pair pair) {
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) continue;
    std::size_t equals = piece.find('=');
    pair(percent_decoded(piece.substr(0, equals)),
         equals == std::string_view::npos ? std::string() : percent_decoded(piece.substr(equals + 1)));
  }
}

// Zero-width and embedding marks, overrides and isolates of the bidirectional algorithm.
bool is_bidi_formatting(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::optional<ImportUrl> parse_import_url(std::string_view text) {
  if (!is_program_link(text)) return std::nullopt;
  std::string_view rest = text.substr(program_link_scheme.size());
  std::size_t question = rest.find('?');
  std::string_view host = rest.substr(0, question);
  std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
  while (host.ends_with('/')) host.remove_suffix(1);
  if (!core::equals_ignoring_ascii_case(host, "import")) return std::nullopt;
  ImportUrl url;
  for_each_query_pair(query, [&](std::string key, std::string value) {
    if (key == "source") {
      url.source = std::move(value);
    } else if ((key == "path" || key == "paths") && url.paths.size() < import_link_max_paths) {
      url.paths.push_back(std::move(value));
    }
  });
  return url;
}

std::string import_source_claim(std::string_view source) {
  constexpr std::size_t kMaxCharacters = 60;
  std::string text = core::decode_utf8_lossy(source);
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = core::next_code_point(text, i);
    if (!is_control(c) && !is_bidi_formatting(c)) core::append_code_point(kept, c);
  }
  std::string_view trimmed = core::trim_white_space(kept);
  std::string claim;
  std::size_t count = 0;
  for (std::size_t i = 0; i < trimmed.size() && count < kMaxCharacters; ++count) {
    core::append_code_point(claim, core::next_code_point(trimmed, i));
  }
  return std::string(core::trim_white_space(claim));
}

std::optional<AppUrl> parse_app_url(std::string_view text) {
  if (!text.starts_with(program_link_scheme)) return std::nullopt;
  std::string_view rest = text.substr(program_link_scheme.size());
  std::size_t question = rest.find('?');
  std::string_view host = rest.substr(0, question);
  std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
  while (host.ends_with('/')) host.remove_suffix(1);
  if (host != "viewer") return std::nullopt;
  AppUrl url;
  for_each_query_pair(query, [&](std::string key, std::string value) {
    if (key == "path") url.paths.push_back(std::move(value));
  });
  return url;
}

std::vector<std::string> local_viewer_paths(const AppUrl& url) {
  std::vector<std::string> paths;
  for (const std::string& path : url.paths) {
    if (!path.starts_with('/') || path.find('\0') != std::string::npos || is_network_mount_path(path)) continue;
    paths.push_back(path);
  }
  return paths;
}

std::optional<std::string> local_path_of_file_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size() || !core::equals_ignoring_ascii_case(uri.substr(0, scheme.size()), scheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(scheme.size());
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !core::equals_ignoring_ascii_case(host, "localhost")) return std::nullopt;
  std::string_view path = rest.substr(slash);
  if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  std::string decoded = percent_decoded(path, false);
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

std::string viewer_url_for_files(const std::vector<std::string>& paths) {
  std::string url;
  url.append(program_link_scheme);
  url.append("viewer?");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) url += '&';
    url += "path=";
    url += core::percent_encode(paths[i]);
  }
  return url;
}

bool is_program_link(std::string_view text) {
  return text.size() >= program_link_scheme.size() &&
         core::equals_ignoring_ascii_case(text.substr(0, program_link_scheme.size()), program_link_scheme);
}

void keep_callback_argument(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!is_program_link(argument)) continue;
    std::lock_guard lock(pending_link().mutex);
    pending_link().link = argument;
    return;
  }
}

std::optional<std::string> take_pending_link() {
  std::lock_guard lock(pending_link().mutex);
  return std::exchange(pending_link().link, std::nullopt);
}

}  // namespace fotarium::app
