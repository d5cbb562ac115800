// Free music for a reel or the video editor: the Find Music sheet's state in one
// process-wide slot, taking a chosen music file into the music folder, using a track, and
// the sheet's body and footer. Watching the downloads folder and the track previews come
// with the music feature.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ui/kit/context.h"
#include "platform/desktop/file_pickers.h"

namespace fotarium::app {

struct AppState;

// Who the music is for.
enum class MusicTarget : std::uint8_t { reel = 0, video_editor = 1, none = 2 };

struct MusicTrack {
  std::filesystem::path path;
  std::string details;
};

struct FindMusicState {
  MusicTarget target = MusicTarget::none;
  std::filesystem::path music_folder;
  std::string search;
  std::vector<MusicTrack> tracks;
  std::optional<std::string> error;
};

// Empty while the sheet is closed; read and change it under `lock` only.
struct FindMusicSlot {
  std::mutex lock;
  std::optional<FindMusicState> state;
};
FindMusicSlot& find_music_slot();

// Opens the sheet for the target, or points an open one at it.
void open_find_music(MusicTarget target, std::filesystem::path music_folder);
void close_find_music();
// Takes in what was found since the last frame; the delay in seconds after which the window
// must look again.
double poll_find_music();

// The music files the chooser offers.
const platform::desktop::FileTypeFilter& music_file_filter();
// Copies the file into the music folder (a file of the same name and content there is used
// as it is; another gets a free name) and returns the track there.
std::expected<MusicTrack, std::string> import_music_file(const std::filesystem::path& chosen,
                                                         const std::filesystem::path& music_folder,
                                                         std::string_view search);
// Puts the track into the reel or the edit; the reason when it cannot.
std::optional<std::string> use_music_track(AppState& state, MusicTarget target, const std::filesystem::path& path);

// What the body and footer report: the choose-a-file button, or the index of a track to use.
struct ChooseMusicFile {};
using FindMusicAction = std::variant<std::monostate, ChooseMusicFile, std::size_t>;
void find_music_body(ui::kit::Ui& ui, const FindMusicState& state, FindMusicAction& action);
void find_music_footer(ui::kit::Ui& ui, bool& close_pressed);

}  // namespace fotarium::app
