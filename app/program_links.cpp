#include "app/program_links.h"

#include <mutex>
#include <utility>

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

void append_percent_encoded(std::string& out, std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
}

}  // namespace

std::string viewer_url_for_files(const std::vector<std::string>& paths) {
  std::string url;
  url.append(program_link_scheme);
  url.append("viewer?");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) url += '&';
    url += "path=";
    append_percent_encoded(url, paths[i]);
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
