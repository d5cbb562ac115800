#include "platform/system/program_version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace fotarium::platform::system {
namespace {

namespace fs = std::filesystem;

TEST(ProgramVersion, TheProgramFileAndAnyCopyOfItCarryTheBuildsVersion) {
  EXPECT_TRUE(std::regex_match(std::string(product_version()), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
      << product_version();
  EXPECT_EQ(file_product_version("/proc/self/exe"), std::string(product_version()));
  core::TempFolder folder;
  fs::copy_file("/proc/self/exe", folder / "update");
  EXPECT_EQ(file_product_version(folder / "update"), std::string(product_version()));
}

TEST(ProgramVersion, OnlyAWholeMarkerWithAVersionCounts) {
  const std::string name = "\x01VelporasFotarium.ProductVersion=";
  const std::string filler(3 << 20, 'x');
  struct Case {
    std::string label;
    std::string bytes;
    std::optional<std::string> version;
  };
  const std::vector<Case> cases = {
      {"at the start", name + "2.4.1\x01" + filler, "2.4.1"},
      {"across two reads", std::string((1 << 20) - 10, 'y') + name + "10.0.3-beta+7\x01", "10.0.3-beta+7"},
      {"blanks around it", filler + name + "  3.0.0 \t\x01", "3.0.0"},
      {"blanks only, then a real one", name + "   \x01" + filler + name + "1.0\x01", "1.0"},
      {"the name alone, as code searching for it stores it", name + std::string(1, '\0') + filler, std::nullopt},
      {"cut off at the end", filler + name + "1.2", std::nullopt},
      {"too long", name + std::string(65, '1') + "\x01", std::nullopt},
      {"not a version", name + "1.2;rm\x01", std::nullopt},
      {"no marker", filler, std::nullopt},
      {"empty file", "", std::nullopt},
  };
  core::TempFolder folder;
  for (const Case& c : cases) {
    std::ofstream(folder / "program", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(file_product_version(folder / "program"), c.version) << c.label;
  }
  EXPECT_EQ(file_product_version(folder / "missing"), std::nullopt);
  EXPECT_EQ(file_product_version(folder.path()), std::nullopt);
}

}  // namespace
}  // namespace fotarium::platform::system
