// The photo edit recipe: one JSON object of edit settings that the catalogue keeps for
// an edited photo, with the slider table, the adjustment groups and the readers that
// turn stored values into numbers. Readers never fail: a missing or malformed value
// reads as its neutral default, and keys this program does not know are carried along.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

using Recipe = Json;

// The adjustment groups, in the order in which they are listed and scanned.
enum class RecipeGroup : std::uint8_t {
  Light,
  Color,
  BlackWhite,
  RedEye,
  WhiteBalance,
  Curves,
  Levels,
  Mixer,
  Definition,
  Dehaze,
  SelectiveColor,
  NoiseReduction,
  Sharpen,
  Vignette,
  Look,
  Windows,
};

inline constexpr std::array<RecipeGroup, 16> recipe_groups = {
    RecipeGroup::Light,          RecipeGroup::Color,    RecipeGroup::BlackWhite, RecipeGroup::RedEye,
    RecipeGroup::WhiteBalance,   RecipeGroup::Curves,   RecipeGroup::Levels,     RecipeGroup::Mixer,
    RecipeGroup::Definition,     RecipeGroup::Dehaze,   RecipeGroup::SelectiveColor,
    RecipeGroup::NoiseReduction, RecipeGroup::Sharpen,  RecipeGroup::Vignette,   RecipeGroup::Look,
    RecipeGroup::Windows,
};

// The group's name as "off" and texts spell it: "light", "blackWhite", ...
std::string_view recipe_group_name(RecipeGroup group);
// The group whose name equals `name` exactly (case included).
std::optional<RecipeGroup> recipe_group_from_name(std::string_view name);

// One slider of the recipe.
struct RecipeParam {
  std::string_view key;
  std::string_view label;
  double min;
  double max;
  double default_value;
  double step;
  RecipeGroup group;
};

// The 27 sliders in their fixed order.
extern const std::array<RecipeParam, 27> recipe_params;

// The slider row with exactly this key.
std::optional<RecipeParam> recipe_param_spec(std::string_view key);

// The fresh recipe: its twelve keys at their starting values.
Recipe recipe_new();
// The fresh recipe with every key of `recipe` laid over it; a value that is not an
// object gives the fresh recipe. Nothing is checked, clamped or dropped.
Recipe recipe_with_defaults(const Json& recipe);

// The finite number under `key`, else the slider's default (0 for a key that is no
// slider). Not clamped to the slider's range.
double recipe_number(const Recipe& recipe, std::string_view key);

// The points of one channel of a "curves" value (null when there is none): the valid
// points when at least two remain with rising x, else the identity (0, 0), (1, 1).
std::vector<std::pair<double, double>> curve_channel_points(const Json& curves, std::string_view channel);

struct LevelsChannel {
  double black = 0;
  double gamma = 1;
  double white = 1;
  double output_black = 0;
  double output_white = 1;
  friend bool operator==(const LevelsChannel&, const LevelsChannel&) = default;
};
// One channel of a "levels" value (null when there is none); each number that is not
// a JSON number keeps its default.
LevelsChannel levels_channel(const Json& levels, std::string_view channel);

// The RGB channel mixer: output rows red, green, blue of input weights.
struct RgbMixer {
  std::array<std::array<double, 3>, 3> rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool preserve_luminosity = true;
  bool monochrome = false;
  friend bool operator==(const RgbMixer&, const RgbMixer&) = default;
};
// The mixer with one row replaced: row 0 makes red, 1 green, and any larger index blue.
// Values are held within -2 to 2; a row given anything not finite becomes that
// channel's identity row.
RgbMixer set_mixer_row(RgbMixer mixer, std::size_t row, double red, double green, double blue);

// The mixer stored under "mixer" (nothing when the key is missing); none when it is
// no object. A row that is not three finite numbers reads as the identity row.
std::optional<RgbMixer> mixer_from_json(const Json* mixer);

// Whether any band of a "selectiveColor" object holds a hue, saturation or luminance
// other than 0.
bool selective_color_is_edited(const Json& selective);

// The groups named in "off", in stored order; names of no group are passed over.
std::vector<RecipeGroup> recipe_off_groups(const Recipe& recipe);
// A crop, a turn other than whole turns, or a flip.
bool recipe_has_geometry(const Recipe& recipe);
// Whether the group holds anything other than its defaults.
bool recipe_group_is_edited(const Recipe& recipe, RecipeGroup group);
// The group's label as lists show it: "Light", "Colour", "Black & White", ...
std::string_view recipe_group_label(RecipeGroup group);
// The groups that hold edits, in group order.
std::vector<RecipeGroup> recipe_edited_groups(const Recipe& recipe);
// One line on a group's changed settings: at most `limit` of their labels joined by " · ",
// then the count of the others and " more" ("Exposure · Contrast · Shadows · 2 more"). A
// group kept as one value (curves, a look...) counts as one setting, named after the group.
std::string recipe_group_summary(const Recipe& recipe, RecipeGroup group, std::size_t limit);
// `target` with the group taken over from `source`: its keys as `source` holds them
// (removed where `source` has none) and its place in "off".
void recipe_take_group(Recipe& target, const Recipe& source, RecipeGroup group);
// `target` with crop, rotation and flips taken over from `source`.
void recipe_take_geometry(Recipe& target, const Recipe& source);

// Whether applying the recipe changes the picture: geometry, or an edited group that
// is not switched off.
bool recipe_has_visible_edits(const Recipe& recipe);

}  // namespace fotarium::core
