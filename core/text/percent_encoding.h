// Texts written into links: every byte that is not unreserved in a URI written as "%" and
// two upper-case hexadecimal digits, as links and query parameters carry them.
#pragma once

#include <string>
#include <string_view>

namespace fotarium::core {

// The bytes of `text` with only ASCII letters, digits, "-", ".", "_" and "~" kept; every
// other byte (a "/", a space, each byte of a non-ASCII letter, "%", "+") becomes "%XX".
std::string percent_encode(std::string_view text);
// The same with every "/" kept, for a path written into a URI or a Trash record.
std::string percent_encode_path(std::string_view path);

}  // namespace fotarium::core
