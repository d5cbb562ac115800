#include "app/cull/stage_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/cull/stage_flash.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::cull {
namespace {

using kit::Rect;
using kit::Vec2;
using ui::testing::UiHarness;

float text_width(UiHarness& h, std::string_view text, kit::FontFamily family = kit::FontFamily::text,
                 float size = 14) {
  return kit::text_size(h.ctx.fonts(), family, size, text).x;
}

TEST(StageBar, ItemWidths) {
  UiHarness h(true);
  const kit::FontSet& f = h.ctx.fonts();
  ASSERT_TRUE(f.loaded());
  // Labels in several scripts measure through the shaping text engine.
  const std::string labels[] = {"Fit", "Compare", "Сравнить", "比較", "مقارنة", "तुलना"};
  for (const std::string& label : labels) {
    SCOPED_TRACE(label);
    float lw = text_width(h, label);
    EXPECT_GT(lw, 0);
    struct Case {
      StageBarItem item;
      float width;
    };
    const std::vector<Case> cases = {
        {StageIconButton{label, true, 5}, 38},
        {StageButton{"", label, 5, StageIconMode::plain, {}, false, true}, 38},
        {StageButton{label, "", 5, StageIconMode::none, {}, false, true}, lw + 26},
        {StageButton{label, "", 5, StageIconMode::plain, {}, false, true}, lw + 50},
        {StageButton{label, "", 5, StageIconMode::tinted, kit::rgb(1, 2, 3), true, false}, lw + 50},
        {StageText{label}, lw + 12},
        {StageText{""}, 12},
        {StageStars{3, label}, 154},
        {StageToggle{label, "", true}, lw + 50},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(stage_bar_item_width(f, c.item), c.width) << c.item.index();
  }
}

// The bar's geometry depends only on the items' widths: each group 6 + its items, groups 8
// apart, 5 in from the pill's edges, items side by side from 3 into their group.
TEST(StageBar, LayoutFollowsTheItemWidths) {
  struct Case {
    std::vector<StageBarGroup> groups;
    float centre;
  };
  const std::vector<Case> cases = {
      {{{StageIconButton{}}, {StageIconButton{}}, {StageIconButton{}}}, 640},
      {{{StageIconButton{}, StageButton{"Pick", "Pick (P)", 9, StageIconMode::tinted, kit::rgb(74, 224, 106), false, true},
         StageButton{"Reject", "", 10, StageIconMode::plain, {}, false, true}},
        {StageStars{2, ""}},
        {StageText{"12 of 340"}, StageToggle{"Auto-advance", "", true}},
        {}},
       600.3f},
      {{}, 500},
  };
  for (const Case& c : cases) {
    UiHarness h(true);
    StageBarOutput out;
    h.frame([&](kit::Ui& ui) { out = stage_bar(ui, 99, c.centre, 700, c.groups, stage_bar_viewer_style()); });
    const kit::FontSet& f = h.ctx.fonts();
    float expected = 10;
    for (const auto& g : c.groups) {
      expected += 6;
      for (const auto& item : g) expected += stage_bar_item_width(f, item);
    }
    if (c.groups.size() > 1) expected += 8 * static_cast<float>(c.groups.size() - 1);
    EXPECT_FLOAT_EQ(stage_bar_width(f, c.groups), expected);
    EXPECT_FLOAT_EQ(out.bar_rect.GetWidth(), expected);
    EXPECT_FLOAT_EQ(out.bar_rect.Min.x, std::round(c.centre - expected / 2));
    EXPECT_FLOAT_EQ(out.bar_rect.Min.y, 700 - 48);
    EXPECT_FLOAT_EQ(out.bar_rect.Max.y, 700);
    ASSERT_EQ(out.responses.size(), c.groups.size());
    float gx = out.bar_rect.Min.x + 5;
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      ASSERT_EQ(out.responses[g].size(), c.groups[g].size());
      float ix = gx + 3;
      for (std::size_t i = 0; i < c.groups[g].size(); ++i) {
        const Rect& r = out.responses[g][i].rect;
        EXPECT_FLOAT_EQ(r.Min.x, ix) << g << "/" << i;
        EXPECT_FLOAT_EQ(r.GetWidth(), stage_bar_item_width(f, c.groups[g][i]));
        EXPECT_FLOAT_EQ(r.Min.y, 700 - 40);
        EXPECT_FLOAT_EQ(r.Max.y, 700 - 8);
        ix = r.Max.x;
      }
      gx = ix + 3 + 8;
    }
  }
  // Three groups of one icon button each.
  UiHarness h;
  EXPECT_FLOAT_EQ(stage_bar_width(h.ctx.fonts(), {{StageIconButton{}}, {StageIconButton{}}, {StageIconButton{}}}),
                  158);
}

TEST(StageBar, ClicksReachEnabledItemsAndStars) {
  std::vector<StageBarGroup> groups = {
      {StageIconButton{"Previous", true, 1}, StageIconButton{"Next", false, 2}},
      {StageStars{2, ""}},
      {StageButton{"Pick", "", 9, StageIconMode::plain, {}, true, false}},
  };
  UiHarness h(true);
  StageBarOutput out;
  auto frame = [&] { h.frame([&](kit::Ui& ui) { out = stage_bar(ui, 5, 640, 700, groups, stage_bar_viewer_style()); }); };
  frame();
  auto click_at = [&](Vec2 p) {
    h.move_to(p);
    frame();
    h.press();
    frame();
    h.release();
    frame();
    return out;
  };
  Rect previous = out.responses[0][0].rect, next = out.responses[0][1].rect, stars = out.responses[1][0].rect,
       pick = out.responses[2][0].rect;
  EXPECT_TRUE(click_at(previous.GetCenter()).responses[0][0].clicked);
  // The disabled button never reports a click; a click on it goes no further either.
  StageBarOutput o = click_at(next.GetCenter());
  EXPECT_FALSE(o.responses[0][1].clicked);
  EXPECT_FALSE(o.star_clicked);
  // Active but disabled: no click.
  EXPECT_FALSE(click_at(pick.GetCenter()).responses[2][0].clicked);
  // Cell n of the stars spans 30 points from 2 into the item; its sensing band is 6 taller.
  for (int n = 1; n <= 5; ++n) {
    o = click_at(Vec2(stars.Min.x + 2 + 30 * (n - 1) + 15, stars.Min.y - 4));
    EXPECT_TRUE(o.star_clicked) << n;
    EXPECT_EQ(o.star_value, n);
    EXPECT_TRUE(o.responses[1][0].clicked);
  }
  // A press between items lands on the bar, not on what lies beneath.
  o = click_at(Vec2(out.bar_rect.Min.x + 2, out.bar_rect.GetCenter().y));
  EXPECT_FALSE(o.star_clicked);
}

TEST(StageBar, StarTooltips) {
  EXPECT_EQ(star_tooltip(3, ""), "3 stars (3). The same number again clears.");
  EXPECT_EQ(star_tooltip(1, ""), "1 star (1). The same number again clears.");
  EXPECT_EQ(star_tooltip(5, "Keys 1–5."), "5 stars (5). The same number again clears. Keys 1–5.");
}

TEST(MarkPill, TokenAndWidth) {
  struct Case {
    CullMarks marks;
    std::string token;
  };
  const std::vector<Case> cases = {
      {{3, core::Flag::Pick}, "Pick+3stars"},
      {{std::nullopt, core::Flag::Reject}, "Rejected"},
      {{1, std::nullopt}, "1star"},
      {{5, core::Flag::Reject}, "Rejected+5stars"},
      {{}, "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(mark_token(c.marks), c.token);

  UiHarness h(true);
  struct WidthCase {
    CullMarks marks;
    float height;
    float expected;  // without the rating text
    bool rated;
    float font;
  };
  const std::vector<WidthCase> widths = {
      {{4, std::nullopt}, 15, 10, true, 9.5f},
      {{4, core::Flag::Pick}, 15, 10 + 9 + 3, true, 9.5f},
      {{std::nullopt, core::Flag::Reject}, 18, 14 + 11, false, 11},
      {{2, core::Flag::Pick}, 20, 14 + 11 + 3, true, 11},
      {{}, 20, 0, false, 11},
  };
  for (const WidthCase& c : widths) {
    Rect pill;
    h.frame([&](kit::Ui& ui) { pill = paint_mark_pill(ui.painter(), 30, 100, c.height, c.marks); });
    float expected = c.expected;
    if (c.rated) expected += text_width(h, std::to_string(*c.marks.rating) + "★", kit::FontFamily::bold, c.font);
    EXPECT_NEAR(pill.GetWidth(), expected, 1e-3f) << c.height;
    EXPECT_FLOAT_EQ(pill.Min.x, 30);
    EXPECT_FLOAT_EQ(pill.Max.y, 100);
    EXPECT_FLOAT_EQ(pill.GetHeight(), c.marks.flag || c.marks.rating ? c.height : 0);
  }
}

TEST(StatusBadge, FadesOverItsLastThirdOfASecond) {
  struct Case {
    double age;
    float alpha;
  };
  const std::vector<Case> cases = {{0, 1}, {0.79, 1}, {0.8, 1}, {0.95, 0.5f}, {1.1, 0}, {1.2, 0}, {-0.1, 0}};
  for (const Case& c : cases) EXPECT_NEAR(status_badge_alpha(c.age), c.alpha, 1e-4f) << c.age;
}

}  // namespace
}  // namespace fotarium::app::cull
