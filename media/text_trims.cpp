#include "media/text_trims.h"

namespace fotarium::media {

std::string_view trim_nuls(std::string_view text) {
  const auto first = text.find_first_not_of('\0');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of('\0');
  return text.substr(first, last - first + 1);
}

std::string_view trim_leading_dots(std::string_view text) {
  const auto first = text.find_first_not_of('.');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace fotarium::media
