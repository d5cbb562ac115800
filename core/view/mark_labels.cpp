#include "core/view/mark_labels.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

constexpr std::string_view kStar = "\u2605";
constexpr std::string_view kSeparator = " \u00b7 ";
constexpr std::string_view kEllipsis = "\u2026";

// "1 star", "0 stars", "4 stars".
std::string stars_text(unsigned stars) {
  if (stars == 1) return "1 star";
  return fmt::format("{} stars", stars);
}

// The lowest rating when it restricts anything.
std::optional<std::uint8_t> effective_min_rating(std::optional<std::uint8_t> min_rating) {
  if (!min_rating || *min_rating < 1 || *min_rating > 5) return std::nullopt;
  return min_rating;
}

}  // namespace

MarkKey parse_rating_or_flag(std::string_view key) {
  const std::string lowered = to_lower_full(key);
  if (lowered.size() != 1) return std::nullopt;
  const char letter = lowered.front();
  if (letter >= '0' && letter <= '5') return MarkChoice::rating(static_cast<std::uint8_t>(letter - '0'));
  switch (letter) {
    case 'p':
      return MarkChoice::flag(FlagChoice::Pick);
    case 'x':
      return MarkChoice::flag(FlagChoice::Reject);
    case 'u':
      return MarkChoice::flag(FlagChoice::Clear);
    default:
      return std::nullopt;
  }
}

std::string rating_label(MarkChoice mark) {
  if (mark.kind == MarkChoiceKind::Rating) {
    if (mark.value == 0) return "Rating cleared";
    return stars_text(mark.value);
  }
  switch (static_cast<FlagChoice>(mark.value)) {
    case FlagChoice::Pick:
      return "Picked";
    case FlagChoice::Reject:
      return "Rejected";
    default:
      return "Flag cleared";
  }
}

std::string flag_label(std::optional<std::uint8_t> rating, std::optional<Flag> flag) {
  std::string label;
  if (flag) label = *flag == Flag::Pick ? "Pick" : "Rejected";
  if (rating) {
    if (!label.empty()) label += ", ";
    label += stars_text(*rating);
  }
  return label;
}

std::string filter_status_label(std::optional<CullFilter> flags, std::optional<std::uint8_t> min_rating) {
  std::string_view subject = "photos";
  if (flags) {
    switch (*flags) {
      case CullFilter::Picks:
        subject = "picks";
        break;
      case CullFilter::Rejects:
        subject = "rejects";
        break;
      case CullFilter::Unflagged:
        subject = "unflagged photos";
        break;
    }
  }
  const std::optional<std::uint8_t> lowest = effective_min_rating(min_rating);
  if (!lowest) return fmt::format("Showing {}", subject);
  if (*lowest == 5) return fmt::format("Showing {} with 5 stars", subject);
  return fmt::format("Showing {} with {} or more", subject, stars_text(*lowest));
}

std::string flag_filter_menu_label(std::optional<CullFilter> flags, std::optional<std::uint8_t> min_rating) {
  std::string caption;
  if (flags) {
    switch (*flags) {
      case CullFilter::Picks:
        caption = "Picks";
        break;
      case CullFilter::Rejects:
        caption = "Rejects";
        break;
      case CullFilter::Unflagged:
        caption = "Unflagged";
        break;
    }
  }
  if (const std::optional<std::uint8_t> lowest = effective_min_rating(min_rating)) {
    if (!caption.empty()) caption += kSeparator;
    caption += *lowest == 5 ? fmt::format("{} 5", kStar) : fmt::format("{} {}+", kStar, *lowest);
  }
  if (caption.empty()) return "Flags";
  return caption;
}

std::string rating_count_label(std::uint8_t min_rating, std::uint64_t count) {
  std::string label;
  for (unsigned i = 0; i < min_rating; ++i) label += kStar;
  if (min_rating < 5) label += " or more";
  label += fmt::format(" ({})", format_integer_grouped(static_cast<std::int64_t>(count)));
  return label;
}

std::string move_rejects_label(std::uint64_t rejects) {
  if (rejects == 0) return fmt::format("Move Rejects to Trash{}", kEllipsis);
  return fmt::format("Move {} to Trash{}", format_count(rejects, "Reject"), kEllipsis);
}

std::optional<std::string> pick_reject_counts_label(std::uint64_t picks, std::uint64_t rejects) {
  if (picks == 0 && rejects == 0) return std::nullopt;
  std::string label;
  if (picks != 0) label = format_count(picks, "pick");
  if (rejects != 0) {
    if (!label.empty()) label += kSeparator;
    label += format_count(rejects, "reject");
  }
  return label;
}

RatingGroup rating_group(std::optional<std::uint8_t> rating, std::optional<Flag> flag) {
  if (flag == Flag::Reject) return {"rejected", "Rejected", 7};
  if (!rating) return {"unrated", "Unrated", 6};
  // The library holds 0 to 5 stars; anything above sorts with the 5-star group.
  const auto order = static_cast<std::uint8_t>(5 - std::min<std::uint8_t>(*rating, 5));
  return {fmt::format("stars{}", *rating), stars_text(*rating), order};
}

std::string mark_action_label(MarkChoice choice) {
  if (choice.kind == MarkChoiceKind::Rating) {
    if (choice.value == 0) return "Clear Rating";
    if (choice.value == 1) return "Rate 1 Star";
    return fmt::format("Rate {} Stars", choice.value);
  }
  switch (static_cast<FlagChoice>(choice.value)) {
    case FlagChoice::Pick:
      return "Pick";
    case FlagChoice::Reject:
      return "Reject";
    default:
      return "Clear Flag";
  }
}

}  // namespace fotarium::core
