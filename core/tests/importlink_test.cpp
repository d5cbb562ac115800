#include "core/importlink.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace fs = std::filesystem;
namespace {

// The bytes of a path with everything but letters, digits, "/", "-", "." and "_"
// percent-encoded, as another program would put it into a link.
std::string encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string repeat(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Folders of a card and a scan, a link to a folder and a file that is no folder, made
// afresh in a temporary folder for each test.
class ImportLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Card" / "DCIM");
    fs::create_directories(root_ / "Scans");
    fs::create_directories(root_ / "Trip");
    fs::create_directories(root_ / "trip");
    fs::create_directories(root_ / "With Space");
    fs::create_directories(root_ / "Été");
    fs::create_directory_symlink(root_ / "Scans", root_ / "link-to-scans");
    std::ofstream(root_ / "photo.jpg") << "not a folder";
    fs::create_symlink(root_ / "photo.jpg", root_ / "link-to-photo");
    fs::create_directory_symlink(root_ / "gone", root_ / "dangling");
  }

  std::string path(std::string_view relative) const { return (root_ / relative).string(); }
  std::string link_for(const std::vector<std::string>& paths, std::string_view tail = "") const {
    std::string link = "velporas-fotarium://import?";
    for (const auto& p : paths) link += "path=" + encode(p) + "&";
    link += tail;
    return link;
  }

  TempFolder root_;
};

TEST_F(ImportLinkTest, ReadsPathsAndSourceOfAnImportLink) {
  auto link = parse_import_link("velporas-fotarium://import?path=" + path("Card/DCIM") + "&source=Card+Reader");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->paths, std::vector<fs::path>{root_ / "Card/DCIM"});
  EXPECT_EQ(link->source, "Card Reader");

  // Scheme and host in any case, slashes before the query, "paths" as the name, and
  // encoded bytes ("+" is a space, %C3%89 is É).
  link = parse_import_link("VELPORAS-FOTARIUM://Import//?paths=" + encode(path("Été")) +
                           "&paths=" + path("With+Space"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->paths, (std::vector<fs::path>{root_ / "Été", root_ / "With Space"}));
  EXPECT_FALSE(link->source);
}

TEST_F(ImportLinkTest, OtherLinksAreNoImportLinks) {
  std::string folder = path("Scans");
  const std::string links[] = {
      "",
      "velporas-fotarium://import",
      "velporas-fotarium://import//",
      "velporas-fotarium://importer?path=" + folder,
      "velporas-fotarium://import#?path=" + folder,
      "velporas-fotarium://import/x?path=" + folder,
      "velporas-fotarium://open?path=" + folder,
      "velporas-fotarium:import?path=" + folder,
      "other-program://import?path=" + folder,
      " velporas-fotarium://import?path=" + folder,
      "velporas-fotarium://import?Path=" + folder + "&PATHS=" + folder,  // names keep their case
      "velporas-fotarium://import?source=Card",
      "velporas-fotarium://import?path",
      "velporas-fotarium://import?path=&paths=",
  };
  for (const auto& text : links) EXPECT_FALSE(parse_import_link(text)) << text;
}

TEST_F(ImportLinkTest, DropsEverythingButAbsolutePathsOfExistingFolders) {
  const std::string refused[] = {
      "Scans",                                  // relative, even where it would exist
      ".",
      "C:\\Photos",
      "/C:/Photos",
      "\\\\server\\share\\shoot",
      path("Card/../Scans"),                    // ".." parts, even when they lead somewhere
      path("Scans/.."),
      path("Card/DCIM/../.."),
      path("missing"),
      path("photo.jpg"),                        // a file, not a folder
      path("link-to-photo"),
      path("dangling"),
      path("Scans") + std::string(1, '\0') + "/x",  // "%00" cannot cut a path short
      path("Scans") + std::string(1, '\0'),
  };
  for (const auto& bad : refused) {
    EXPECT_FALSE(parse_import_link(link_for({bad}))) << bad;
    // Among good paths, a bad one is dropped alone.
    auto link = parse_import_link(link_for({path("Trip"), bad, path("Card")}));
    ASSERT_TRUE(link) << bad;
    EXPECT_EQ(link->paths, (std::vector<fs::path>{root_ / "Trip", root_ / "Card"})) << bad;
  }
}

TEST_F(ImportLinkTest, KeepsCanonicalPathsOnce) {
  // White space around the value, "." parts, doubled and final slashes and links to
  // folders all come down to the folder's canonical path.
  auto link = parse_import_link(link_for({
      " \t" + path("Scans") + " ",
      path("./Scans/"),
      "/" + path("Scans"),
      root_.path().string() + "//Scans",
      path("link-to-scans"),
      path("Trip"),
      path("trip"),  // another folder: names are compared with their case
      path("Trip/"),
  }));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->paths, (std::vector<fs::path>{root_ / "Scans", root_ / "Trip", root_ / "trip"}));

  link = parse_import_link(link_for({path("link-to-scans")}));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->paths, std::vector<fs::path>{root_ / "Scans"});
}

TEST_F(ImportLinkTest, KeepsTheFirst500Paths) {
  std::vector<std::string> paths;
  std::vector<fs::path> expected;
  for (int i = 0; i < 501; ++i) {
    fs::path folder = root_ / "many" / std::to_string(i);
    fs::create_directories(folder);
    paths.push_back(folder.string());
    if (i < 500) expected.push_back(folder);
  }
  auto link = parse_import_link(link_for(paths, "source=Late"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->paths, expected);
  EXPECT_EQ(link->source, "Late");  // parameters after the limit are still read
}

TEST_F(ImportLinkTest, SourceIsTheLastNonBlankOneCutTo60Characters) {
  struct Case {
    std::string query;
    std::optional<std::string> source;
  };
  const Case cases[] = {
      {"source=%20%20", std::nullopt},
      {"source=", std::nullopt},
      {"source", std::nullopt},
      {"source=%E3%80%80+%09", std::nullopt},  // Unicode white space only
      {"source=First&source=Second", "Second"},
      {"source=First&source=+", "First"},  // a blank one replaces nothing
      {"source=" + std::string(70, 'x'), std::string(60, 'x')},
      {"source=" + encode(repeat("é", 70)), repeat("é", 60)},  // characters, not bytes
      {"source=" + std::string(60, '+') + "x", std::nullopt},  // what is kept is blank
      {"source=+Card+", " Card "},                             // kept as given, not trimmed
      {"SOURCE=Card&Source=Card", std::nullopt},
      {"source=a%26b%3Dc", "a&b=c"},
      {"source=a=b", "a=b"},  // split at the first "=" only
  };
  for (const auto& c : cases) {
    auto link = parse_import_link(link_for({path("Scans")}, c.query));
    ASSERT_TRUE(link) << c.query;
    EXPECT_EQ(link->source, c.source) << c.query;
  }
}

TEST_F(ImportLinkTest, EmptyAndUnknownParametersAreIgnored) {
  auto link = parse_import_link("velporas-fotarium://import/?&&x=1&path&=" + path("Trip") + "&path=" +
                                path("Scans") + "&&");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->paths, std::vector<fs::path>{root_ / "Scans"});
}

TEST(ImportLinkDecode, DecodesPlusAndPercentEscapes) {
  struct Case {
    std::string raw;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"%41", "A"},
      {"a+b", "a b"},
      {"%2B", "+"},
      {"%2b%2F", "+/"},
      {"%zz", "%zz"},
      {"abc%", "abc%"},
      {"%4", "%4"},
      {"%4g", "%4g"},
      {"%%41", "%A"},
      {"100%25", "100%"},
      {"%e2%82%ac", "\u20AC"},
      {"Été", "Été"},
      {"%C3%89t%C3%A9", "Été"},
      {"%ff", "\uFFFD"},
      {"%C3", "\uFFFD"},
      {"%E2%82x", "\uFFFDx"},  // one replacement for the cut-off sequence
      {"%C3%C3%A9", "\uFFFD\u00E9"},
      {"a%00b", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_query_value(c.raw), c.text) << c.raw;
}

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Python's unquote_plus with errors="replace" reads query values the same way; every
// combination of three awkward pieces is given to both.
TEST(ImportLinkDecode, AgreesWithPythonsUnquotePlus) {
  const std::string pieces[] = {"%41", "%zz", "%", "+", "%C3", "%A9", "%e2", "%82", "%ac",
                                "é",   "a",   "%2", "%0A", "%00", "%ff", "%F0%9F", "%2B"};
  std::vector<std::string> inputs;
  for (const auto& a : pieces) {
    for (const auto& b : pieces) {
      for (const auto& c : pieces) inputs.push_back(a + b + c);
    }
  }
  TempFolder scratch;
  fs::path input_file = scratch / "decode-inputs";
  {
    std::ofstream out(input_file, std::ios::binary);
    for (const auto& input : inputs) out << input << '\n';
  }
  std::string command =
      "python3 -c 'import sys, urllib.parse\n"
      "for line in open(sys.argv[1], encoding=\"utf-8\").read().split(\"\\n\")[:-1]:\n"
      "    print(urllib.parse.unquote_plus(line, errors=\"replace\").encode(\"utf-8\").hex())' '" +
      input_file.string() + "' 2>/dev/null";
  CommandResult python = run_command(command);
  ASSERT_TRUE(python.started);
  if (python.output.empty() && python.status != 0) GTEST_SKIP() << "python3 is not available";
  EXPECT_EQ(python.status, 0);
  const std::string& output = python.output;

  std::size_t line_start = 0;
  for (const auto& input : inputs) {
    std::size_t line_end = output.find('\n', line_start);
    ASSERT_NE(line_end, std::string::npos) << "python gave fewer lines";
    EXPECT_EQ(hex(decode_query_value(input)), output.substr(line_start, line_end - line_start)) << input;
    line_start = line_end + 1;
  }
}

}  // namespace
}  // namespace fotarium::core
