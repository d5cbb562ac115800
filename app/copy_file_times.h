// Giving a file the program produced (a conversion, an export) the modified time of the file
// it was made from, so that it sorts beside its source by date. Its other times stay as
// they are.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace fotarium::app {

// Reads the source's modified time (through a link) and gives it to the destination, to
// the millisecond, as every date the program sets. Fails with the system's message of the
// step that failed; a missing destination is never made.
std::expected<void, std::string> copy_file_times(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination);

}  // namespace fotarium::app
