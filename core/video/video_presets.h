// The user's named video settings in video-presets.json (an array of {id, name, settings}),
// listed after the built-in ones. Names are trimmed, at most 60 characters, unique without
// regard to letter case and never a built-in preset's name.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/video/encode_settings.h"

namespace fotarium::core::video {

// The built-in presets, then the user's in file order. A missing or unreadable file, text
// that is not JSON or JSON that is not an array gives no user presets; entries that can't
// be read are skipped.
std::vector<Preset> video_presets_all(const std::filesystem::path& path);

// Saves the settings under the name: a user preset of the same name in any letter case is
// replaced (keeping its id), else a new one is appended. Errors: "Enter a name for the
// preset.", "Use a name of up to 60 characters.", "“name” is a built-in preset. Choose
// another name.", "The presets couldn’t be saved (reason)."
std::expected<Preset, std::string> video_presets_add(const std::filesystem::path& path, std::string_view name,
                                                     const EncodeSettings& settings);

// Gives the user preset `id` a new name in its place. Errors as `video_presets_add`, and
// "A preset named “name” already exists. Choose another name." or "That preset no longer
// exists."
std::expected<void, std::string> video_presets_update(const std::filesystem::path& path, std::string_view id,
                                                      std::string_view name);

// Removes every user preset with the id (an id no longer there is no error). Error: "The
// presets couldn’t be saved (reason)."
std::expected<void, std::string> video_presets_remove(const std::filesystem::path& path, std::string_view id);

}  // namespace fotarium::core::video
