// Lookups of service pages by what a script or a person types: a page of a list by its
// title, shown title or id, and a page kind by its name or its address word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_data.h"

namespace fotarium::core {

// The title a list shows for the page: its title; else "Untitled · " and the local date
// of its createdAt when that is an RFC 3339 date-time; else "Untitled".
std::string summary_display_title(const PageSummary& summary);

// The first summary whose title, else shown title, else id is the text, byte for byte;
// the earlier summary wins whichever of the three it matched by.
std::optional<PageSummary> find_page_summary(std::vector<PageSummary> summaries, std::string_view text);

// The kind whose name ("Gallery", "Hobby Gallery", "Velpora", "Sight", "Event", "Travel
// Post") the word spells in any ASCII letter case, or whose address word ("galleries",
// "hobby-galleries", "velporas", "sights", "events", "blog-posts") it is exactly.
std::optional<PageKind> page_kind_from_word(std::string_view word);

}  // namespace fotarium::core
