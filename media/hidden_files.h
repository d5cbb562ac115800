// Marking a file that is still being written as hidden from the user.
#pragma once

#include <filesystem>

namespace fotarium::media {

// Marks a file as still being written (hidden) or finished. Files carry no hidden mark
// here, so this does nothing; the writers call it where a finished file becomes visible.
void set_file_hidden(const std::filesystem::path& path, bool hidden);

}  // namespace fotarium::media
