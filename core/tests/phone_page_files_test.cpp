#include "core/phone_page_files.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

TEST(PhonePageFiles, EntriesCarryIndexKindNameAndSize) {
  EXPECT_TRUE(phone_page_file_list({}).empty());
  const std::vector<PhonePageFile> offered = {{"clip.MP4", 10},      {"doc.pdf", 2},  {"README", 0},
                                              {"photo.jpg", 1u << 31}, {"photo.jpg", 3}, {"song.mp3", 4},
                                              {"archive.tar.gz", 5},   {".hidden", 6}};
  const std::vector<Json> files = phone_page_file_list(offered);
  ASSERT_EQ(files.size(), offered.size());
  const char* kinds[] = {"video", "file", "file", "photo", "photo", "file", "file", "file"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(offered[i].name);
    EXPECT_EQ(files[i], parsed(fmt::format(R"({{"index": {}, "kind": "{}", "name": "{}", "size": {}}})", i, kinds[i],
                                           offered[i].name, offered[i].size)));
  }
  // The page's script reads them as JSON with the keys in sorted order.
  EXPECT_EQ(json_to_compact_text(files[0]), R"({"index":0,"kind":"video","name":"clip.MP4","size":10})");
}

}  // namespace
}  // namespace fotarium::core
