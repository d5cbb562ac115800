#include "app/window.h"

#include <gtest/gtest.h>

namespace fotarium::app {
namespace {

TEST(UiScale, MonitorScaleTimesTheUsersFactor) {
  struct Case {
    float dpi;
    const char* env;
    float scale;
  } cases[] = {
      {96, nullptr, 1},   {192, nullptr, 2}, {144, "2", 3},   {96, "0.25", 0.5f}, {96, "9", 4},
      {96, "abc", 1},     {96, "", 1},       {0, "1.5", 1.5f}, {1000, nullptr, 1}, {96, "1.5x", 1},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ui_scale_from(c.dpi, c.env), c.scale) << c.dpi << " " << (c.env ? c.env : "-");
}

}  // namespace
}  // namespace fotarium::app
