#include "core/video/editor_media_file.h"

#include <string>

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

TEST(EditorMediaFile, PassesVisibleFilesWithTheEditorsExtensions) {
  struct Case {
    std::string path;
    bool passes;
  };
  const Case cases[] = {
      {"Clip.MP4", true},
      {"/videos/clip.Mov", true},
      {"archive.tar.wav", true},
      {"song.M4A", true},
      {"loop.gif", true},
      {"/videos/clip.mp4/", true},
      {"/videos/clip.mp4/.", true},
      {".clip.mp4", false},
      {"/videos/.mp4", false},
      {"clip.mp4.part", false},
      {"clip.webm", false},
      {"clip.", false},
      {"mp4", false},
      {"/", false},
      {"", false},
      {"/videos/..", false},
      {"/videos/clip.mp4/..", false},
      {"clip.\xff" "mp4", false},
      {"\xff\xfe.mp4", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_editor_media_file(c.path), c.passes) << c.path;
}

}  // namespace
}  // namespace fotarium::core::video
