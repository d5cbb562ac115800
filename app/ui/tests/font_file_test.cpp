#include "app/ui/font_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::app::ui {
namespace {

class FontFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("fotarium-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "system");
    std::filesystem::create_directories(root / "user");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void put(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(root / folder / name, std::ios::binary) << bytes;
  }
  std::filesystem::path root;
};

TEST_F(FontFolders, CandidateFoundInTheUserFolderBeforeTheNextCandidate) {
  put("user", "segoeui.ttf", "user-regular");
  put("system", "seguisb.ttf", "system-semibold");
  std::vector<std::string> candidates = {"segoeui.ttf", "seguisb.ttf"};
  auto found = find_font_file(root / "system", root / "user", candidates);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "segoeui.ttf");
  EXPECT_EQ(std::string(found->bytes.begin(), found->bytes.end()), "user-regular");
  put("system", "segoeui.ttf", "system-regular");
  EXPECT_EQ(find_font_file(root / "system", root / "user", candidates)->bytes.size(), 14u);
  // An empty user folder is not searched; both empty find nothing.
  EXPECT_FALSE(find_font_file("", "", candidates));
  std::vector<std::string> only_user = {"missing.ttf"};
  EXPECT_FALSE(find_font_file(root / "system", "", only_user));
}

}  // namespace
}  // namespace fotarium::app::ui
