// One catalogued file in the form library.json holds it.
#pragma once

#include <expected>
#include <string>

#include "core/catalogue/model.h"
#include "core/persist/json.h"

namespace fotarium::core {

// One file record from its object (or positional array) form; a rejection carries the
// reason, which the library reader drops.
std::expected<MediaFile, std::string> media_file_from_json(JsonView value);
void write_media_file(JsonWriter& writer, const MediaFile& file);

}  // namespace fotarium::core
