#include "app/automation/view_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "app/automation/input_commands.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheets/transfer.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

using Words = std::vector<std::string_view>;

std::string_view word_at(const Words& words, std::size_t index) {
  return index < words.size() ? words[index] : std::string_view();
}

template <class Choice, std::size_t N>
std::optional<Choice> choice_named(std::string_view word, const std::array<Choice, N>& choices) {
  for (Choice choice : choices) {
    if (core::to_string(choice) == word) return choice;
  }
  return std::nullopt;
}

constexpr std::array kSortKeys = {core::SortKey::Name, core::SortKey::Captured, core::SortKey::Modified,
                                  core::SortKey::Size, core::SortKey::Kind,     core::SortKey::Rating};
constexpr std::array kGroupings = {core::GroupBy::None,   core::GroupBy::Day,    core::GroupBy::Month,
                                   core::GroupBy::Kind,   core::GroupBy::Folder, core::GroupBy::Rating,
                                   core::GroupBy::Location};

AutomationOutcome view(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view word = word_at(automation_words(argument), 0);
  set_view_mode(state, word == "list" ? ViewMode::List : word == "cull" ? ViewMode::Cull : ViewMode::Grid);
  return std::nullopt;
}

AutomationOutcome sort(AutomationRunner&, AppState& state, std::string_view argument) {
  Words words = automation_words(argument);
  auto key = choice_named(word_at(words, 0), kSortKeys);
  if (!key) return std::unexpected("sort name|captured|modified|size|kind|rating");
  state.settings.library.sort = *key;
  // Only "desc" turns the order round; any other second word, "DESC" too, makes it ascending.
  if (words.size() > 1) state.settings.library.ascending = words[1] != "desc";
  ++state.view_revision;
  mark_settings_dirty(state);
  return std::nullopt;
}

AutomationOutcome group(AutomationRunner&, AppState& state, std::string_view argument) {
  auto grouping = choice_named(word_at(automation_words(argument), 0), kGroupings);
  if (!grouping) return std::unexpected("group none|day|month|kind|location|folder|rating");
  state.settings.library.group = *grouping;
  ++state.view_revision;
  mark_settings_dirty(state);
  return std::nullopt;
}

AutomationOutcome collection(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view word = word_at(automation_words(argument), 0);
  Collection chosen;
  if (word == "all") chosen.kind = Collection::Kind::all;
  else if (word == "favorites") chosen.kind = Collection::Kind::favorites;
  else if (word == "marked") chosen.kind = Collection::Kind::marked;
  else if (word == "camera-originals") chosen.kind = Collection::Kind::camera_originals;
  else if (word == "disk") {
    chosen.kind = Collection::Kind::disk;
    // The folder is everything after the word, so that folder names keep their inner spaces.
    std::string_view rest = core::trim_white_space(argument);
    chosen.text = std::string(core::trim_white_space(rest.substr(word.size())));
  } else {
    return std::unexpected("collection all|favorites|marked|disk [folder]");
  }
  set_collection(state, chosen);
  return std::nullopt;
}

constexpr float kSmallestThumbnail = 120;
constexpr float kLargestThumbnail = 400;

AutomationOutcome thumb_size(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view text = core::trim_white_space(argument);
  if (text.empty()) return std::unexpected("cannot parse float from empty string");
  std::optional<float> size = parse_number_word(text);
  if (!size) return std::unexpected("invalid float literal");
  // A size of nothing or less, or no size at all, is a mistake in the script rather than a
  // wish for the smallest or largest thumbnails.
  if (!std::isfinite(*size) || *size <= 0) return std::unexpected("thumb-size <points above 0>");
  state.settings.library.thumbnail_size = std::clamp(*size, kSmallestThumbnail, kLargestThumbnail);
  mark_settings_dirty(state);
  return std::nullopt;
}

AutomationOutcome panel(AppState& state, bool core::WindowSettings::*shown, std::string_view argument) {
  state.settings.window.*shown = word_at(automation_words(argument), 0) != "off";
  mark_settings_dirty(state);
  return std::nullopt;
}

AutomationOutcome appearance(AutomationRunner&, AppState& state, std::string_view argument) {
  state.settings.extra["appearance"] = core::Json(std::string(word_at(automation_words(argument), 0)));
  mark_settings_dirty(state);
  return std::nullopt;
}

AutomationOutcome search(AutomationRunner&, AppState& state, std::string_view argument) {
  set_search_text(state, argument);
  return std::nullopt;
}

// "+7" and "7" read; anything else is no count.
std::optional<std::size_t> count_word(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

AutomationOutcome select(AutomationRunner&, AppState& state, std::string_view argument) {
  Words words = automation_words(argument);
  if (word_at(words, 0) == "first") {
    std::size_t n = count_word(word_at(words, 1)).value_or(1);
    // The first n files; the first alone for n = 0, which focuses it.
    std::vector<std::string> view = view_file_ids(state, std::max<std::size_t>(n, 1));
    clear_selection(state);
    std::size_t taken = std::min(n, view.size());
    for (std::size_t i = 0; i < taken; ++i) state.selection.insert(view[i]);
    state.selection_generation = next_selection_generation();
    if (n == 0 && !view.empty()) state.focused_file = view.front();
    else if (n > 0 && n <= view.size()) state.focused_file = view[n - 1];
    if (!view.empty()) state.selection_anchor = view.front();
    return std::nullopt;
  }
  std::vector<std::string> names(words.begin(), words.end());
  std::size_t found = select_by_names(state, names, NameCase::ascii_ignored);
  if (found < names.size()) {
    return std::unexpected(std::to_string(found) + " of " + std::to_string(names.size()) + " names found");
  }
  return std::nullopt;
}

AutomationOutcome select_everything(AutomationRunner&, AppState& state, std::string_view) {
  // Everything becomes selected, but the focus and the range's start stay where they were.
  std::optional<std::string> focused = state.focused_file;
  std::optional<std::string> anchor = state.selection_anchor;
  select_all(state);
  state.focused_file = std::move(focused);
  state.selection_anchor = std::move(anchor);
  return std::nullopt;
}

AutomationOutcome deselect(AutomationRunner&, AppState& state, std::string_view) {
  clear_selection(state);
  return std::nullopt;
}

std::optional<std::string> current_or_first_selected(AppState& state) {
  if (state.focused_file) return state.focused_file;
  std::vector<std::string> selected = selected_files(state);
  if (selected.empty()) return std::nullopt;
  return selected.front();
}

AutomationOutcome preview(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view word = word_at(automation_words(argument), 0);
  if (word == "close") {
    close_viewer(state);
    return std::nullopt;
  }
  if (word == "copy") {
    if (!state.viewer_file) return std::unexpected("open the viewer first");
    if (!current_project_file(state, *state.viewer_file)) return std::unexpected("no such file");
    // No writer of images to the clipboard exists yet; saying so beats a copy that never happens.
    return std::unexpected("copying photos is not available");
  }
  std::optional<std::string> file = current_or_first_selected(state);
  if (!file) return std::unexpected("select a file first");
  open_in_viewer(state, *file);
  return std::nullopt;
}


AutomationOutcome open_sheet_command(AutomationRunner&, AppState& state, std::string_view argument) {
  Words words = automation_words(argument);
  std::string_view word = word_at(words, 0);
  std::string_view second = word_at(words, 1);
  constexpr std::array<std::string_view, 5> kSettingsTabs = {"settings", "library-settings", "conversions",
                                                             "phones", "about"};
  if (auto tab = std::ranges::find(kSettingsTabs, word); tab != kSettingsTabs.end()) {
    state.sheet = sheet::Settings{static_cast<std::uint8_t>(tab - kSettingsTabs.begin())};
  } else if (word == "reel") {
    state.sheet = sheet::MakeReel{std::make_shared<const ViewContext>(view_context(state))};
  } else if (word == "send") {
    // The job's files: the selection, else everything the view shows.
    std::vector<std::string> files = selected_files(state);
    if (files.empty()) files = view_file_ids(state);
    std::optional<std::string> name;
    if (!second.empty()) name = std::string(second);
    state.sheet = sheet::MakeSmaller{std::make_shared<const SendRequest>(
        SendRequest{state.current_project.value_or(std::string()), std::move(files), name})};
  } else if (word == "copy" || word == "move") {
    state.sheet = sheet::Transfer{shared_ids(selected_files(state)), word == "move"};
  } else if (word == "trash") {
    state.sheet = sheet::TrashFiles{shared_ids(selected_files(state))};
  } else if (word == "rename") {
    std::vector<std::string> selected = selected_files(state);
    if (selected.empty()) return std::unexpected("select a file first");
    state.sheet = sheet::Rename{selected.front()};
  } else if (word == "dates") {
    ui::open_dates_sheet(state, second == "range" ? ui::DatesSheetMode::range : ui::DatesSheetMode::last);
  } else if (word == "duplicates") {
    state.sheet = sheet::Duplicates{};
  } else if (word == "radius") {
    ui::open_radius_sheet(state);
  } else if (word == "paste-edits") {
    state.sheet = named_sheet("paste-edits", selected_files(state));
  } else {
    state.sheet = sheet::None{};
  }
  return std::nullopt;
}

// The folder the next "Other Folder…" of the Copy or Move To sheet takes, or none.
AutomationOutcome pick_folder_answer(AutomationRunner&, AppState&, std::string_view argument) {
  if (argument.empty()) return std::unexpected("pick-folder <folder>|cancel");
  if (argument == "cancel") ui::script_picked_folder(std::nullopt);
  else ui::script_picked_folder(std::filesystem::path(argument));
  return std::nullopt;
}

AutomationOutcome marked_answer(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view word = word_at(automation_words(argument), 0);
  if (word == "marked") state.marked_answer = MarkedAnswer::marked;
  else if (word == "selected") state.marked_answer = MarkedAnswer::selected;
  else if (word == "cancel") state.marked_answer = MarkedAnswer::cancel;
  else if (word == "off") state.marked_answer.reset();
  else return std::unexpected("marked-answer marked|selected|cancel|off");
  return std::nullopt;
}

}  // namespace

std::vector<AutomationCommand> view_builtin_commands() {
  return {
      {"view", "view grid|list|cull", view},
      {"sort", "sort name|captured|modified|size|kind|rating [desc]", sort},
      {"group", "group none|day|month|kind|location|folder|rating", group},
      {"collection", "collection all|favorites|marked|disk [folder]|camera-originals", collection},
      {"thumb-size", "thumb-size <points, 120 to 400>", thumb_size},
      {"sidebar", "sidebar [off]",
       [](AutomationRunner&, AppState& s, std::string_view a) {
         return panel(s, &core::WindowSettings::sidebar_shown, a);
       }},
      {"inspector", "inspector [off]",
       [](AutomationRunner&, AppState& s, std::string_view a) {
         return panel(s, &core::WindowSettings::inspector_shown, a);
       }},
      {"theme", "theme light|dark|system", appearance},
      {"appearance", "appearance light|dark|system", appearance},
      {"search", "search <text>", search},
      {"select", "select first [n] | select <name> …", select},
      {"select-all", "select-all", select_everything},
      {"deselect", "deselect", deselect},
      {"preview", "preview [close|copy]", preview},
      {"sheet", "sheet settings|library-settings|conversions|phones|about|reel|send [name]|copy|move|trash|"
                "rename|dates [range]|duplicates|radius|paste-edits|none",
       open_sheet_command},
      {"marked-answer", "marked-answer marked|selected|cancel|off", marked_answer},
      {"pick-folder", "pick-folder <folder>|cancel", pick_folder_answer},
  };
}

}  // namespace fotarium::app
