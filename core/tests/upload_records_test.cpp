#include "core/upload_records.h"

#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

TEST(UploadRecords, CandidatesReadLenientNumbersAndFlagsAndDropWrongTexts) {
  const Json list = parsed(R"([
    {"kind": "sight", "id": "s1", "title": "Tower", "distanceMeters": " 125.5 ", "isMine": "true",
     "status": "live", "url": "https://x/s1", "extra": [1]},
    {"id": "s2", "distanceMeters": "near", "isMine": "TRUE"},
    {"title": null},
    {"id": 42},
    {"id": "s5", "distanceMeters": null, "isMine": 1},
    {},
    ["velpora", "v7", "T", 3, true],
    [1, 2, 3, 4, 5, 6, 7, 8],
    ["a", "b", "c", null, null, "s", "u"],
    "s9",
    {"id": "s10", "distanceMeters": 7, "isMine": false}
  ])");
  LazySequence<NearbyCandidate> sequence = nearby_candidates_from_json(list.as_array());
  std::optional<NearbyCandidate> first = sequence.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (NearbyCandidate{"sight", "s1", "Tower", 125.5, true, "live", "https://x/s1"}));
  const std::vector<NearbyCandidate> rest = sequence.rest();
  const std::vector<NearbyCandidate> expected = {
      {"", "s2", "", std::nullopt, false, "", ""},
      {"", "s5", "", std::nullopt, false, "", ""},
      {"", "", "", std::nullopt, false, "", ""},
      {"velpora", "v7", "T", 3.0, true, "", ""},
      {"a", "b", "c", std::nullopt, false, "s", "u"},
      {"", "s10", "", 7.0, false, "", ""}};
  EXPECT_EQ(rest, expected);
  EXPECT_FALSE(sequence.next());
}

TEST(UploadRecords, QueuedFilesNeedAPathAndTakeOnlyTrueAsTrue) {
  const Json list = parsed(R"([
    {"path": "/p/a.heic", "name": "a.heic", "convert": true, "mime": "image/heic", "done": true},
    {"path": "/p/b.heic", "convert": "true", "mime": "image/heic", "done": "yes"},
    {"path": "", "lat": 48.2},
    {"path": "/p/d.jpg", "lat": 0, "lng": 0, "name": 5, "mime": 7},
    {"path": "/p/e.jpg", "lat": "1", "lng": 2},
    {"name": "no path"},
    {"path": 3},
    ["/p/f.jpg"]
  ])");
  const std::vector<QueuedFile> files = queued_files_from_json(list.as_array()).rest();
  const std::vector<QueuedFile> expected = {
      {std::nullopt, "/p/a.heic", "a.heic", ConversionMark{}, true},
      {std::nullopt, "/p/b.heic", "", std::string("image/heic"), false},
      {std::nullopt, "", "", std::string(), false},
      {std::pair(0.0, 0.0), "/p/d.jpg", "", std::string(), false},
      {std::nullopt, "/p/e.jpg", "", std::string(), false}};
  EXPECT_EQ(files, expected);
}

}  // namespace
}  // namespace fotarium::core
