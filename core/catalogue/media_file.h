// One catalogued file in the form library.json holds it, and the folder its path names.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/catalogue/model.h"
#include "core/persist/json.h"

namespace fotarium::core {

// One file record from its object (or positional array) form; a rejection carries the
// reason, which the library reader drops.
std::expected<MediaFile, std::string> media_file_from_json(JsonView value);
void write_media_file(JsonWriter& writer, const MediaFile& file);

// The folder part of the file's path: the text before its last "/"; "/" for a file
// directly in the root; empty for a path without "/". A view into `file.path`.
std::string_view file_folder_path(const MediaFile& file);

}  // namespace fotarium::core
