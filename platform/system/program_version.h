// The program's version, which comes from the build. A program file carries it as a marker
// in its bytes (ELF has no version resource), so that the version of any copy of the
// program, a downloaded update included, can be read without running it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::platform::system {

// The version this program was built as ("0.1.0").
std::string_view product_version();

// The version carried by a program file, trimmed of white space; none for a file that
// cannot be read, carries no marker, or whose marker holds only white space.
std::optional<std::string> file_product_version(const std::filesystem::path& path);

}  // namespace fotarium::platform::system
