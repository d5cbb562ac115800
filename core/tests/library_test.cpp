#include "core/library.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

std::vector<std::string> ids_of(const std::vector<MediaFile>& files) {
  std::vector<std::string> ids;
  for (const MediaFile& file : files) ids.push_back(file.id);
  return ids;
}

TEST(MarkedFilesOutside, KeepsMarkedFilesNotInTheSetInListOrder) {
  std::vector<MediaFile> files(5);
  const char* ids[] = {"e", "b", "c", "a", "d"};
  const bool marked[] = {true, true, false, true, true};
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].id = ids[i];
    files[i].marked = marked[i];
    files[i].name = std::string(ids[i]) + ".jpg";
  }
  EXPECT_EQ(ids_of(marked_files_outside(files, {})), (std::vector<std::string>{"e", "b", "a", "d"}));
  EXPECT_EQ(ids_of(marked_files_outside(files, {"b", "c", "D"})), (std::vector<std::string>{"e", "a", "d"}));
  EXPECT_TRUE(marked_files_outside(files, {"a", "b", "d", "e"}).empty());
  // Copies of the whole records.
  EXPECT_EQ(marked_files_outside(files, {"b", "a", "d"}), std::vector<MediaFile>{files[0]});
}

}  // namespace
}  // namespace fotarium::core
