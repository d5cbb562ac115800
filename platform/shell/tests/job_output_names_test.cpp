#include "platform/shell/job_output_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;

class JobOutputNames : public ::testing::Test {
 protected:
  // A finished output waiting under its temporary name.
  fs::path finished_output() {
    auto temporary = temp_path_for(folder(), "reel");
    EXPECT_TRUE(temporary) << temporary.error();
    core::write_bytes(*temporary, "new video");
    return *temporary;
  }
  const fs::path& folder() const { return temp_.path(); }
  core::TempFolder temp_;
};

TEST_F(JobOutputNames, TemporaryFilesAreNewPrivateAndHidden) {
  const std::string pid = fmt::format("{:x}", static_cast<unsigned>(::getpid()));
  auto first = temp_path_for(folder(), "reel");
  auto second = temp_path_for(folder(), "reel");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  for (const fs::path& path : {*first, *second}) {
    EXPECT_EQ(path.parent_path(), folder());
    const std::string name = path.filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("\\.fotarium-reel-" + pid + "[0-9a-f]+\\.mp4"))) << name;
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);
  }
  EXPECT_EQ(temp_path_for(folder() / "gone", "reel"),
            std::unexpected(std::string("The file couldn’t be saved: No such file or directory (os error 2).")));
}

// Names planted where the temporary file would go, a link to another file among them, are
// passed over and left as they were.
TEST_F(JobOutputNames, TemporaryFileNeverOpensAPlantedName) {
  core::write_bytes(folder() / "victim.mp4", "keep me");
  fs::create_symlink(folder() / "victim.mp4", folder() / ".fotarium-edit-a.mp4");
  fs::create_symlink(folder() / "nowhere.mp4", folder() / ".fotarium-edit-b.mp4");
  core::write_bytes(folder() / ".fotarium-edit-c.mp4", "someone's");
  const std::vector<std::string> tokens = {"a", "b", "c", "d"};
  std::size_t next = 0;
  auto path = temp_path_for(folder(), "edit", [&] { return tokens[next++]; });
  EXPECT_EQ(path, folder() / ".fotarium-edit-d.mp4");
  EXPECT_EQ(core::read_bytes(folder() / "victim.mp4"), "keep me");
  EXPECT_FALSE(fs::exists(folder() / "nowhere.mp4"));
  EXPECT_EQ(core::read_bytes(folder() / ".fotarium-edit-c.mp4"), "someone's");

  // A folder where every name is taken gives up instead of trying for ever.
  EXPECT_FALSE(temp_path_for(folder(), "edit", [] { return std::string("c"); }));
}

TEST_F(JobOutputNames, FirstFreeNumberedName) {
  struct Case {
    std::vector<std::string> present;
    std::string base, tag;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "Beach", " (Reel)", "Beach (Reel).mp4"},
      {{"Beach (Reel).mp4"}, "Beach", " (Reel)", "Beach (Reel 2).mp4"},
      {{"Beach (Reel).mp4", "Beach (Reel 2).mp4"}, "Beach", " (Reel)", "Beach (Reel 3).mp4"},
      {{"Clip.mp4"}, "Clip", "", "Clip 2.mp4"},
      {{"Dog clean.mp4"}, "Dog", " clean", "Dog clean 2.mp4"},
      {{"Beach (Reel 2).mp4"}, "Beach", " (Reel)", "Beach (Reel).mp4"},
  };
  for (const Case& c : cases) {
    core::TempFolder temp;
    for (const std::string& name : c.present) core::write_bytes(temp / name, "theirs");
    auto temporary = temp_path_for(temp.path(), "reel");
    ASSERT_TRUE(temporary);
    core::write_bytes(*temporary, "ours");
    EXPECT_EQ(unique_output_path(*temporary, temp.path(), c.base, c.tag, ".mp4"), temp / c.expected) << c.expected;
    EXPECT_EQ(core::read_bytes(temp / c.expected), "ours");
    for (const std::string& name : c.present) EXPECT_EQ(core::read_bytes(temp / name), "theirs") << name;
    EXPECT_FALSE(fs::exists(*temporary));
  }
}

// A link (even one whose target is gone) or a folder under a name makes it taken; nothing
// planted is replaced or followed.
TEST_F(JobOutputNames, PlantedLinksAndFoldersAreTakenNames) {
  core::write_bytes(folder() / "elsewhere.mp4", "keep me");
  fs::create_symlink(folder() / "missing.mp4", folder() / "Trip (Reel).mp4");
  fs::create_symlink(folder() / "elsewhere.mp4", folder() / "Trip (Reel 2).mp4");
  fs::create_directory(folder() / "Trip (Reel 3).mp4");
  fs::path temporary = finished_output();
  EXPECT_EQ(unique_output_path(temporary, folder(), "Trip", " (Reel)", ".mp4"), folder() / "Trip (Reel 4).mp4");
  EXPECT_EQ(core::read_bytes(folder() / "Trip (Reel 4).mp4"), "new video");
  EXPECT_EQ(core::read_bytes(folder() / "elsewhere.mp4"), "keep me");
  EXPECT_FALSE(fs::exists(folder() / "missing.mp4"));
  EXPECT_TRUE(fs::is_symlink(folder() / "Trip (Reel).mp4"));
  EXPECT_TRUE(fs::is_directory(folder() / "Trip (Reel 3).mp4"));
}

TEST_F(JobOutputNames, TheOutputHasTheUsualPermissionsOfANewFile) {
  const mode_t saved = ::umask(027);
  fs::path temporary = finished_output();
  auto output = unique_output_path(temporary, folder(), "Walk", " (edited)", ".jpg");
  ::umask(saved);
  ASSERT_TRUE(output) << output.error();
  struct stat info {};
  ASSERT_EQ(::lstat(output->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(JobOutputNames, AllNumberedNamesTakenGivesARandomName) {
  for (int j = 1; j <= 9999; ++j) {
    core::write_bytes(folder() / (j == 1 ? std::string("Dog (clean).jpg") : fmt::format("Dog (clean {}).jpg", j)), "");
  }
  fs::path temporary = finished_output();
  auto output = unique_output_path(temporary, folder(), "Dog", " (clean)", ".jpg");
  ASSERT_TRUE(output) << output.error();
  EXPECT_TRUE(std::regex_match(output->filename().string(), std::regex("Dog \\(clean\\) [0-9a-f]{32}\\.jpg")))
      << *output;
  EXPECT_EQ(core::read_bytes(*output), "new video");
}

// A second writer that takes the chosen name before the rename: the call starts again
// from the first name and never overwrites; after 50 such losses it gives up and leaves
// the temporary file for its caller.
TEST_F(JobOutputNames, ANameTakenBeforeTheRenameIsNeverOverwritten) {
  fs::path temporary = finished_output();
  std::vector<fs::path> chosen;
  auto take_once = [&](const fs::path& candidate) {
    chosen.push_back(candidate);
    if (chosen.size() == 1) core::write_bytes(candidate, "other writer");
  };
  EXPECT_EQ(unique_output_path(temporary, folder(), "Beach", " (Reel)", ".mp4", take_once),
            folder() / "Beach (Reel 2).mp4");
  EXPECT_EQ(chosen, (std::vector<fs::path>{folder() / "Beach (Reel).mp4", folder() / "Beach (Reel 2).mp4"}));
  EXPECT_EQ(core::read_bytes(folder() / "Beach (Reel).mp4"), "other writer");
  EXPECT_EQ(core::read_bytes(folder() / "Beach (Reel 2).mp4"), "new video");

  temporary = finished_output();
  int losses = 0;
  auto take_always = [&](const fs::path& candidate) {
    ++losses;
    fs::create_symlink(folder() / "planted-target", candidate);
  };
  EXPECT_EQ(unique_output_path(temporary, folder(), "Beach", " (Reel)", ".mp4", take_always),
            std::unexpected(fmt::format("No free file name was found in {}.", folder().filename().string())));
  EXPECT_EQ(losses, 50);
  EXPECT_EQ(core::read_bytes(temporary), "new video");
  EXPECT_FALSE(fs::exists(folder() / "planted-target"));
}

TEST_F(JobOutputNames, OtherRenameFailuresGiveTheSystemsReason) {
  EXPECT_EQ(unique_output_path(folder() / ".fotarium-reel-gone.mp4", folder(), "Beach", "", ".mp4"),
            std::unexpected(std::string("The file couldn’t be saved: No such file or directory (os error 2).")));
  EXPECT_FALSE(fs::exists(folder() / "Beach.mp4"));
}

}  // namespace
}  // namespace fotarium::platform::shell
