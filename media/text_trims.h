// Trimming the padding that files put around the texts they store.
#pragma once

#include <string_view>

namespace fotarium::media {

// The text without NUL characters at its start and end; inner NULs stay.
std::string_view trim_nuls(std::string_view text);
// The text without '.' characters at its start.
std::string_view trim_leading_dots(std::string_view text);

}  // namespace fotarium::media
