// Which files of a folder the video editor's automation may print: the newest file that
// passes this test is the one its print-file command reads.
#pragma once

#include <filesystem>

namespace fotarium::core::video {

// True for a file named like "Clip.MP4": an ordinary last component (a root, or a path
// ending in "..", has none; a trailing "/" or "/." is looked through) that does not begin
// with "." and whose extension, the text after its last "." (none when that "." is the
// name's first character), is mp4, gif, m4a, wav or mov in any letter case.
bool is_editor_media_file(const std::filesystem::path& path);

}  // namespace fotarium::core::video
