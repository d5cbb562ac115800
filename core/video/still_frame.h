// The file name under which "Save Frame as Photo" stores the frame at the playhead, free
// in the target folder, and the exclusive creation of that file, so an existing file is
// never replaced.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fotarium::core::video {

// "<stem> frame MM-SS.jpg" (hours from one hour on: "1-02-03"), else "<stem> frame
// MM-SS 2.jpg" and on, the first name `exists` says is free. The stem is the base name's
// last path component without its extension, trimmed ("Video" when empty), so a name
// from a document can never lead out of the folder. None when every number up to 99,999
// is taken.
std::optional<std::string> still_frame_file_name(std::string_view base_name, double time,
                                                 const std::function<bool(const std::string&)>& exists);

// Creates the still in `folder` under the first free name, created exclusively (a name
// taken meanwhile moves on to the next number), and writes the bytes. The file's path.
std::expected<std::filesystem::path, std::error_code> save_still_frame(const std::filesystem::path& folder,
                                                                       std::string_view base_name, double time,
                                                                       std::string_view bytes);

}  // namespace fotarium::core::video
