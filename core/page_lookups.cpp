#include "core/page_lookups.h"

#include <array>
#include <utility>

#include "core/text/dates.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

struct PageKindWords {
  PageKind kind;
  std::string_view name;
  std::string_view segment;
};

constexpr std::array<PageKindWords, 6> page_kind_words = {{
    {PageKind::Gallery, "Gallery", "galleries"},
    {PageKind::HobbyGallery, "Hobby Gallery", "hobby-galleries"},
    {PageKind::Velpora, "Velpora", "velporas"},
    {PageKind::Sight, "Sight", "sights"},
    {PageKind::Event, "Event", "events"},
    {PageKind::TravelPost, "Travel Post", "blog-posts"},
}};

}  // namespace

std::string summary_display_title(const PageSummary& summary) {
  if (!summary.title.empty()) return summary.title;
  if (summary.created_at) {
    if (std::optional<double> created = parse_rfc3339_utc_ms(trim_white_space(*summary.created_at))) {
      return "Untitled · " + format_date(utc_to_local_ms(*created));
    }
  }
  return "Untitled";
}

std::optional<PageSummary> find_page_summary(std::vector<PageSummary> summaries, std::string_view text) {
  for (PageSummary& summary : summaries) {
    if (summary.title == text || summary_display_title(summary) == text || summary.id == text) {
      return std::move(summary);
    }
  }
  return std::nullopt;
}

std::optional<PageKind> page_kind_from_word(std::string_view word) {
  for (const PageKindWords& kind : page_kind_words) {
    if (equals_ignoring_ascii_case(word, kind.name) || word == kind.segment) return kind.kind;
  }
  return std::nullopt;
}

}  // namespace fotarium::core
