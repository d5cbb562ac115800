#include "core/view/view_order.h"

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "testing/strict_weak_order.h"
#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MediaFile file_at(std::string relative_path) {
  MediaFile file;
  file.id = "p1:" + relative_path;
  file.name = relative_path.substr(relative_path.rfind('/') + 1);
  file.relative_path = std::move(relative_path);
  file.extension = ".jpg";
  file.kind = MediaKind::Image;
  return file;
}

struct FileChange {
  std::optional<double> modified = std::nullopt;
  std::optional<double> captured = std::nullopt;
  std::optional<std::uint64_t> size = std::nullopt;
  std::optional<MediaKind> kind = std::nullopt;
  std::optional<std::string> extension = std::nullopt;
  std::optional<std::uint8_t> rating = std::nullopt;
  std::optional<Flag> flag = std::nullopt;
};

MediaFile file_with(std::string relative_path, const FileChange& change) {
  MediaFile file = file_at(std::move(relative_path));
  if (change.modified) file.modified = *change.modified;
  file.captured = change.captured;
  if (change.size) file.size = *change.size;
  if (change.kind) file.kind = *change.kind;
  if (change.extension) file.extension = *change.extension;
  file.rating = change.rating;
  file.flag = change.flag;
  return file;
}

TEST(MediaFileOrder, EachSortKeyThenRelativePaths) {
  struct Case {
    SortKey sort;
    MediaFile less;
    MediaFile greater;
  };
  const Case cases[] = {
      {SortKey::Name, file_with("z/IMG_2.jpg", {}), file_with("a/IMG_10.jpg", {})},
      {SortKey::Name, file_with("a/img.jpg", {}), file_with("b/img.jpg", {})},  // same name: paths
            {SortKey::Modified, file_with("z.jpg", {.modified = 1}), file_with("a.jpg", {.modified = 2})},
      {SortKey::Modified, file_with("a.jpg", {.modified = kNaN}), file_with("b.jpg", {.modified = 0})},
      {SortKey::Size, file_with("z.jpg", {.size = 9}), file_with("a.jpg", {.size = 10})},
      {SortKey::Size, file_with("a/img2.jpg", {.size = 5}), file_with("a/img10.jpg", {.size = 5})},
      {SortKey::Size, file_with("z.jpg", {.size = 1ULL << 63}), file_with("a.jpg", {.size = ~0ULL})},
      {SortKey::Captured, file_with("z.jpg", {.captured = 10}), file_with("a.jpg", {.captured = 20})},
      {SortKey::Captured, file_with("a.jpg", {.captured = kNaN}), file_with("b.jpg", {.captured = 0})},
      {SortKey::Captured, file_with("a.jpg", {.captured = 5}), file_with("b.jpg", {.captured = 5})},
      {SortKey::Kind, file_with("z.mp3", {.kind = MediaKind::Audio}), file_with("a.pdf", {.kind = MediaKind::Document})},
      {SortKey::Kind, file_with("z.pdf", {.kind = MediaKind::Document}), file_with("a.jpg", {.kind = MediaKind::Image})},
      {SortKey::Kind, file_with("z.jpg", {.kind = MediaKind::Image}), file_with("a.xyz", {.kind = MediaKind::Other})},
      {SortKey::Kind, file_with("z.xyz", {.kind = MediaKind::Other}), file_with("a.mov", {.kind = MediaKind::Video})},
      {SortKey::Kind, file_with("z.heic", {.extension = ".heic"}), file_with("a.jpg", {.extension = ".JPG"})},
      {SortKey::Kind, file_with("z.jpeg", {.extension = ".jpeg"}), file_with("a.jpg", {.extension = "..JPG"})},
      {SortKey::Kind, file_with("z.jp", {.extension = ".jp"}), file_with("a.jpg", {.extension = ".jpg"})},
      {SortKey::Kind, file_with("z.ext", {.extension = ".\u00e9xt"}), file_with("a.ext", {.extension = ".\u00d6XT"})},
      {SortKey::Kind, file_with("a.jpg", {.extension = ".JPG"}), file_with("b.jpg", {.extension = ".jpg"})},
      {SortKey::Rating, file_with("z.jpg", {.rating = 3}), file_with("a.jpg", {.rating = 3, .flag = Flag::Pick})},
      {SortKey::Rating, file_with("z.jpg", {.rating = 3, .flag = Flag::Reject}), file_with("a.jpg", {.rating = 3})},
      {SortKey::Rating, file_with("z.jpg", {.flag = Flag::Pick}), file_with("a.jpg", {.rating = 1, .flag = Flag::Reject})},
      {SortKey::Rating, file_with("a.jpg", {.rating = 2}), file_with("b.jpg", {.rating = 2})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_media_files(c.less, c.greater, c.sort), std::strong_ordering::less)
        << to_string(c.sort) << ": " << c.less.relative_path << " before " << c.greater.relative_path;
    EXPECT_EQ(compare_media_files(c.greater, c.less, c.sort), std::strong_ordering::greater)
        << to_string(c.sort) << ": " << c.less.relative_path << " before " << c.greater.relative_path;
    EXPECT_EQ(compare_media_files(c.less, c.less, c.sort), std::strong_ordering::equal) << to_string(c.sort);
  }
}

// A file without a capture time takes its place on the time line by its modification
// time read on the local clock, not by the UTC number.
TEST(MediaFileOrder, CaptureTimesMeetLocalModificationTimes) {
  on_fresh_thread([] {
    ScopedTimeZone zone("Asia/Tokyo");
    const double local_noon = calendar_ms(2024, 1, 1, 12);  // 12:00 on the wall clock
    // Modified at 05:00 UTC, 14:00 in Tokyo: after a photo captured at noon there.
    const MediaFile captured = file_with("z.jpg", {.modified = local_noon + 3'600'000.0, .captured = local_noon});
    const MediaFile modified = file_with("a.jpg", {.modified = local_noon - 7 * 3'600'000.0});
    EXPECT_EQ(compare_media_files(captured, modified, SortKey::Captured), std::strong_ordering::less);
    EXPECT_EQ(compare_media_files(captured, modified, SortKey::Modified), std::strong_ordering::greater);
  });
}

TEST(ViewFileOrder, DescendingReversesTheTieBreakToo) {
  const std::vector<MediaFile> files{
      file_with("b/img10.jpg", {.size = 5}),
      file_with("b/img2.jpg", {.size = 5}),
      file_with("a.jpg", {.size = 7}),
      file_with("c.jpg", {.size = 1}),
  };
  auto sorted = [&](bool ascending) {
    std::vector<std::uint64_t> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return view_file_order(files, SortKey::Size, ascending, a, b); });
    return order;
  };
  EXPECT_EQ(sorted(true), (std::vector<std::uint64_t>{3, 1, 0, 2}));
  EXPECT_EQ(sorted(false), (std::vector<std::uint64_t>{2, 0, 1, 3}));
}

// The library view sorts positions with every key in both directions; on a list full of
// ties each must be a strict weak order, and equal files (here: identical records) must
// keep their places.
TEST(ViewFileOrder, StrictWeakOrderForEveryKeyAndDirection) {
  std::mt19937 random(5);
  const char* folders[] = {"", "Trips/", "trips/", "Trips/Rome/", "2024/"};
  const char* names[] = {"IMG_2.jpg", "img_10.JPG", "IMG_0010.jpg", "Photo.heic", "photo.HEIC", "clip.mov"};
  const char* extensions[] = {".jpg", ".JPG", ".heic", ".mov", ""};
  std::vector<MediaFile> files;
  for (int i = 0; i < 300; ++i) {
    MediaFile file = file_at(std::string(folders[random() % 5]) + names[random() % 6]);
    file.kind = static_cast<MediaKind>(random() % 5);
    file.extension = extensions[random() % 5];
    file.size = random() % 4;
    file.modified = 1.7e12 + static_cast<double>(random() % 3) * 3'600'000;
    if (random() % 2) file.captured = 1.7e12 + static_cast<double>(random() % 3) * 3'600'000;
    if (random() % 3) file.rating = static_cast<std::uint8_t>(random() % 6);
    if (random() % 3) file.flag = random() % 2 ? Flag::Pick : Flag::Reject;
    files.push_back(std::move(file));
  }
  files = shuffled(files, 9);
  std::vector<std::uint64_t> positions(files.size());
  for (std::uint64_t i = 0; i < positions.size(); ++i) positions[i] = i;

  for (SortKey sort : {SortKey::Name, SortKey::Captured, SortKey::Modified, SortKey::Size, SortKey::Kind,
                       SortKey::Rating}) {
    for (bool ascending : {true, false}) {
      SCOPED_TRACE(std::string(to_string(sort)) + (ascending ? " ascending" : " descending"));
      expect_strict_weak_order(positions, [&](std::uint64_t a, std::uint64_t b) {
        return view_file_order(files, sort, ascending, a, b);
      });
    }
  }
}

TEST(FolderGroupOrder, NoPathFirstThenPartByPart) {
  const std::unordered_map<std::string, std::optional<std::string>> paths{
      {"folder:B", "B"}, {"folder:a/b", "a/b"}, {"folder:a", "a"}, {"none", std::nullopt}, {"folder:", ""}};
  std::vector<std::string> keys{"folder:B", "folder:a/b", "none", "folder:a", "folder:"};
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const std::string& a, const std::string& b) { return folder_group_order(paths, a, b); });
  EXPECT_EQ(keys, (std::vector<std::string>{"none", "folder:", "folder:a", "folder:a/b", "folder:B"}));
}

TEST(FolderGroupOrder, StrictWeakOrderOnGeneratedPaths) {
  // Parts that differ in letter case only are passed over as equal. Leading zeros and
  // letters beyond ASCII are left out: with them the folder path order is not a strict
  // weak order ("a01" ~ "A01", yet "a01" > "A1" > "A01").
  const char* parts[] = {"a", "A", "b", "Trips", "trips", "img2", "IMG2", "img10", ""};
  std::mt19937 random(1);
  std::unordered_map<std::string, std::optional<std::string>> paths;
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) {
    std::optional<std::string> path;
    if (random() % 10 != 0) {
      path = parts[random() % 9];
      for (unsigned depth = random() % 3; depth > 0; --depth) *path += std::string("/") + parts[random() % 9];
    }
    keys.push_back("group " + std::to_string(i));
    paths.emplace(keys.back(), path);
  }
  expect_strict_weak_order(keys, [&](const std::string& a, const std::string& b) {
    return folder_group_order(paths, a, b);
  });
}

TEST(ListedOrder, ListedFilesFirstThenByPath) {
  const std::vector<MediaFile> files{file_at("c.jpg"), file_at("a.jpg"), file_at("b.jpg"), file_at("img10.jpg"),
                                     file_at("img2.jpg")};
  const std::unordered_map<std::string, std::uint64_t> listed{{"p1:b.jpg", 0}, {"p1:a.jpg", 1}};
  std::vector<MediaFile> sorted = files;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const MediaFile& a, const MediaFile& b) { return listed_order(listed, a, b); });
  std::vector<std::string> paths;
  for (const MediaFile& file : sorted) paths.push_back(file.relative_path);
  EXPECT_EQ(paths, (std::vector<std::string>{"b.jpg", "a.jpg", "c.jpg", "img2.jpg", "img10.jpg"}));

  // Over a generated list, with files listed twice over under the same id.
  std::mt19937 random(2);
  std::vector<MediaFile> many;
  std::unordered_map<std::string, std::uint64_t> places;
  for (int i = 0; i < 300; ++i) {
    MediaFile file = file_at("f" + std::to_string(random() % 150) + ".jpg");
    if (random() % 2) places.emplace(file.id, random() % 50);
    many.push_back(std::move(file));
  }
  expect_strict_weak_order(many, [&](const MediaFile& a, const MediaFile& b) { return listed_order(places, a, b); });
}

}  // namespace
}  // namespace fotarium::core
