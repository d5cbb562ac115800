#include "core/recipe.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace fotarium::core {

namespace {

constexpr std::array<std::string_view, 16> group_names = {
    "light",  "color",      "blackWhite", "redEye",         "whiteBalance", "curves",
    "levels", "mixer",      "definition", "dehaze",         "selectiveColor", "noiseReduction",
    "sharpen", "vignette",  "look",       "windows",
};

constexpr std::array<std::string_view, 4> channel_names = {"rgb", "red", "green", "blue"};

// Differences this small come from slider arithmetic, not from the user.
constexpr double slider_tolerance = 1e-9;

bool is_true(const Recipe& recipe, std::string_view key) {
  const Json* value = recipe.find(key);
  return value != nullptr && value->is_bool() && value->as_bool();
}

bool holds_non_null(const Recipe& recipe, std::string_view key) {
  const Json* value = recipe.find(key);
  return value != nullptr && !value->is_null();
}

const Json& member_or_null(const Recipe& recipe, std::string_view key) {
  static const Json null_value;
  const Json* value = recipe.find(key);
  return value != nullptr ? *value : null_value;
}

std::optional<double> finite_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  double number = value->as_double();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

bool sliders_edited(const Recipe& recipe, RecipeGroup group) {
  for (const RecipeParam& param : recipe_params) {
    if (param.group != group) continue;
    if (std::abs(recipe_number(recipe, param.key) - param.default_value) > slider_tolerance) return true;
  }
  return false;
}

bool curves_edited(const Recipe& recipe) {
  const Json& curves = member_or_null(recipe, "curves");
  if (curves.is_null()) return false;
  const std::vector<std::pair<double, double>> identity = {{0.0, 0.0}, {1.0, 1.0}};
  for (std::string_view channel : channel_names) {
    if (curve_channel_points(curves, channel) != identity) return true;
  }
  return false;
}

bool levels_edited(const Recipe& recipe) {
  const Json& levels = member_or_null(recipe, "levels");
  if (levels.is_null()) return false;
  for (std::string_view channel : channel_names) {
    if (levels_channel(levels, channel) != LevelsChannel{}) return true;
  }
  return false;
}

bool mixer_edited(const Recipe& recipe) {
  std::optional<RgbMixer> mixer = mixer_from_json(recipe.find("mixer"));
  return mixer && *mixer != RgbMixer{};
}

// Whether an element of "windows" reads as a grade window: an object with a non-empty
// text "id" and a "mask" object whose "shape" is a text. Everything else about a window
// falls back to defaults, so this alone decides whether it is read.
bool reads_as_window(const Json& element) {
  if (!element.is_object()) return false;
  const Json* id = element.find("id");
  if (id == nullptr || !id->is_string() || id->as_string().empty()) return false;
  const Json* mask = element.find("mask");
  if (mask == nullptr || !mask->is_object()) return false;
  const Json* shape = mask->find("shape");
  return shape != nullptr && shape->is_string();
}

bool windows_edited(const Recipe& recipe) {
  const Json* windows = recipe.find("windows");
  if (windows == nullptr || !windows->is_array()) return false;
  return std::ranges::any_of(windows->as_array(), reads_as_window);
}

// Truncates toward zero into 64 bits, saturating at either end.
std::int64_t truncate_saturating(double value) {
  if (std::isnan(value)) return 0;
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (value >= limit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

const std::array<RecipeParam, 27> recipe_params = {{
    {"light", "Light", -100, 100, 0, 1, RecipeGroup::Light},
    {"brilliance", "Brilliance", -100, 100, 0, 1, RecipeGroup::Light},
    {"exposure", "Exposure", -3, 3, 0, 0.05, RecipeGroup::Light},
    {"highlights", "Highlights", -100, 100, 0, 1, RecipeGroup::Light},
    {"shadows", "Shadows", -100, 100, 0, 1, RecipeGroup::Light},
    {"brightness", "Brightness", -100, 100, 0, 1, RecipeGroup::Light},
    {"contrast", "Contrast", -100, 100, 0, 1, RecipeGroup::Light},
    {"blackPoint", "Black Point", -100, 100, 0, 1, RecipeGroup::Light},
    {"color", "Colour", -100, 100, 0, 1, RecipeGroup::Color},
    {"saturation", "Saturation", -100, 100, 0, 1, RecipeGroup::Color},
    {"vibrance", "Vibrance", -100, 100, 0, 1, RecipeGroup::Color},
    {"cast", "Cast", -100, 100, 0, 1, RecipeGroup::Color},
    {"bwIntensity", "Intensity", 0, 100, 100, 1, RecipeGroup::BlackWhite},
    {"bwNeutrals", "Neutrals", -100, 100, 0, 1, RecipeGroup::BlackWhite},
    {"bwTone", "Tone", -100, 100, 0, 1, RecipeGroup::BlackWhite},
    {"bwGrain", "Grain", 0, 100, 0, 1, RecipeGroup::BlackWhite},
    {"warmth", "Warmth", -100, 100, 0, 1, RecipeGroup::WhiteBalance},
    {"tint", "Tint", -100, 100, 0, 1, RecipeGroup::WhiteBalance},
    {"definition", "Intensity", 0, 100, 0, 1, RecipeGroup::Definition},
    {"dehaze", "Amount", -100, 100, 0, 1, RecipeGroup::Dehaze},
    {"noiseReduction", "Amount", 0, 100, 0, 1, RecipeGroup::NoiseReduction},
    {"sharpness", "Intensity", 0, 100, 0, 1, RecipeGroup::Sharpen},
    {"sharpenEdges", "Edges", 0, 100, 0, 1, RecipeGroup::Sharpen},
    {"sharpenFalloff", "Falloff", 0, 100, 0, 1, RecipeGroup::Sharpen},
    {"vignette", "Strength", -100, 100, 0, 1, RecipeGroup::Vignette},
    {"vignetteRadius", "Radius", 0, 100, 50, 1, RecipeGroup::Vignette},
    {"vignetteSoftness", "Softness", 0, 100, 50, 1, RecipeGroup::Vignette},
}};

std::string_view recipe_group_name(RecipeGroup group) { return group_names[static_cast<std::size_t>(group)]; }

std::optional<RecipeGroup> recipe_group_from_name(std::string_view name) {
  for (RecipeGroup group : recipe_groups) {
    if (recipe_group_name(group) == name) return group;
  }
  return std::nullopt;
}

std::optional<RecipeParam> recipe_param_spec(std::string_view key) {
  for (const RecipeParam& param : recipe_params) {
    if (param.key == key) return param;
  }
  return std::nullopt;
}

Recipe recipe_new() {
  JsonObject fresh;
  fresh.emplace("contrast", 0.0);
  fresh.emplace("crop", nullptr);
  fresh.emplace("exposure", 0.0);
  fresh.emplace("flipX", false);
  fresh.emplace("flipY", false);
  fresh.emplace("grayscale", false);
  fresh.emplace("rotation", 0);
  fresh.emplace("saturation", 0.0);
  fresh.emplace("sharpness", 0.0);
  fresh.emplace("tint", 0.0);
  fresh.emplace("version", 1);
  fresh.emplace("warmth", 0.0);
  return Json(std::move(fresh));
}

Recipe recipe_with_defaults(const Json& recipe) {
  Recipe normalised = recipe_new();
  if (!recipe.is_object()) return normalised;
  JsonObject& keys = normalised.as_object();
  for (const auto& [key, value] : recipe.as_object()) keys.insert_or_assign(key, value);
  return normalised;
}

double recipe_number(const Recipe& recipe, std::string_view key) {
  std::optional<RecipeParam> param = recipe_param_spec(key);
  double fallback = param ? param->default_value : 0.0;
  return finite_number(recipe.find(key)).value_or(fallback);
}

std::vector<std::pair<double, double>> curve_channel_points(const Json& curves, std::string_view channel) {
  std::vector<std::pair<double, double>> identity = {{0.0, 0.0}, {1.0, 1.0}};
  const Json* points = curves.find(channel);
  if (points == nullptr || !points->is_array()) return identity;
  std::vector<std::pair<double, double>> kept;
  for (const Json& point : points->as_array()) {
    if (!point.is_object()) continue;
    const Json* x = point.find("x");
    const Json* y = point.find("y");
    if (x == nullptr || y == nullptr || !x->is_number() || !y->is_number()) continue;
    kept.emplace_back(x->as_double(), y->as_double());
  }
  if (kept.size() < 2) return identity;
  for (std::size_t i = 1; i < kept.size(); ++i) {
    if (!(kept[i].first > kept[i - 1].first)) return identity;
  }
  return kept;
}

LevelsChannel levels_channel(const Json& levels, std::string_view channel) {
  LevelsChannel values;
  const Json* fields = levels.find(channel);
  if (fields == nullptr || !fields->is_object()) return values;
  auto take = [&](std::string_view key, double& target) {
    const Json* value = fields->find(key);
    if (value != nullptr && value->is_number()) target = value->as_double();
  };
  take("black", values.black);
  take("gamma", values.gamma);
  take("white", values.white);
  take("outputBlack", values.output_black);
  take("outputWhite", values.output_white);
  return values;
}

RgbMixer set_mixer_row(RgbMixer mixer, std::size_t row, double red, double green, double blue) {
  std::size_t index = std::min<std::size_t>(row, 2);
  auto& target = mixer.rows[index];
  if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue)) {
    target = {0, 0, 0};
    target[index] = 1;
    return mixer;
  }
  target = {std::clamp(red, -2.0, 2.0), std::clamp(green, -2.0, 2.0), std::clamp(blue, -2.0, 2.0)};
  return mixer;
}

std::optional<RgbMixer> mixer_from_json(const Json* mixer) {
  if (mixer == nullptr || !mixer->is_object()) return std::nullopt;
  RgbMixer read;
  constexpr std::array<std::string_view, 3> row_keys = {"red", "green", "blue"};
  for (std::size_t row = 0; row < row_keys.size(); ++row) {
    const Json* weights = mixer->find(row_keys[row]);
    if (weights == nullptr || !weights->is_array() || weights->as_array().size() != 3) continue;
    std::array<double, 3> values{};
    bool usable = true;
    for (std::size_t column = 0; column < 3 && usable; ++column) {
      std::optional<double> weight = finite_number(&weights->as_array()[column]);
      if (weight) {
        values[column] = std::clamp(*weight, -2.0, 2.0);
      } else {
        usable = false;
      }
    }
    if (usable) read.rows[row] = values;
  }
  if (const Json* keep = mixer->find("preserveLuminosity"); keep != nullptr && keep->is_bool()) {
    read.preserve_luminosity = keep->as_bool();
  }
  if (const Json* mono = mixer->find("monochrome"); mono != nullptr && mono->is_bool()) {
    read.monochrome = mono->as_bool();
  }
  return read;
}

bool selective_color_is_edited(const Json& selective) {
  if (!selective.is_object()) return false;
  for (const auto& [band, amounts] : selective.as_object()) {
    if (!amounts.is_object()) continue;
    for (std::string_view field : {"hue", "saturation", "luminance"}) {
      const Json* amount = amounts.find(field);
      if (amount == nullptr || !amount->is_number()) continue;
      double value = amount->as_double();
      if (value != 0 || std::isnan(value)) return true;
    }
  }
  return false;
}

std::vector<RecipeGroup> recipe_off_groups(const Recipe& recipe) {
  std::vector<RecipeGroup> off;
  const Json* names = recipe.find("off");
  if (names == nullptr || !names->is_array()) return off;
  for (const Json& name : names->as_array()) {
    if (!name.is_string()) continue;
    if (std::optional<RecipeGroup> group = recipe_group_from_name(name.as_string())) off.push_back(*group);
  }
  return off;
}

bool recipe_has_geometry(const Recipe& recipe) {
  if (holds_non_null(recipe, "crop")) return true;
  std::int64_t turn = truncate_saturating(recipe_number(recipe, "rotation")) % 360;
  if (turn < 0) turn += 360;
  if (turn != 0) return true;
  return is_true(recipe, "flipX") || is_true(recipe, "flipY");
}

bool recipe_group_is_edited(const Recipe& recipe, RecipeGroup group) {
  if (!recipe.is_object()) return false;
  switch (group) {
    case RecipeGroup::BlackWhite:
      return is_true(recipe, "grayscale");
    case RecipeGroup::RedEye:
      return is_true(recipe, "redEye");
    case RecipeGroup::Curves:
      return curves_edited(recipe);
    case RecipeGroup::Levels:
      return levels_edited(recipe);
    case RecipeGroup::Mixer:
      return mixer_edited(recipe);
    case RecipeGroup::SelectiveColor:
      return selective_color_is_edited(member_or_null(recipe, "selectiveColor"));
    case RecipeGroup::Look:
      return holds_non_null(recipe, "look");
    case RecipeGroup::Windows:
      return windows_edited(recipe);
    default:
      return sliders_edited(recipe, group);
  }
}

bool recipe_has_visible_edits(const Recipe& recipe) {
  if (recipe_has_geometry(recipe)) return true;
  std::vector<RecipeGroup> off = recipe_off_groups(recipe);
  for (RecipeGroup group : recipe_groups) {
    if (std::ranges::find(off, group) != off.end()) continue;
    if (recipe_group_is_edited(recipe, group)) return true;
  }
  return false;
}

namespace {

constexpr std::array<std::string_view, 16> group_labels = {
    "Light",    "Colour",     "Black & White", "Red-Eye",          "White Balance",   "Curves",
    "Levels",   "RGB Mixer",  "Definition",    "Dehaze",           "Selective Colour", "Noise Reduction",
    "Sharpen",  "Vignette",   "Look",          "Windows",
};

// The keys a group keeps besides its sliders.
std::vector<std::string_view> group_value_keys(RecipeGroup group) {
  switch (group) {
    case RecipeGroup::BlackWhite: return {"grayscale"};
    case RecipeGroup::RedEye: return {"redEye"};
    case RecipeGroup::Curves: return {"curves"};
    case RecipeGroup::Levels: return {"levels"};
    case RecipeGroup::Mixer: return {"mixer"};
    case RecipeGroup::SelectiveColor: return {"selectiveColor"};
    case RecipeGroup::Look: return {"look"};
    case RecipeGroup::Windows: return {"windows"};
    default: return {};
  }
}

void take_key(Recipe& target, const Recipe& source, std::string_view key) {
  if (!target.is_object()) target = recipe_new();
  JsonObject& keys = target.as_object();
  const Json* value = source.find(key);
  if (value != nullptr) keys.insert_or_assign(std::string(key), *value);
  else keys.erase(std::string(key));
}

}  // namespace

std::string_view recipe_group_label(RecipeGroup group) { return group_labels[static_cast<std::size_t>(group)]; }

std::vector<RecipeGroup> recipe_edited_groups(const Recipe& recipe) {
  std::vector<RecipeGroup> edited;
  for (RecipeGroup group : recipe_groups) {
    if (recipe_group_is_edited(recipe, group)) edited.push_back(group);
  }
  return edited;
}

std::string recipe_group_summary(const Recipe& recipe, RecipeGroup group, std::size_t limit) {
  std::vector<std::string_view> changed;
  for (std::string_view key : group_value_keys(group)) {
    if (key == "grayscale" ? is_true(recipe, key) : recipe_group_is_edited(recipe, group)) {
      changed.push_back(recipe_group_label(group));
    }
  }
  for (const RecipeParam& param : recipe_params) {
    if (param.group != group) continue;
    double value = recipe_number(recipe, param.key);
    if (value != param.default_value) changed.push_back(param.label);
  }
  std::string line;
  for (std::size_t i = 0; i < changed.size() && i < limit; ++i) {
    if (i > 0) line += " \u00B7 ";
    line += changed[i];
  }
  if (changed.size() > limit) {
    if (!line.empty()) line += " \u00B7 ";
    line += std::to_string(changed.size() - limit) + " more";
  }
  return line;
}

void recipe_take_group(Recipe& target, const Recipe& source, RecipeGroup group) {
  for (std::string_view key : group_value_keys(group)) take_key(target, source, key);
  for (const RecipeParam& param : recipe_params) {
    if (param.group == group) take_key(target, source, param.key);
  }
  std::vector<RecipeGroup> source_off = recipe_off_groups(source);
  bool off = std::ranges::find(source_off, group) != source_off.end();
  JsonArray names;
  if (const Json* kept = target.find("off"); kept != nullptr && kept->is_array()) {
    for (const Json& name : kept->as_array()) {
      if (!(name.is_string() && name.as_string() == recipe_group_name(group))) names.push_back(name);
    }
  }
  if (off) names.push_back(Json(std::string(recipe_group_name(group))));
  if (names.empty()) target.as_object().erase("off");
  else target.as_object().insert_or_assign("off", Json(std::move(names)));
}

void recipe_take_geometry(Recipe& target, const Recipe& source) {
  for (std::string_view key : {"crop", "rotation", "flipX", "flipY"}) take_key(target, source, key);
}

}  // namespace fotarium::core
