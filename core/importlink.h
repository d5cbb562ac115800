// Import links: another program asks the application to import folders by opening a
// link of its own scheme with the host "import":
//
//   velporas-fotarium://import?path=/media/card/DCIM&path=/home/ana/Scans&source=Card+Reader
//
// The link comes from outside and is not trusted. Only absolute paths that name an
// existing folder are kept, each in its canonical form (links and "." resolved); paths
// with ".." parts, repeats and anything else are dropped one by one without a message,
// and the import sheet still asks the user before anything is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::core {

struct ImportLink {
  // 1 to 500 canonical folder paths, in the order of the link, no two equal.
  std::vector<std::filesystem::path> paths;
  // What the other program calls itself: at most 60 characters, never blank.
  std::optional<std::string> source;
};

// The import that the link asks for; none when the text is no import link or names no
// acceptable folder. Reads the file system to check each path.
std::optional<ImportLink> parse_import_link(std::string_view link);

// The text of one raw query value: "+" is a space, "%" and two hexadecimal digits the
// byte they give ("%zz" and a final "%" stay as written), and the bytes are read as
// UTF-8 with U+FFFD in place of each invalid sequence.
std::string decode_query_value(std::string_view raw);

}  // namespace fotarium::core
