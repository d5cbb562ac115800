// Giving a file the program produced (a conversion, an export) the modified time of the file
// it was made from, so that it sorts beside its source by date. Its other times stay as
// they are.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace fotarium::app {

// Reads the source's times (through a link), opens the destination for writing without
// creating or truncating it, and sets its modified time alone. Fails with the file system's
// error of the step that failed.
std::expected<void, std::error_code> copy_file_times(const std::filesystem::path& source,
                                                     const std::filesystem::path& destination);

}  // namespace fotarium::app
