#include "app/ui/kit/panels.h"

#include <gtest/gtest.h>

#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui::kit {
namespace {

TEST(EdgePanels, CutFromTheEdgesInward) {
  Rect screen(0, 0, 1320, 820);
  Rect left = cut_edge(screen, Edge::left, 240);
  Rect top = cut_edge(screen, Edge::top, 52);
  Rect right = cut_edge(screen, Edge::right, 320);
  Rect bottom = cut_edge(screen, Edge::bottom, 30);
  EXPECT_FLOAT_EQ(left.Max.x, 240);
  EXPECT_FLOAT_EQ(left.GetHeight(), 820);
  EXPECT_FLOAT_EQ(top.Min.x, 240);
  EXPECT_FLOAT_EQ(top.Max.y, 52);
  EXPECT_FLOAT_EQ(right.Min.x, 1000);
  EXPECT_FLOAT_EQ(right.Min.y, 52);
  EXPECT_FLOAT_EQ(bottom.Min.y, 790);
  EXPECT_FLOAT_EQ(screen.Min.x, 240);
  EXPECT_FLOAT_EQ(screen.Max.x, 1000);
  EXPECT_FLOAT_EQ(screen.Min.y, 52);
  EXPECT_FLOAT_EQ(screen.Max.y, 790);
  // A panel wider than what is left takes only what is left.
  Rect small(0, 0, 100, 100);
  EXPECT_FLOAT_EQ(cut_edge(small, Edge::left, 300).GetWidth(), 100);
  EXPECT_FLOAT_EQ(small.GetWidth(), 0);
}

TEST(EdgePanels, TopPanelTakesItsContentHeightAndTheSidebarResizesByItsEdge) {
  testing::UiHarness h;
  float sidebar = 240;
  Rect central, top;
  auto draw = [&](Context& c) {
    PanelHost host(c, c.screen_rect());
    host.side_panel("sidebar", Edge::left, sidebar, 190, 380, {rgb(236, 236, 238), rgb(226, 226, 228)},
                    [](Ui&) {});
    top = host.edge_panel("top", Edge::top, 20, {rgb(255, 255, 255), rgb(226, 226, 228), {8, 6}},
                          [](Ui& ui) { ui.allocate(Vec2(100, 40)); });
    central = host.remaining();
    host.central_panel("central", {rgb(255, 255, 255), Color{}, {0, 0}}, [](Ui&) {});
  };
  h.raw_frame(draw);
  h.raw_frame(draw);
  EXPECT_FLOAT_EQ(top.GetHeight(), 52);  // 40 of content and 6 above and below
  EXPECT_FLOAT_EQ(central.Min.x, 240);
  EXPECT_FLOAT_EQ(central.Min.y, 52);
  // Drag the sidebar's edge from 240 to 300, then far past its maximum.
  h.move_to({240, 400});
  h.raw_frame(draw);
  h.press();
  h.raw_frame(draw);
  h.move_to({300, 400});
  h.raw_frame(draw);
  EXPECT_FLOAT_EQ(sidebar, 300);
  h.move_to({900, 400});
  h.raw_frame(draw);
  EXPECT_FLOAT_EQ(sidebar, 380);
  h.release();
  h.raw_frame(draw);
}

}  // namespace
}  // namespace fotarium::app::ui::kit
