#include "app/ui/sheets/find_music_frame.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/ui/sheet.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_music = 61;
constexpr Color sheet_color = kit::rgb(0xC2, 0x17, 0x5C);

}  // namespace

bool find_music_target_shown(const AppState& state, MusicTarget target) {
  switch (target) {
    case MusicTarget::reel: return std::holds_alternative<app::sheet::MakeReel>(state.sheet);
    case MusicTarget::video_editor: return state.video_editor.edit_open();
    case MusicTarget::none: break;
  }
  return false;
}

void add_music_track(FindMusicState& music, MusicTrack track) {
  bool listed = std::any_of(music.tracks.begin(), music.tracks.end(),
                            [&](const MusicTrack& t) { return t.path == track.path; });
  if (!listed) music.tracks.push_back(std::move(track));
}

void find_music_frame(AppState& state, kit::Context& ctx) {
  find_music_frame(state, ctx, [](std::string_view title, const platform::desktop::FileTypeFilter& filter) {
    return platform::desktop::pick_file(title, filter);
  });
}

void find_music_frame(AppState& state, kit::Context& ctx, const MusicPicker& pick) {
  FindMusicSlot& slot = find_music_slot();
  std::optional<FindMusicState> shown;
  {
    std::lock_guard lock(slot.lock);
    if (slot.state) shown = *slot.state;
  }
  if (!shown) return;
  if (!find_music_target_shown(state, shown->target)) {
    close_find_music();
    return;
  }
  ctx.repaint_after(poll_find_music());

  FindMusicAction action;
  bool close_pressed = false;
  SheetParams params{"find-music", "Find Music",
                     shown->target == MusicTarget::reel ? "Free music for the reel" : "Free music for the video", 660,
                     sheet_color, 640, icon_music};
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { find_music_body(body, *shown, action); },
      [&](Ui& footer) { find_music_footer(footer, close_pressed); });

  if (std::holds_alternative<ChooseMusicFile>(action)) {
    // The chooser runs with no lock held.
    if (std::optional<std::filesystem::path> chosen = pick("Choose Music", music_file_filter())) {
      std::string search(core::trim_white_space(shown->search));
      auto track = import_music_file(*chosen, shown->music_folder, search);
      std::lock_guard lock(slot.lock);
      if (slot.state) {
        if (track) {
          slot.state->error.reset();
          add_music_track(*slot.state, std::move(*track));
        } else {
          slot.state->error = track.error();
        }
      }
    }
  } else if (const std::size_t* index = std::get_if<std::size_t>(&action); index && *index < shown->tracks.size()) {
    if (std::optional<std::string> error = use_music_track(state, shown->target, shown->tracks[*index].path)) {
      std::lock_guard lock(slot.lock);
      if (slot.state) slot.state->error = std::move(*error);
    }
  }
  if (close_pressed || close) close_find_music();
}

}  // namespace fotarium::app::ui
