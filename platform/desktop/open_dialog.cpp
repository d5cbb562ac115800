#include "platform/desktop/open_dialog.h"

#include "core/text/unicode.h"

namespace fotarium::platform::desktop {

std::vector<std::string> chooser_globs(std::string_view pattern) {
  std::vector<std::string> globs;
  std::size_t start = 0;
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(';', start);
    if (end == std::string_view::npos) end = pattern.size();
    std::string_view term = pattern.substr(start, end - start);
    start = end + 1;
    if (term.empty()) continue;
    if (term == "*.*") {
      globs.emplace_back("*");
      continue;
    }
    std::string glob;
    for (char c : term) {
      char lower = core::ascii_lower(c);
      if (lower >= 'a' && lower <= 'z') {
        glob += '[';
        glob += lower;
        glob += core::ascii_upper(lower);
        glob += ']';
      } else {
        glob += c;
      }
    }
    globs.push_back(std::move(glob));
  }
  return globs;
}

}  // namespace fotarium::platform::desktop
