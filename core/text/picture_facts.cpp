#include "core/text/picture_facts.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "core/text/unicode.h"

namespace fotarium::core {
namespace {

// A whole number without a point ("8"), anything else with one digit after it ("2.8").
std::string whole_or_one_decimal(double value) {
  if (std::trunc(value) == value) return fmt::format("{:.0f}", value);
  return fmt::format("{:.1f}", value);
}

bool is_usable_measure(std::optional<double> value) {
  // Metadata readers turn a zero denominator into infinity; such a value says nothing.
  return value && std::isfinite(*value) && *value > 0;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<std::string> camera_label(std::optional<std::string_view> maker,
                                        std::optional<std::string_view> model) {
  std::string_view make = trim_white_space(maker.value_or(std::string_view()));
  std::string_view name = trim_white_space(model.value_or(std::string_view()));
  if (name.empty()) {
    if (make.empty()) return std::nullopt;
    return std::string(make);
  }
  if (make.empty()) return std::string(name);

  // Many cameras repeat the maker in the model ("Canon EOS R5"), some only its first
  // word ("NIKON CORPORATION" with "NIKON Z 6"); the label then shows the model alone.
  std::string make_lower = to_lower_full(make);
  std::string name_lower = to_lower_full(name);
  std::string_view first_word = std::string_view(make_lower).substr(0, make_lower.find(' '));
  bool names_maker = name_lower.find(make_lower) != std::string::npos || name_lower.starts_with(first_word);
  if (names_maker) return std::string(name);
  return fmt::format("{} {}", make, name);
}

std::optional<std::string> exposure_time_text(std::optional<double> exposure_time) {
  if (!is_usable_measure(exposure_time)) return std::nullopt;
  double t = *exposure_time;
  if (t >= 1) return whole_or_one_decimal(t) + " s";

  double reciprocal = 1 / t;
  double denominator = std::round(reciprocal);
  // Times near a quarter second or longer that are no clean fraction (0.4 s, 0.3 s)
  // read better as decimals; short ones are always shown as the usual shutter fraction.
  if (t >= 0.25 && std::fabs(reciprocal - denominator) > 0.01) return fmt::format("{:.1f} s", t);
  return fmt::format("1/{:.0f} s", denominator);
}

std::string exposure_summary(std::optional<double> exposure_time, std::optional<double> f_number,
                             std::optional<std::uint32_t> iso_speed,
                             std::optional<std::uint32_t> focal_length_35mm,
                             std::optional<double> focal_length) {
  std::vector<std::string> parts;
  if (auto time = exposure_time_text(exposure_time)) parts.push_back(std::move(*time));
  if (is_usable_measure(f_number)) parts.push_back("f/" + whole_or_one_decimal(*f_number));
  if (iso_speed && *iso_speed != 0) parts.push_back(fmt::format("ISO {}", *iso_speed));
  if (focal_length_35mm && *focal_length_35mm != 0) {
    parts.push_back(fmt::format("{} mm", *focal_length_35mm));
  } else if (is_usable_measure(focal_length)) {
    parts.push_back(whole_or_one_decimal(*focal_length) + " mm");
  }
  std::string summary;
  for (const auto& part : parts) {
    if (!summary.empty()) summary += " \u00B7 ";
    summary += part;
  }
  return summary;
}

bool is_panorama_picture(std::optional<std::string_view> maker, std::uint32_t width,
                         std::uint32_t height, std::optional<std::string_view> projection_type,
                         bool mentions_gpano_namespace) {
  if (projection_type) {
    std::string_view projection = trim_white_space(*projection_type);
    if (!projection.empty()) return equals_ignoring_ascii_case(projection, "equirectangular");
  }
  // A picture with GPano data but no projection type has said what it is not.
  if (mentions_gpano_namespace || !maker) return false;
  if (!starts_with_ignoring_ascii_case(trim_white_space(*maker), "DJI")) return false;
  return width >= 4000 && height != 0 && static_cast<std::uint64_t>(width) == 2 * static_cast<std::uint64_t>(height);
}

}  // namespace fotarium::core
