#include "app/ui/preview/viewer_bar.h"

#include <gtest/gtest.h>

#include "app/ui/preview/viewer_state.h"

namespace fotarium::app::ui {
namespace {

using Action = ViewerBarAction;

core::MediaFile file_of(core::MediaKind kind, std::string extension) {
  core::MediaFile file;
  file.id = "f";
  file.kind = kind;
  file.extension = std::move(extension);
  return file;
}

// Each item as "label|tooltip" (an empty label keeps its bar), groups apart by " / ".
std::vector<std::vector<std::string>> shape(const std::vector<ViewerBarGroup>& groups) {
  std::vector<std::vector<std::string>> out;
  for (const ViewerBarGroup& group : groups) {
    std::vector<std::string> items;
    for (const ViewerBarItem& item : group) items.push_back(item.label + "|" + item.tooltip);
    out.push_back(items);
  }
  return out;
}

const std::string mark_tip = "Mark (M): marked files can be used together when you create or add on velporas.com";

TEST(ViewerBar, ItemsForEachKindAtBothWidths) {
  struct Case {
    std::string name;
    core::MediaFile file;
    bool playable;
    float width;
    std::vector<std::vector<std::string>> groups;
  };
  const std::vector<std::string> nav = {"|Previous (←)", "2 of 1,204|", "|Next (→)"};
  const std::vector<std::string> mark = {"Mark|" + mark_tip};
  const std::vector<std::string> zoom = {"Fit|Fit in Window (Ctrl+0)",
                                         "100 %|Actual size: one photo pixel per screen pixel (Ctrl+9, or double-click)"};
  const std::vector<std::string> more = {"|More"};
  auto tail = [&](bool wide) {
    std::vector<std::vector<std::string>> t = {
        {std::string(wide ? "Delete" : "") + "|Move to Trash (Delete). Ctrl+Z puts it back."},
        {std::string(wide ? "Info" : "") + "|Hide the info panel (I or Ctrl+I)", "|Show in File Manager"},
        more};
    return t;
  };
  auto join = [](std::vector<std::vector<std::string>> a, const std::vector<std::vector<std::string>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> watermark_wide = {"Watermark|Add a watermark to a copy of this file"};
  const std::vector<std::string> watermark_narrow = {"|Add a watermark to a copy of this file"};
  const Case cases[] = {
      {"photo wide", file_of(core::MediaKind::Image, ".jpg"), false, 980,
       join({nav, {"Pick|Pick (P). U clears the flag", "Reject|Reject (X)"}, {"|"}, mark, zoom, watermark_wide},
            tail(true))},
      {"photo narrow", file_of(core::MediaKind::Image, ".jpg"), false, 979,
       join({nav, {"|Pick (P). U clears the flag", "|Reject (X)"}, {"|"}, mark, zoom, watermark_narrow}, tail(false))},
      {"playable video wide", file_of(core::MediaKind::Video, ".mp4"), true, 1400,
       join({nav, mark,
             {"Make Smaller|Make Smaller to Send: a copy small enough for Discord, email or WhatsApp",
              "Edit Video|Close the viewer and start a new edit with this video: cut, change speed, export (E)"},
             watermark_wide},
            tail(true))},
      {"playable video narrow", file_of(core::MediaKind::Video, ".mov"), true, 700,
       join({nav, mark,
             {"|Make Smaller to Send: a copy small enough for Discord, email or WhatsApp",
              "Edit Video|Close the viewer and start a new edit with this video: cut, change speed, export (E)"},
             watermark_narrow},
            tail(false))},
      {"other video narrow", file_of(core::MediaKind::Video, ".avi"), false, 700,
       join({nav, mark, {"Play|Play in the default player (Enter)"}, watermark_narrow}, tail(false))},
      {"audio wide", file_of(core::MediaKind::Audio, ".wav"), false, 1200,
       join({nav, mark, {"Open|Open with the default app (Enter)"}}, tail(true))},
      {"document narrow", file_of(core::MediaKind::Document, ".pdf"), false, 500,
       join({nav, mark, {"Open|Open with the default app (Enter)"}}, tail(false))},
  };
  for (const Case& c : cases) {
    ViewerBarFacts facts;
    facts.file = c.file;
    facts.position = 1;
    facts.count = 1204;
    facts.has_previous = facts.has_next = true;
    facts.playable = c.playable;
    facts.width = c.width;
    EXPECT_EQ(shape(viewer_bar_groups(facts)), c.groups) << c.name;
  }
}

TEST(ViewerBar, ActionsAndStatesFollowTheFile) {
  ViewerBarFacts facts;
  facts.file = file_of(core::MediaKind::Image, ".jpg");
  facts.file.flag = core::Flag::Pick;
  facts.file.rating = 4;
  facts.file.marked = true;
  facts.width = 1200;
  facts.info_shown = false;
  // A file the view no longer lists: no position, no neighbours.
  std::vector<ViewerBarGroup> g = viewer_bar_groups(facts);
  ASSERT_EQ(g.size(), 9u);
  EXPECT_FALSE(g[0][0].enabled);
  EXPECT_EQ(g[0][1].label, "");
  EXPECT_FALSE(g[0][2].enabled);
  EXPECT_EQ(g[0][0].action, Action::previous);
  EXPECT_EQ(g[0][2].action, Action::next);
  EXPECT_TRUE(g[1][0].active);
  EXPECT_EQ(g[1][0].color, kit::rgba(50, 215, 75, 255));
  EXPECT_EQ(g[1][0].icon_coloring, 1);
  EXPECT_FALSE(g[1][1].active);
  EXPECT_EQ(g[1][1].color, kit::rgba(255, 255, 255, 255));
  EXPECT_EQ(g[2][0].rating, 4);
  EXPECT_EQ(g[3][0].label, "Marked");
  EXPECT_EQ(g[3][0].tooltip, "Marked: tap to unmark (M)");
  EXPECT_TRUE(g[3][0].marked);
  EXPECT_EQ(g[6][0].color, kit::rgba(255, 107, 94, 255));
  EXPECT_EQ(g[6][0].action, Action::recycle);
  EXPECT_FALSE(g[7][0].active);
  EXPECT_EQ(g[7][0].tooltip, "Show the info panel (I or Ctrl+I)");
  EXPECT_EQ(g[8][0].action, Action::more_menu);

  // Open is there for every other kind, but only a sound goes to the default application.
  for (auto [kind, enabled] : {std::pair{core::MediaKind::Audio, true}, std::pair{core::MediaKind::Document, false},
                               std::pair{core::MediaKind::Other, false}}) {
    ViewerBarFacts other;
    other.file = file_of(kind, ".x");
    EXPECT_EQ(viewer_bar_groups(other)[2][0].enabled, enabled) << static_cast<int>(kind);
  }

  facts.file.flag = core::Flag::Reject;
  g = viewer_bar_groups(facts);
  EXPECT_FALSE(g[1][0].active);
  EXPECT_TRUE(g[1][1].active);
  EXPECT_EQ(g[1][1].color, kit::rgba(255, 107, 94, 255));
}

TEST(ViewerBar, ZoomGroupReadsTheEffectiveZoom) {
  struct Case {
    std::string name;
    bool zoom_fitted;
    float factor, fit;
    std::vector<std::string> labels;
    bool fit_active, actual_active;
  };
  const Case cases[] = {
      {"zoomed to 150 %", false, 1.5f, 0.25f, {"Fit", "150 %", "100 %"}, false, false},
      {"at 100 %", false, 1, 0.25f, {"Fit", "100 %"}, false, true},
      {"fitted", true, 3, 0.25f, {"Fit", "100 %"}, true, false},
      {"a small photo fits at actual size", true, 1, 1, {"Fit", "100 %"}, true, true},
      {"a factor under the floor reads as the floor", false, 0.05f, 0.25f, {"Fit", "100 %"}, true, false},
      {"a factor over the ceiling reads as 800 %", false, 20, 0.25f, {"Fit", "800 %", "100 %"}, false, false},
      {"within 1 % of the fit scale counts as fitted", false, 0.2502f, 0.25f, {"Fit", "100 %"}, true, false},
  };
  for (const Case& c : cases) {
    BarZoom zoom = viewer_bar_zoom(c.zoom_fitted, c.factor, c.fit);
    ViewerBarFacts facts;
    facts.file = file_of(core::MediaKind::Image, ".jpg");
    facts.fitted = zoom.fitted;
    facts.effective_zoom = zoom.effective;
    const ViewerBarGroup group = viewer_bar_groups(facts)[4];
    std::vector<std::string> labels;
    for (const ViewerBarItem& item : group) labels.push_back(item.label);
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(group.front().active, c.fit_active) << c.name;
    EXPECT_EQ(group.back().active, c.actual_active) << c.name;
  }
}

TEST(ViewerBar, PositionTextGroupsDigits) {
  EXPECT_EQ(viewer_position_text(0, 1), "1 of 1");
  EXPECT_EQ(viewer_position_text(999, 12345), "1,000 of 12,345");
  EXPECT_EQ(viewer_position_text(std::nullopt, 5), "");
}

TEST(ViewerBar, MarkFlash) {
  StageFlash on = mark_flash(true, 3), off = mark_flash(false, 4);
  EXPECT_EQ(on.text, "Marked");
  EXPECT_EQ(off.text, "Unmarked");
  EXPECT_EQ(on.icon, 35);
  EXPECT_EQ(off.color, kit::rgba(201, 155, 242, 255));
  EXPECT_EQ(off.time, 4);
}

}  // namespace
}  // namespace fotarium::app::ui
