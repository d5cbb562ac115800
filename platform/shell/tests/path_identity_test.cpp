#include "platform/shell/path_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/shell/raw_sidecar.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;

TEST(FileNameText, TheLastComponentShownAsText) {
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {"/photos/IMG_0001.CR2", "IMG_0001.CR2"},
      {"/photos/Trips/", "Trips"},
      {"beach.jpg", "beach.jpg"},
      {"/", "/"},
      {"/photos/caf\xc3\xa9.jpg", "caf\u00e9.jpg"},
      {"/photos/bad\xff.jpg", "bad\uFFFD.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_name_text(c.path), c.text) << c.path;
}

TEST(FolderCompareKey, OneFolderWrittenInSeveralWaysHasOneKey) {
  const fs::path here = fs::current_path();
  const std::string key = (here / "Photos").native();
  for (const std::string& path : {key, key + "/", key + "//", key + "/./", key + "/../Photos", std::string("Photos"),
                                  std::string("./Photos/")}) {
    EXPECT_EQ(folder_compare_key(path), key) << path;
  }
  // Letter case is part of the name: these are other folders.
  EXPECT_NE(folder_compare_key(here / "photos"), key);
  EXPECT_EQ(folder_compare_key("/"), "/");
  EXPECT_EQ(folder_compare_key(""), "");
}

TEST(StemGroupKey, TheFolderAndTheStemAsWritten) {
  struct Case {
    std::string path;
    std::string key;
  };
  const Case cases[] = {
      {"/photos/IMG_0001.CR2", "/photos/IMG_0001"},
      {"/photos/IMG_0001.JPG", "/photos/IMG_0001"},
      {"/photos/img_0001.jpg", "/photos/img_0001"},
      {"/photos/archive.tar.gz", "/photos/archive.tar"},
      {"/photos/.hidden", "/photos/.hidden"},
      {"/photos/README", "/photos/README"},
      {"IMG_0001.CR2", "/IMG_0001"},
  };
  for (const Case& c : cases) EXPECT_EQ(stem_group_key(c.path), c.key) << c.path;
}

TEST(SameFile, OneFileReachedThroughALinkedFolderIsTheSameFile) {
  core::TempFolder temp;
  core::write_bytes(temp / "Photos/a.jpg", "a");
  core::write_bytes(temp / "Other/a.jpg", "a");
  fs::create_directory_symlink(temp / "Photos", temp / "Linked");
  fs::create_hard_link(temp / "Photos/a.jpg", temp / "Other/b.jpg");
  fs::create_hard_link(temp / "Photos/a.jpg", temp / "Photos/c.jpg");

  EXPECT_TRUE(same_file(temp / "Photos/a.jpg", temp / "Linked/a.jpg"));
  EXPECT_TRUE(same_file(temp / "Photos/a.jpg", temp / "Photos/../Photos/a.jpg"));
  EXPECT_FALSE(same_file(temp / "Photos/a.jpg", temp / "Other/a.jpg"));
  // Hard links are other names of the data, not another spelling of this name.
  EXPECT_FALSE(same_file(temp / "Photos/a.jpg", temp / "Other/b.jpg"));
  EXPECT_FALSE(same_file(temp / "Photos/a.jpg", temp / "Photos/c.jpg"));
  EXPECT_FALSE(same_file(temp / "Photos/a.jpg", temp / "Photos/missing.jpg"));
}

TEST(RawSidecarPath, TheLowerCaseSidecarFirstThenTheUpperCaseOne) {
  core::TempFolder temp;
  for (const char* name : {"IMG_1.CR2", "IMG_1.xmp", "IMG_1.XMP", "IMG_2.nef", "IMG_2.XMP", "IMG_3.JPG", "IMG_3.xmp",
                           "IMG_4.dng", "IMG_5.arw"}) {
    core::write_bytes(temp / name, "x");
  }
  fs::create_directory(temp / "IMG_4.xmp");
  fs::create_symlink(temp / "IMG_1.xmp", temp / "IMG_5.xmp");
  struct Case {
    std::string name;
    std::optional<std::string> sidecar;
  };
  const Case cases[] = {
      {"IMG_1.CR2", "IMG_1.xmp"},
      {"IMG_2.nef", "IMG_2.XMP"},
      {"IMG_3.JPG", std::nullopt},  // not a RAW file
      {"IMG_4.dng", std::nullopt},  // the sidecar's name is a folder
      {"IMG_5.arw", "IMG_5.xmp"},   // a link to a file counts
      {"IMG_6.cr2", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<fs::path> found = raw_sidecar_path(temp / c.name);
    std::optional<fs::path> expected;
    if (c.sidecar) expected = temp / *c.sidecar;
    EXPECT_EQ(found, expected) << c.name;
  }
  EXPECT_EQ(raw_sidecar_path("IMG_1.CR2"), std::nullopt);
}

}  // namespace
}  // namespace fotarium::platform::shell
