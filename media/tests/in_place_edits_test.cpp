// Every writer that changes a user's file in place, on files that end the way cameras
// and other writers leave them.
#include <gtest/gtest.h>

#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/quicktime.h"
#include "media/quicktime_camera.h"
#include "media/quicktime_edit.h"
#include "media/tests/mp4_fixtures.h"
#include "media/tests/quicktime_fixtures.h"
#include "media/text_tracks.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

constexpr std::string_view paris = "+48.8584+002.2945/";

// Cameras leave their media data open-ended (size 0, to the end of the file) behind the
// index, and other writers leave a few bytes after the last box or store the media in
// fragments.
struct Ending {
  const char* name;
  const char* arguments;  // ffmpeg's, for the clip
  std::function<void(Bytes&)> patch;
};

const Ending endings[] = {
    {"OpenEndedMediaData", "-movflags +faststart",
     [](Bytes& bytes) {
       const std::vector<BoxSpan> top = child_boxes(bytes, 0, bytes.size());
       ASSERT_EQ(top.back().type, FourCC("mdat"));
       store_u32(bytes, top.back().start, 0);
     }},
    {"StrayBytesAfterTheIndex", "", [](Bytes& bytes) { bytes.insert(bytes.end(), {'x', 'y', 'z'}); }},
    {"StrayBytesAfterTheMediaData", "-movflags +faststart",
     [](Bytes& bytes) { bytes.insert(bytes.end(), {0, 0, 0, 0, 0}); }},
    // The media described by fragments, as screen recorders write it.
    {"MovieFragments", "-movflags +frag_keyframe+empty_moov", [](Bytes&) {}},
};

class InPlaceEdits : public ::testing::TestWithParam<std::size_t> {};

// Every edit either succeeds with a file that every reader opens or refuses and leaves
// the file as it was.
TEST_P(InPlaceEdits, SucceedWithAFileEveryReaderOpensOrRefuseUnchanged) {
  const std::size_t e = GetParam();
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  const UdtaTextItem comment[] = {{"\xA9" "cmt", "converted"}};
  const std::vector<TextCue> captions{{0.2, 0.6, "hello"}};
  using Edit = std::function<std::expected<void, std::string>()>;
  auto done = [](auto result) -> std::expected<void, std::string> {
    if (!result) return std::unexpected(result.error());
    return {};
  };
  struct Case {
    const char* name;
    Edit edit;
    // The refusal for each ending in order, or nothing where the edit succeeds.
    std::array<std::optional<std::string>, std::size(endings)> refusals;
  };
  const std::string incomplete = "The file doesn’t end with a complete box.";
  const std::string not_last = "the index isn’t last";
  const std::string fragments = "The file is stored in fragments (moof).";
  const Case cases[] = {
      {"rotation", [&] { return write_video_rotation(clip, 90, 64, 48); }, {}},
      {"location at the end", [&] { return write_location_at_end(clip, paris); },
       {not_last, std::nullopt, not_last, not_last}},
      {"location by rewrite", [&] { return write_location_by_rewrite(clip, paris); }, {}},
      {"location removed", [&] { return done(remove_video_location(clip)); }, {}},
      {"user-data texts", [&] { return write_udta_texts(clip, comment); }, {incomplete, incomplete, incomplete, fragments}},
      {"text tracks", [&] { return add_text_tracks(clip, captions, {}); }, {incomplete, incomplete, incomplete, fragments}},
      {"index to the front", [&] { return move_index_to_front(clip); }, {}},
  };
  ASSERT_TRUE(make_clip_with_sound(clip, endings[e].arguments));
  Bytes bytes = read_bytes(clip);
  ASSERT_NO_FATAL_FAILURE(endings[e].patch(bytes));
  write_bytes(clip, bytes);
  expect_readable(clip);
  const std::string hashes = packet_hashes(clip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(clip, bytes);
    auto edited = c.edit();
    if (c.refusals[e]) {
      ASSERT_FALSE(edited);
      EXPECT_EQ(edited.error(), *c.refusals[e]);
      EXPECT_EQ(read_bytes(clip), bytes);
      continue;
    }
    EXPECT_TRUE(edited) << edited.error();
    // A file left as it was reads as it did.
    if (read_bytes(clip) == bytes) continue;
    expect_readable(clip);
    EXPECT_EQ(packet_hashes(clip), hashes);
  }
}

INSTANTIATE_TEST_SUITE_P(OddFiles, InPlaceEdits, ::testing::Range<std::size_t>(0, std::size(endings)),
                         [](const auto& info) { return std::string(endings[info.param].name); });

}  // namespace
}  // namespace fotarium::media
