#include "core/video/window_actions.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/recipe.h"
#include "core/text/unicode.h"
#include "core/video/recipe_groups.h"

namespace fotarium::core::video {

namespace {

constexpr std::size_t longest_name = 60;

// The first `count` characters of valid UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) next_code_point(text, end);
  return std::string(text.substr(0, end));
}

std::unexpected<std::string> nothing_to_do() { return std::unexpected(std::string()); }

struct Applier {
  Json& recipe;
  std::vector<GradeWindow> windows;

  std::vector<GradeWindow>::iterator find(const std::string& id) { return std::ranges::find(windows, id, &GradeWindow::id); }

  std::expected<WindowActionDone, std::string> done(std::string label, std::optional<std::string> select = {}) {
    recipe_set_windows(recipe, windows);
    return WindowActionDone{std::move(label), std::move(select)};
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::Add& add) {
    if (windows.size() >= grade_window_limit) return std::unexpected(grade_window_limit_message());
    GradeWindow window = window_new(add.shape, windows);
    std::string id = window.id;
    windows.push_back(std::move(window));
    recipe_set_windows(recipe, windows);
    std::vector<RecipeGroup> off = recipe_off_groups(recipe);
    if (std::ranges::find(off, RecipeGroup::Windows) != off.end()) recipe_set_group_off(recipe, RecipeGroup::Windows, false);
    return WindowActionDone{fmt::format("Add {} Window", window_shape_label(add.shape)), id};
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::Delete& remove) {
    auto window = find(remove.id);
    if (window == windows.end()) return nothing_to_do();
    std::string label = fmt::format("Delete {}", window->name);
    windows.erase(window);
    return done(std::move(label));
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::Duplicate& duplicate) {
    auto window = find(duplicate.id);
    if (window == windows.end()) return nothing_to_do();
    if (windows.size() >= grade_window_limit) return std::unexpected(grade_window_limit_message());
    GradeWindow copy = window_duplicate(*window, windows);
    std::string label = fmt::format("Duplicate {}", window->name);
    windows.insert(std::next(window), std::move(copy));
    return done(std::move(label));
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::Rename& rename) {
    auto window = find(rename.id);
    if (window == windows.end()) return nothing_to_do();
    std::string valid = decode_utf8_lossy(rename.name);
    std::string name = first_characters(trim_white_space(valid), longest_name);
    if (name.empty() || name == window->name) return nothing_to_do();
    window->name = std::move(name);
    return done("Rename Window");
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::SetOn& set) {
    auto window = find(set.id);
    if (window == windows.end()) return nothing_to_do();
    window->on = set.on;
    return done(fmt::format("{} {}", set.on ? "Show" : "Hide", window->name));
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::SetInvert& set) {
    auto window = find(set.id);
    if (window == windows.end()) return nothing_to_do();
    window->mask.invert = set.invert;
    return done(fmt::format("{} {}", set.invert ? "Invert" : "Don\u2019t Invert", window->name));
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::Move& move) {
    auto window = find(move.id);
    if (window == windows.end()) return nothing_to_do();
    if (move.up ? window == windows.begin() : std::next(window) == windows.end()) return nothing_to_do();
    std::iter_swap(window, move.up ? std::prev(window) : std::next(window));
    return done(move.up ? "Move Window Up" : "Move Window Down");
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::Reset& reset) {
    auto window = find(reset.id);
    if (window == windows.end()) return nothing_to_do();
    window->recipe = recipe_new();
    return done(fmt::format("Reset {}", window->name));
  }

  std::expected<WindowActionDone, std::string> operator()(const WindowAction::SwitchWindows& windows_switch) {
    recipe_set_group_off(recipe, RecipeGroup::Windows, !windows_switch.on);
    return WindowActionDone{windows_switch.on ? "Switch Windows On" : "Switch Windows Off", std::nullopt};
  }
};

}  // namespace

std::expected<WindowActionDone, std::string> windows_apply_action(Json& recipe, const WindowAction& action) {
  Applier applier{recipe, recipe_windows(recipe)};
  return std::visit(applier, action.action);
}

GradeWindow window_duplicate(const GradeWindow& window, const std::vector<GradeWindow>& existing) {
  GradeWindow copy = window;
  copy.id = window_new_id(existing);
  copy.name = window.name + " Copy";
  auto value = [&](const char* key) {
    auto found = window.values.find(key);
    return found != window.values.end() ? found->second : 0.0;
  };
  copy.values["mask.x"] = value("mask.x") + 0.04;
  copy.values["mask.y"] = value("mask.y") - 0.04;
  copy.values = mask_values_changed(copy.values);
  return copy;
}

}  // namespace fotarium::core::video
