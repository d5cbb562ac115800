#include "platform/desktop/pictures_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::desktop {
namespace {

namespace fs = std::filesystem;

class PicturesDir : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_ / ".config");
    env_.set("HOME", home_.path().string())
        .unset("FOTARIUM_PICTURES_DIR")
        .unset("XDG_CONFIG_HOME")
        .unset("XDG_PICTURES_DIR");
  }
  void user_dirs(const std::string& line) { std::ofstream(home_ / ".config/user-dirs.dirs") << line << "\n"; }
  // What the desktop's own tool says, for comparison.
  std::string xdg_user_dir() {
    std::string answer = core::command_output("xdg-user-dir PICTURES").value_or("");
    if (!answer.empty()) answer.pop_back();
    return answer;
  }

  core::TempFolder home_;
  core::ScopedEnv env_;
};

TEST_F(PicturesDir, TheVariableWinsEvenUnattendedAndEmptyCountsAsUnset) {
  env_.set("FOTARIUM_PICTURES_DIR", "/srv/test pictures");
  EXPECT_EQ(pictures_dir(false), fs::path("/srv/test pictures"));
  EXPECT_EQ(pictures_dir(true), fs::path("/srv/test pictures"));
  env_.set("FOTARIUM_PICTURES_DIR", "");
  EXPECT_EQ(pictures_dir(true), std::nullopt);
  EXPECT_EQ(pictures_dir(false), home_ / "Pictures");
}

TEST_F(PicturesDir, TheDesktopsFolderAsXdgUserDirGivesIt) {
  user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder und Fotos\"");
  EXPECT_EQ(pictures_dir(false), fs::path(xdg_user_dir()));
  EXPECT_EQ(pictures_dir(false), home_ / "Bilder und Fotos");
  user_dirs("XDG_PICTURES_DIR=\"/media/card/DCIM\"");
  EXPECT_EQ(pictures_dir(false), fs::path("/media/card/DCIM"));
  // Not set: the tool answers the home folder itself, which is not a Pictures folder.
  user_dirs("XDG_MUSIC_DIR=\"$HOME/Music\"");
  ASSERT_EQ(xdg_user_dir(), home_.path().string());
  EXPECT_EQ(pictures_dir(false), home_ / "Pictures");
  EXPECT_EQ(pictures_dir(true), std::nullopt);
}

TEST_F(PicturesDir, WithoutTheToolItIsPicturesInTheHomeFolderAndWithoutAHomeNone) {
  user_dirs("XDG_PICTURES_DIR=\"/media/card/DCIM\"");
  env_.set("PATH", (home_ / "no-tools").string());
  EXPECT_EQ(pictures_dir(false), home_ / "Pictures");
  env_.unset("HOME");
  EXPECT_EQ(pictures_dir(false), std::nullopt);
}

}  // namespace
}  // namespace fotarium::platform::desktop
