#include "core/video/still_frame.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "core/persist/file_io.h"
#include "testing/temp_folder.h"

namespace fotarium::core::video {
namespace {

std::string name_of(std::string_view base, double time, std::set<std::string> taken = {}) {
  return still_frame_file_name(base, time, [&](const std::string& name) { return taken.contains(name); }).value_or("none");
}

TEST(StillFrameFileName, StemAndTimeText) {
  struct Case {
    std::string_view base;
    double time;
    const char* name;
  };
  const Case cases[] = {
      {"Trip.final.mov", 65.4, "Trip.final frame 01-05.jpg"},
      {".hidden", 3, ".hidden frame 00-03.jpg"},
      {"  .a", 3, "Video frame 00-03.jpg"},
      {"", 3, "Video frame 00-03.jpg"},
      {"Trip.mov", 3725, "Trip frame 1-02-05.jpg"},
      {"Trip.mov", -4, "Trip frame 00-00.jpg"},
      {"Trip.mov", std::nan(""), "Trip frame 00-00.jpg"},
      {"Trip.mov", 1e300, "Trip frame 2562047788015215-30-07.jpg"},
      // Names from a document never lead out of the folder.
      {"../../etc/x.mov", 3, "x frame 00-03.jpg"},
      {"a/b", 3, "b frame 00-03.jpg"},
      {"dir/..", 3, ". frame 00-03.jpg"},
      {std::string_view("ni\0l.mov", 8), 3, "nil frame 00-03.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_of(c.base, c.time), c.name) << c.base;
}

TEST(StillFrameFileName, TakesTheNextFreeNumber) {
  EXPECT_EQ(name_of("Trip.mov", 3, {"Trip frame 00-03.jpg"}), "Trip frame 00-03 2.jpg");
  EXPECT_EQ(name_of("Trip.mov", 3, {"Trip frame 00-03.jpg", "Trip frame 00-03 2.jpg"}), "Trip frame 00-03 3.jpg");
  EXPECT_EQ(still_frame_file_name("Trip", 3, [](const std::string&) { return true; }), std::nullopt);
}

TEST(SaveStillFrame, NeverReplacesAFile) {
  TempFolder folder;
  std::ofstream(folder / "Trip frame 00-03.jpg") << "kept";
  std::expected<std::filesystem::path, std::error_code> saved = save_still_frame(folder.path(), "/a/Trip.mov", 3.9, "jpeg");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->filename(), "Trip frame 00-03 2.jpg");
  EXPECT_EQ(read_file(*saved).value(), "jpeg");
  EXPECT_EQ(read_file(folder / "Trip frame 00-03.jpg").value(), "kept");
  // A link planted under the next name is not followed, and not replaced.
  std::filesystem::create_symlink(folder / "elsewhere", folder / "Trip frame 00-03 3.jpg");
  saved = save_still_frame(folder.path(), "../../Trip.mov", 3, "second");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->filename(), "Trip frame 00-03 4.jpg");
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
  EXPECT_EQ(saved->parent_path(), folder.path());
  EXPECT_FALSE(save_still_frame(folder / "missing", "Trip", 3, "x"));
}

}  // namespace
}  // namespace fotarium::core::video
