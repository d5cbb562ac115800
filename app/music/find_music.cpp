#include "app/music/find_music.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/reel/reel_sheet.h"
#include "app/state/app_state.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/labels.h"
#include "core/text/numbered_names.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

// With nothing watched yet, a second is soon enough to look again.
constexpr double idle_poll_seconds = 1.0;

bool same_content(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

}  // namespace

FindMusicSlot& find_music_slot() {
  static FindMusicSlot slot;
  return slot;
}

void open_find_music(MusicTarget target, fs::path music_folder) {
  FindMusicSlot& slot = find_music_slot();
  std::lock_guard lock(slot.lock);
  if (!slot.state) slot.state.emplace();
  slot.state->target = target;
  slot.state->music_folder = std::move(music_folder);
}

void close_find_music() {
  FindMusicSlot& slot = find_music_slot();
  std::lock_guard lock(slot.lock);
  slot.state.reset();
}

double poll_find_music() { return idle_poll_seconds; }

const platform::desktop::FileTypeFilter& music_file_filter() {
  static const platform::desktop::FileTypeFilter filter{"Music", {"mp3", "m4a", "aac", "wav", "flac", "ogg"}};
  return filter;
}

std::expected<MusicTrack, std::string> import_music_file(const fs::path& chosen, const fs::path& music_folder,
                                                         std::string_view) {
  std::error_code error;
  if (music_folder.empty() || !fs::is_directory(music_folder, error)) {
    return std::unexpected("There is no Music folder on this computer.");
  }
  if (!fs::is_regular_file(chosen, error)) return std::unexpected("The music file couldn’t be read.");
  fs::path name = chosen.filename();
  fs::path same = music_folder / name;
  if (fs::equivalent(chosen, same, error) || same_content(chosen, same)) return MusicTrack{same, {}};
  std::optional<std::string> free = core::first_free_numbered_name(music_folder, name.native());
  if (!free) return std::unexpected("The Music folder has no free name for this file.");
  fs::path target = music_folder / *free;
  // Never over another file that appeared in between.
  if (!fs::copy_file(chosen, target, fs::copy_options::none, error)) {
    return std::unexpected("The music file couldn’t be copied (" + error.message() + ").");
  }
  return MusicTrack{target, {}};
}

std::optional<std::string> use_music_track(AppState& state, MusicTarget target, const fs::path& path) {
  switch (target) {
    case MusicTarget::reel: {
      ReelSheet* reel = stashed_reel_sheet();
      if (!std::holds_alternative<sheet::MakeReel>(state.sheet) || !reel) return "Make a Reel isn’t open.";
      reel->music = path;
      reel->changed_at = -1e9;  // re-planned at once
      return std::nullopt;
    }
    case MusicTarget::video_editor:
      if (!state.video_editor.edit_open()) return "The video editor isn’t open.";
      return "Music can’t be added to an edit in this version yet.";
    case MusicTarget::none: break;
  }
  return "Nothing is waiting for music.";
}

void find_music_body(ui::kit::Ui& ui, const FindMusicState& state, FindMusicAction& action) {
  const ui::Palette& c = ui::theme_colors(ui);
  if (state.error) ui::text_label(ui, *state.error, 13, c.danger);
  if (ui::action_button(ui, ui::no_icon, "Choose a Music File…", ui::ButtonLook::secondary, true).clicked) {
    action = ChooseMusicFile{};
  }
  ui.add_space(8);
  for (std::size_t index = 0; index < state.tracks.size(); ++index) {
    const MusicTrack& track = state.tracks[index];
    ui.child(ui::kit::Direction::right_to_left, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& row) {
      if (ui::action_button(row, ui::no_icon, "Use", ui::ButtonLook::primary, true).clicked) action = index;
      ui::line_label(row, core::decode_utf8_lossy(track.path.filename().native()), 14, c.text);
    });
  }
}

void find_music_footer(ui::kit::Ui& ui, bool& close_pressed) {
  ui.child(ui::kit::Direction::right_to_left, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& row) {
    if (ui::action_button(row, ui::no_icon, "Close", ui::ButtonLook::secondary, true).clicked) close_pressed = true;
  });
}

}  // namespace fotarium::app
