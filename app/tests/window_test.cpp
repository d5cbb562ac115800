#include <gtest/gtest.h>

#include "app/desktop_scale.h"

namespace fotarium::app {
namespace {

TEST(UiScale, DesktopScaleFromItsSources) {
  struct Case {
    ScaleSources sources;
    double scale;
  } cases[] = {
      {{}, 1},
      {{144.0, {}, {}, {}}, 1.5},                // Xft.dpi alone (KDE, Xfce, xrdb)
      {{192.0, {}, 2u, 1.0}, 2},                 // GNOME at 200 %: Xft.dpi carries the window scale
      {{240.0, {}, 2u, 1.25}, 2.5},              // GNOME at 200 % with large text
      {{120.0, {}, 0u, 1.25}, 1.25},             // automatic scaling, large text
      {{{}, {}, 2u, 1.5}, 3},                    // no X resources (Wayland): the factors
      {{{}, 2.0, {}, {}}, 2},                    // GDK_SCALE alone
      {{96.0, 2.0, {}, {}}, 2},                  // GDK_SCALE over a plain X desktop
      {{192.0, 1.0, 2u, 1.0}, 1},                // GDK_SCALE=1 undoes GNOME's window scale
      {{{}, 1.5, {}, {}}, 1},                    // GTK takes whole numbers only
      {{{}, 0.0, {}, 9.0}, 1},                   // out of range: ignored
      {{1000.0, {}, {}, 0.2}, 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(desktop_scale(c.sources), c.scale);
}

TEST(UiScale, DesktopScaleTimesTheUsersFactor) {
  struct Case {
    double desktop;
    const char* env;
    float scale;
  } cases[] = {
      {1, nullptr, 1}, {2, nullptr, 2}, {1.5, "2", 3}, {1, "0.25", 0.5f}, {1, "9", 4},
      {1, "abc", 1},   {1, "", 1},      {1, "1.5x", 1}, {8, nullptr, 4},  {0.1, "1.5", 0.75f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ui_scale_from(c.desktop, c.env), c.scale) << c.desktop;
  EXPECT_EQ(parse_gdk_scale("2"), 2.0);
  EXPECT_EQ(parse_gdk_scale("two"), std::nullopt);
  EXPECT_EQ(parse_gdk_scale(nullptr), std::nullopt);
}

}  // namespace
}  // namespace fotarium::app
