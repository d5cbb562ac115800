#include "core/reel.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

constexpr double kHour = 3'600'000;
constexpr double kNoon = 1'700'000'000'000;  // some UTC instant

MediaFile file(std::string id, std::string name, double modified, std::optional<double> captured = std::nullopt) {
  MediaFile f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.modified = modified;
  f.captured = captured;
  return f;
}

std::vector<std::string> reel_order(std::vector<MediaFile> files, const ReelTimes& times) {
  std::stable_sort(files.begin(), files.end(),
                   [&](const MediaFile& a, const MediaFile& b) { return reel_time_order(a, b, times); });
  std::vector<std::string> ids;
  for (const MediaFile& f : files) ids.push_back(f.id);
  return ids;
}

TEST(ReelTimeOrder, KnownTimesThenCaptureTimesDecide) {
  std::vector<MediaFile> files = {
      file("a", "a.jpg", 0, kNoon + 3 * kHour),
      file("b", "b.jpg", 0, kNoon + 1 * kHour),
      file("c", "c.jpg", 0, kNoon + 2 * kHour),
      file("d", "d.jpg", 0, kNoon + 9 * kHour),
  };
  // A known time wins over the capture time; an entry without a time does not count.
  ReelTimes times = {{"d", kNoon}, {"b", std::nullopt}, {"nobody", kNoon - kHour}};
  EXPECT_EQ(reel_order(files, times), (std::vector<std::string>{"d", "b", "c", "a"}));
}

TEST(ReelTimeOrder, EqualTimesGoByNameByteByByte) {
  const double t = kNoon;
  std::vector<MediaFile> files = {
      file("1", "img_2.jpg", 0, t), file("2", "IMG_1.jpg", 0, t), file("3", "IMG", 0, t),
      file("4", "IMG_10.jpg", 0, t),
  };
  EXPECT_EQ(reel_order(files, {}), (std::vector<std::string>{"3", "2", "4", "1"}));
}

TEST(ReelTimeOrder, AFileWithoutATimeUsesItsModifiedTimeAsALocalReading) {
  // Two hours east of UTC: a file modified at noon UTC was modified at 14:00 local,
  // after a photo captured at 13:00 local.
  on_fresh_thread([] {
    ScopedTimeZone zone("Etc/GMT-2");
    MediaFile modified_only = file("m", "a.jpg", kNoon);
    MediaFile captured = file("c", "b.jpg", kNoon + 5 * kHour, kNoon + 1 * kHour);
    EXPECT_TRUE(reel_time_order(captured, modified_only, {}));
    EXPECT_FALSE(reel_time_order(modified_only, captured, {}));
  });
}

TEST(ReelTimeOrder, ATimeThatIsNotANumberPutsNeitherFirst) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MediaFile a = file("a", "a.jpg", 0, nan);
  MediaFile b = file("b", "b.jpg", 0, kNoon);
  EXPECT_FALSE(reel_time_order(a, b, {}));
  EXPECT_FALSE(reel_time_order(b, a, {}));
  EXPECT_FALSE(reel_time_order(b, b, {{"b", nan}}));
}

}  // namespace
}  // namespace fotarium::core
