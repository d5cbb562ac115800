// The Find Music sheet as the sheet host draws it, last, over the sheet it serves: it
// closes itself once what it serves is gone, takes a chosen music file into the music
// folder, and hands a track to the reel or the edit.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/music/find_music.h"
#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

// The file chooser the sheet asks; the desktop's by default.
using MusicPicker = std::function<std::optional<std::filesystem::path>(std::string_view title,
                                                                       const platform::desktop::FileTypeFilter& filter)>;

// Whether the sheet's target is still on screen: the Make a Reel sheet open, or the editor.
bool find_music_target_shown(const AppState& state, MusicTarget target);
// Adds the track unless one of the same path is listed.
void add_music_track(FindMusicState& music, MusicTrack track);

// Draws the sheet for one frame when it is open, and acts on it.
void find_music_frame(AppState& state, kit::Context& ctx);
void find_music_frame(AppState& state, kit::Context& ctx, const MusicPicker& pick);

}  // namespace fotarium::app::ui
