#include "app/copy_to_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/copy_file_times.h"
#include "app/photos_commands.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using core::MediaFile;
using core::MediaKind;

MediaFile file(const std::string& id, const std::string& path, MediaKind kind) {
  MediaFile made;
  made.id = id;
  made.path = path;
  made.kind = kind;
  return made;
}

// The copy job as the tests see it: what it was asked to copy, and where to.
struct Copies {
  std::vector<std::pair<std::vector<std::string>, fs::path>> started;
  StartCopy start() {
    return [this](std::vector<std::string> sources, const fs::path& folder) { started.emplace_back(sources, folder); };
  }
};

class CopyToPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("FOTARIUM_PICTURES_DIR", (folder_ / "My Pictures").string());
    files_ = {file("1", "/p/a.jpg", MediaKind::Image), file("2", "/p/song.mp3", MediaKind::Audio),
              file("3", "/p/clip.mp4", MediaKind::Video), file("4", "/p/notes.pdf", MediaKind::Document),
              file("5", "/p/b.heic", MediaKind::Image)};
  }
  core::TempFolder folder_;
  core::ScopedEnv env_;
  std::vector<MediaFile> files_;
  Copies copies_;
};

TEST_F(CopyToPictures, PhotosAndVideosOfTheSelectionGoIntoTheProgramsFolderInPictures) {
  const std::vector<std::string> ids = {"5", "2", "missing", "3", "4", "1"};
  auto target = copy_to_pictures(files_, ids, copies_.start());
  fs::path expected = folder_ / "My Pictures" / "Velporas Fotarium";
  ASSERT_EQ(target, expected);
  EXPECT_TRUE(fs::is_directory(expected));
  ASSERT_EQ(copies_.started.size(), 1u);
  EXPECT_EQ(copies_.started[0].first, (std::vector<std::string>{"/p/b.heic", "/p/clip.mp4", "/p/a.jpg"}));
  EXPECT_EQ(copies_.started[0].second, expected);
}

TEST_F(CopyToPictures, NothingToCopyOrNoWhereToPutItIsSaid) {
  EXPECT_EQ(copy_to_pictures(files_, std::vector<std::string>{"2", "4"}, copies_.start()),
            std::unexpected(std::string("Select photos or videos first.")));
  EXPECT_TRUE(fs::is_directory(folder_ / "My Pictures" / "Velporas Fotarium"));  // made before the check
  EXPECT_EQ(copy_to_pictures({}, std::vector<std::string>{"1"}, copies_.start()),
            std::unexpected(std::string("Select photos or videos first.")));

  std::ofstream(folder_ / "a file") << "x";
  env_.set("FOTARIUM_PICTURES_DIR", (folder_ / "a file").string());
  EXPECT_EQ(copy_to_pictures(files_, std::vector<std::string>{"1"}, copies_.start()),
            std::unexpected(std::string("Not a directory")));

  // No variable, no desktop tool to ask and no home folder: no Pictures folder at all.
  env_.unset("FOTARIUM_PICTURES_DIR").unset("HOME").set("PATH", (folder_ / "none").string());
  EXPECT_EQ(copy_to_pictures(files_, std::vector<std::string>{"1"}, copies_.start()),
            std::unexpected(std::string("The Pictures folder couldn’t be found.")));
  EXPECT_TRUE(copies_.started.empty());
}

TEST_F(CopyToPictures, TheAutomationCommandsPrintWhatTheyDo) {
  std::ostringstream out;
  PhotosCommandContext context{files_, {"3", "2"}, folder_ / "Project", copies_.start(), &out};
  auto run = [&](std::string_view name, std::string_view argument) {
    for (const PhotosCommand& command : photos_commands()) {
      if (command.name == name) return command.handler(context, argument);
    }
    return PhotosCommandResult(std::unexpected("no such command"));
  };
  EXPECT_TRUE(run("photos-pictures", ""));
  EXPECT_TRUE(run("photos-copy-to-pictures", ""));
  EXPECT_TRUE(run("photos-import", "  /a/one.jpg   /b/two\tparts.jpg "));
  const std::string pictures = (folder_ / "My Pictures").string();
  EXPECT_EQ(out.str(), "automation: pictures " + pictures + "\nautomation: copying into " + pictures +
                           "/Velporas Fotarium\nautomation: importing 3 file(s) into " +
                           (folder_ / "Project").string() + "\n");
  ASSERT_EQ(copies_.started.size(), 2u);
  EXPECT_EQ(copies_.started[1].first, (std::vector<std::string>{"/a/one.jpg", "/b/two", "parts.jpg"}));
  EXPECT_EQ(copies_.started[1].second, folder_ / "Project");

  context.shown_folder.reset();
  EXPECT_EQ(run("photos-import", "/a/one.jpg"), std::unexpected(std::string("Open a project first.")));
  env_.unset("FOTARIUM_PICTURES_DIR").unset("HOME").set("PATH", (folder_ / "none").string());
  out.str("");
  EXPECT_TRUE(run("photos-pictures", ""));
  EXPECT_EQ(out.str(), "automation: pictures none (set FOTARIUM_PICTURES_DIR)\n");
  EXPECT_EQ(run("photos-import", "/a/one.jpg"), std::unexpected(std::string("set FOTARIUM_PICTURES_DIR")));
  EXPECT_EQ(run("photos-copy-to-pictures", ""),
            std::unexpected(std::string("The Pictures folder couldn’t be found.")));
  EXPECT_EQ(copies_.started.size(), 2u);
}

TEST(ImportPaths, SplitAtAnyWhiteSpaceButNotInsideANameThatIsNotUtf8) {
  EXPECT_EQ(import_paths("a  b\tc\nd\u00a0e\u3000f"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(import_paths("/x/\xe3\x80 y"), (std::vector<std::string>{"/x/\xe3\x80", "y"}));
  EXPECT_TRUE(import_paths(" \t ").empty());
}

// The modified and accessed times as stat(1) reads them, to the nanosecond.
std::string times_of(const fs::path& path) {
  return core::command_output("stat -c '%.9Y %.9X' " + core::shell_quoted(path)).value_or("(unreadable)");
}

TEST(CopyFileTimes, OnlyTheModifiedTimeFollowsTheSource) {
  core::TempFolder folder;
  std::ofstream(folder / "source.jpg") << "s";
  std::ofstream(folder / "made.jpg") << "m";
  ASSERT_EQ(core::run_command("touch -m -d '2019-05-04 03:02:01.123456789' " +
                              core::shell_quoted(folder / "source.jpg") + " && touch -a -d '2021-01-01 00:00:00.5' " +
                              core::shell_quoted(folder / "made.jpg"))
                .status,
            0);
  std::string source = times_of(folder / "source.jpg");
  std::string before = times_of(folder / "made.jpg");
  ASSERT_TRUE(copy_file_times(folder / "source.jpg", folder / "made.jpg"));
  std::string after = times_of(folder / "made.jpg");
  std::string source_modified = source.substr(0, source.find(' '));
  EXPECT_EQ(after.substr(0, after.find(' ')), source_modified.substr(0, source_modified.size() - 6) + "000000")
      << "to the millisecond";
  EXPECT_EQ(after.substr(after.find(' ')), before.substr(before.find(' ')));
  EXPECT_EQ(core::command_output("cat " + core::shell_quoted(folder / "made.jpg")), "m");
}

TEST(CopyFileTimes, AMissingFileIsTheSystemsMessageAndNothingIsMadeButAReadOnlyFileIsDated) {
  core::TempFolder folder;
  std::ofstream(folder / "source.jpg") << "s";
  EXPECT_EQ(copy_file_times(folder / "missing.jpg", folder / "source.jpg").error(), "No such file or directory");
  EXPECT_EQ(copy_file_times(folder / "source.jpg", folder / "missing.jpg").error(), "No such file or directory");
  EXPECT_FALSE(fs::exists(folder / "missing.jpg"));
  // Dating needs the file's ownership, not the right to write it, as Set Dates does.
  std::ofstream(folder / "locked.jpg") << "l";
  ASSERT_EQ(core::run_command("touch -m -d '2019-05-04 03:02:01' " + core::shell_quoted(folder / "source.jpg")).status, 0);
  fs::permissions(folder / "locked.jpg", fs::perms::owner_read);
  EXPECT_TRUE(copy_file_times(folder / "source.jpg", folder / "locked.jpg"));
  EXPECT_EQ(fs::last_write_time(folder / "locked.jpg"), fs::last_write_time(folder / "source.jpg"));
}

}  // namespace
}  // namespace fotarium::app
