// The words of culling: what a rating or flag just applied says, a file's short summary
// of its marks, the view's flag and rating filters in its status line and menus, the
// groups of a view grouped by rating, the one-key mark commands and the names of the
// rating and flag actions.
//
// A rating is 0 to 5 stars and a flag is pick or reject; no value means unrated or
// unflagged. All of these are pure and English-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue/model.h"
#include "core/view/filters.h"

namespace fotarium::core {

// What a rating or flag command applies to files.
enum class MarkChoiceKind : std::uint8_t { Rating, Flag };
enum class FlagChoice : std::uint8_t { Pick = 0, Reject = 1, Clear = 2 };

struct MarkChoice {
  MarkChoiceKind kind = MarkChoiceKind::Rating;
  // A rating 0 to 5 (0 clears the rating), or a FlagChoice value.
  std::uint8_t value = 0;

  static MarkChoice rating(std::uint8_t stars) { return {MarkChoiceKind::Rating, stars}; }
  static MarkChoice flag(FlagChoice choice) { return {MarkChoiceKind::Flag, static_cast<std::uint8_t>(choice)}; }
  friend bool operator==(const MarkChoice&, const MarkChoice&) = default;
};

// The meaning of one mark key: a rating 0 to 5 or a flag choice; none for any other key.
using MarkKey = std::optional<MarkChoice>;

// "0" to "5" rate (0 clears the rating), "p" picks, "x" rejects, "u" clears the flag, in
// either letter case; anything else, longer keys included, means nothing.
MarkKey parse_rating_or_flag(std::string_view key);

// What a mark just applied says: "Rating cleared", "1 star", "3 stars", "Picked",
// "Rejected", "Flag cleared".
std::string rating_label(MarkChoice mark);

// A file's marks in short, flag first: "Pick, 3 stars", "Rejected", "1 star"; empty for a
// file with neither.
std::string flag_label(std::optional<std::uint8_t> rating, std::optional<Flag> flag);

// The status line of a view's flag filter and lowest rating: "Showing photos", "Showing
// picks with 3 stars or more", "Showing rejects with 5 stars". A lowest rating outside
// 1 to 5 counts as none.
std::string filter_status_label(std::optional<CullFilter> flags, std::optional<std::uint8_t> min_rating);

// The caption of the flag filter menu: "Picks", "★ 3+", "Rejects · ★ 5", or "Flags" when
// neither filter is set.
std::string flag_filter_menu_label(std::optional<CullFilter> flags, std::optional<std::uint8_t> min_rating);

// A line of the lowest-rating menu with the number of files it keeps: "★★★ or more
// (1,234)", "★★★★★ (12)".
std::string rating_count_label(std::uint8_t min_rating, std::uint64_t count);

// The menu entry that moves the rejects to the Trash: "Move Rejects to Trash…" with none,
// "Move 3 Rejects to Trash…" otherwise.
std::string move_rejects_label(std::uint64_t rejects);

// "3 picks · 1 reject", "2 rejects"; nothing when both counts are 0.
std::optional<std::string> pick_reject_counts_label(std::uint64_t picks, std::uint64_t rejects);

// The group of a file when the view is grouped by rating; groups with a smaller order
// come first: 5 stars (0) down to 0 stars (5), then unrated (6), then rejects (7).
struct RatingGroup {
  std::string key;
  std::string title;
  std::uint8_t order = 0;
  friend bool operator==(const RatingGroup&, const RatingGroup&) = default;
};

// Rejects form one group whatever their rating; the others group by their rating.
RatingGroup rating_group(std::optional<std::uint8_t> rating, std::optional<Flag> flag);

// The action's name in menus and undo labels: "Rate 3 Stars", "Pick", "Clear Flag".
std::string mark_action_label(MarkChoice choice);

}  // namespace fotarium::core
