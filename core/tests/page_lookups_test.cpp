#include "core/page_lookups.h"

#include <gtest/gtest.h>

#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

PageSummary summary(std::string id, std::string title, std::optional<std::string> created_at = std::nullopt) {
  PageSummary page;
  page.id = std::move(id);
  page.title = std::move(title);
  page.created_at = std::move(created_at);
  return page;
}

TEST(PageLookups, AnUntitledPageShowsTheLocalDateItWasMadeWhenThatReads) {
  ScopedTimeZone zone("Pacific/Auckland");  // 2024-05-01T20:00Z is already 2 May there
  EXPECT_EQ(summary_display_title(summary("a", "Harbour")), "Harbour");
  EXPECT_EQ(summary_display_title(summary("a", "", " 2024-05-01T20:00:00Z\n")), "Untitled · 2 May 2024");
  EXPECT_EQ(summary_display_title(summary("a", "", "2024-05-01")), "Untitled");
  EXPECT_EQ(summary_display_title(summary("a", "")), "Untitled");
}

TEST(PageLookups, TheFirstPageMatchingByTitleShownTitleOrIdWins) {
  ScopedTimeZone zone("UTC");
  const std::vector<PageSummary> pages = {
      summary("p1", "", "2024-05-01T10:00:00Z"),  // shown as "Untitled · 1 May 2024"
      summary("p2", "p3"),
      summary("p3", "Untitled"),
      summary("p4", ""),
      summary("p5", "Lake"),
  };
  const std::pair<const char*, std::optional<const char*>> cases[] = {
      {"Lake", "p5"},
      {"lake", std::nullopt},  // letter case counts
      {"Untitled · 1 May 2024", "p1"},
      {"Untitled", "p3"},  // by title, before the page shown as Untitled
      {"p3", "p2"},        // the earlier page's title before the later page's id
      {"p4", "p4"},
      {"", "p1"},  // an empty title
      {"p6", std::nullopt},
  };
  for (const auto& [text, id] : cases) {
    std::optional<PageSummary> found = find_page_summary(pages, text);
    EXPECT_EQ(found ? std::optional<std::string>(found->id) : std::nullopt,
              id ? std::optional<std::string>(*id) : std::nullopt)
        << text;
  }
  EXPECT_EQ(find_page_summary({}, ""), std::nullopt);
  // Without a parsable date, the empty-titled page is shown and found as "Untitled".
  EXPECT_EQ(find_page_summary({summary("x", "", "soon"), summary("y", "Untitled")}, "Untitled")->id, "x");
}

TEST(PageLookups, KindsByNameInAnyCaseOrByTheirAddressWordExactly) {
  const std::pair<const char*, std::optional<PageKind>> cases[] = {
      {"gallery", PageKind::Gallery},          {"GALLERY", PageKind::Gallery},
      {"galleries", PageKind::Gallery},        {"Galleries", std::nullopt},
      {"hobby-gallery", std::nullopt},         {"hobby gallery", PageKind::HobbyGallery},
      {"HOBBY GALLERY", PageKind::HobbyGallery}, {"hobby-galleries", PageKind::HobbyGallery},
      {"travel post", PageKind::TravelPost},   {"blog post", std::nullopt},
      {"blog-posts", PageKind::TravelPost},    {"velpora", PageKind::Velpora},
      {"velporas", PageKind::Velpora},         {"VELPORAS", std::nullopt},
      {"sights", PageKind::Sight},             {"Event", PageKind::Event},
      {"", std::nullopt},                      {"galleryy", std::nullopt},
  };
  for (const auto& [word, kind] : cases) EXPECT_EQ(page_kind_from_word(word), kind) << word;
}

}  // namespace
}  // namespace fotarium::core
