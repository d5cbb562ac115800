// The after-upload options of each kind of page, kept in settings.json under
// "uploadOptions": a map from the page kind's key to its options.
//
// A destination's stored form is an object with exactly one key naming its variant:
// {"disk": {"projectId": …, "path": …}} for a folder of a project (the path relative to the
// project's folder) and {"folder": {"path": …}} for any folder on disk. The names are the
// stored file's and are kept as they are, though "disk" names the project variant.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/json.h"
#include "core/settings.h"
#include "core/uploads.h"

namespace fotarium::core {

using UploadOptions = std::map<std::string, TypeOptions, std::less<>>;

inline constexpr std::string_view upload_options_key = "uploadOptions";

// The destination's stored form.
Json move_target_to_json(const MoveAfterTarget& target);
// A stored destination; none when it is not one of the two forms exactly.
std::optional<MoveAfterTarget> read_move_after_target(const Json& value);

// The options of every kind. A missing key is the empty map; any part that cannot be read
// (not an object, an entry that is not an object, a refused destination, a flag that is
// not a flag) makes the whole map empty, so every kind falls back to its defaults.
UploadOptions read_upload_options(const Settings& settings);
// The map's stored form: keys in ascending order, "moveAfter" only when there is a
// destination, "onlyWhenCreating" always.
Json upload_options_to_json(const UploadOptions& options);
// Stores one kind's options (dropping its entry when they hold no destination and the
// flag is off) and writes the whole map back; the key stays, as an empty object if need be.
void store_upload_move_option(Settings& settings, std::string_view kind, const TypeOptions& options);

}  // namespace fotarium::core
