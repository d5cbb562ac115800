#include "core/text/file_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/unicode.h"

namespace fotarium::core {
namespace {

std::string repeat(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

const std::string forbidden_list = ". These characters aren’t allowed: < > : \" / \\ | ? *";
const std::string end_message = "A name can’t end with a space or a full stop.";
const std::string too_many_units = "Choose a name of up to 255 characters.";
const std::string too_many_bytes = "Choose a shorter name.";

struct ValidateCase {
  std::string name;
  std::string message;  // empty: the name passes
};

TEST(ValidateFileName, GivesTheFirstRuleThatFails) {
  const ValidateCase cases[] = {
      {"", "Enter a name."},
      {"   ", "Enter a name."},
      {"\t\u3000", "Enter a name."},
      {" a.jpg", "A name can’t start with a space."},
      {"\u3000a.jpg", "A name can’t start with a space."},
      {"a.", end_message},
      {"a ", end_message},
      {".", end_message},
      {"..", end_message},
      {"a:b?", "A name can’t contain :" + forbidden_list},
      {"a?b:", "A name can’t contain ?" + forbidden_list},
      {"x<y", "A name can’t contain <" + forbidden_list},
      {"a/b", "A name can’t contain /" + forbidden_list},
      {"a\\b", "A name can’t contain \\" + forbidden_list},
      {"a\"b", "A name can’t contain \"" + forbidden_list},
      // A forbidden character is reported before a control character or a device name.
      {"a\x01:", "A name can’t contain :" + forbidden_list},
      {"con|x", "A name can’t contain |" + forbidden_list},
      {"a\tb", "A name can’t contain control characters."},
      {"a\x1F", "A name can’t contain control characters."},
      {"con.txt", "CON is reserved by Windows. Choose another name."},
      {"Nul .jpg", "NUL is reserved by Windows. Choose another name."},
      {"aux.tar.gz", "AUX is reserved by Windows. Choose another name."},
      {"com1", "COM1 is reserved by Windows. Choose another name."},
      {"Lpt9.mov", "LPT9 is reserved by Windows. Choose another name."},
      {"prn\u00A0.txt", "PRN is reserved by Windows. Choose another name."},
      {"COM10", ""},
      {"CONsole", ""},
      {"COM0", ""},
      {"com1a.jpg", ""},
      {"my con.txt", ""},
      {".con", ""},
      {".hidden", ""},
      {"Ölbild 1.JPG", ""},
      {"a\u00A0", ""},
  };
  for (const ValidateCase& test : cases) {
    std::expected<std::string, std::string> result = validate_file_name(test.name);
    if (test.message.empty()) {
      ASSERT_TRUE(result.has_value()) << test.name << ": " << result.error();
      EXPECT_EQ(*result, test.name);
    } else {
      ASSERT_FALSE(result.has_value()) << test.name;
      EXPECT_EQ(result.error(), test.message) << test.name;
    }
  }
}

TEST(ValidateFileName, KeepsWithin255Utf16UnitsAnd255Bytes) {
  const ValidateCase cases[] = {
      {repeat("a", 255), ""},
      {repeat("a", 256), too_many_units},
      // Characters outside the Basic Multilingual Plane take two UTF-16 units and four bytes.
      {repeat("😀", 128), too_many_units},
      {repeat("😀", 127), too_many_bytes},
      {repeat("😀", 63) + "abc", ""},
      {repeat("😀", 63) + "abcd", too_many_bytes},
      // 255 units that Windows takes, but 510 bytes that Linux doesn't.
      {repeat("é", 255), too_many_bytes},
      {repeat("é", 127) + "a", ""},
      {repeat("é", 128), too_many_bytes},
      {repeat("€", 85), ""},
      {repeat("€", 85) + "a", too_many_bytes},
      // The device rule comes before the length rules.
      {"con." + repeat("a", 300), "CON is reserved by Windows. Choose another name."},
  };
  for (const ValidateCase& test : cases) {
    std::expected<std::string, std::string> result = validate_file_name(test.name);
    if (test.message.empty()) {
      EXPECT_TRUE(result.has_value()) << test.name.size() << " bytes: " << result.error();
    } else {
      ASSERT_FALSE(result.has_value()) << test.name.size() << " bytes";
      EXPECT_EQ(result.error(), test.message) << test.name.size() << " bytes";
    }
  }
}

TEST(ExtensionsDiffer, ComparesLowerCasedExtensions) {
  struct Case {
    std::string old_name;
    std::string new_name;
    bool differ;
  };
  const Case cases[] = {
      {"IMG.JPG", "img.jpg", false},   {"IMG.JPG", "img.png", true},   {"IMG.jpg", "IMG.jpeg", true},
      {"a.tar.gz", "b.gz", false},     {"notes", "other", false},      {"notes", "notes.txt", true},
      {".bashrc", "bashrc", false},    {"a.", "a", false},             {"Foto.ÄRW", "foto.ärw", false},
      {"archive.TAR.GZ", "archive.tar.gz", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(extensions_differ(test.old_name, test.new_name), test.differ) << test.old_name << " " << test.new_name;
  }
}

TEST(SanitizeFileName, MapsTrimsCutsAndDropsTrailingStops) {
  struct Case {
    std::string text;
    std::size_t max_chars;
    std::string expected;
  };
  const Case cases[] = {
      {"a/b:c", 80, "a-b-c"},
      {"  ..x..  ", 80, "..x"},
      {"Ölbild", 80, "Ölbild"},
      {"<>:\"/\\|?*", 80, "---------"},
      {"a\tb\nc\rd", 80, "a b c d"},
      {"a\x01" "b\x1F" "c\x7F", 80, "a-b-c\x7F"},
      {"\t Summer\n", 80, "Summer"},
      {"\u00A0Sommer\u2003", 80, "Sommer"},
      // The cut can leave a blank or a full stop at the end, which then go.
      {"abc def", 4, "abc"},
      {"ab.cd", 3, "ab"},
      {"ab. .x", 4, "ab"},
      // Characters, not bytes or UTF-16 units, are counted.
      {"日本語の写真", 3, "日本語"},
      {"😀😀", 1, "😀"},
      {".", 80, ""},
      {"..", 80, ""},
      {" . . ", 80, ""},
      {"", 80, ""},
      {"abc", 0, ""},
      {"a\xFF" "b", 80, "a\uFFFDb"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(sanitize_file_name(test.text, test.max_chars), test.expected) << test.text;
  }
}

TEST(SanitizeFileName, CutsTo255BytesAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t max_chars;
    std::size_t max_bytes;
    std::string expected;
  };
  const Case cases[] = {
      {repeat("a", 255), 300, 255, repeat("a", 255)},
      {repeat("a", 256), 300, 255, repeat("a", 255)},
      {repeat("é", 200), 200, 255, repeat("é", 127)},
      {"a" + repeat("€", 100), 200, 255, "a" + repeat("€", 84)},
      {"ab" + repeat("€", 100), 200, 255, "ab" + repeat("€", 84)},
      {repeat("😀", 100), 200, 255, repeat("😀", 63)},
      // A larger byte limit than Linux's is held to Linux's.
      {repeat("é", 200), 200, 1000, repeat("é", 127)},
      {"ééé", 10, 5, "éé"},
      // The byte cut, too, can leave a blank or a full stop at the end.
      {repeat("a", 253) + " .é", 300, 255, repeat("a", 253)},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(sanitize_file_name(test.text, test.max_chars, test.max_bytes), test.expected) << test.text.size();
  }
}

TEST(SanitizeFileName, AlwaysGivesValidUtf8Within255Bytes) {
  const std::vector<std::string> pieces = {"a", "é", "€", "😀", " ", ".", "/"};
  for (const std::string& lead : pieces) {
    for (const std::string& body : pieces) {
      for (std::size_t count = 60; count <= 260; count += 7) {
        std::string text = lead + repeat(body, count) + lead;
        std::string cleaned = sanitize_file_name(text, 200);
        EXPECT_LE(cleaned.size(), max_file_name_bytes) << lead << body << count;
        EXPECT_TRUE(is_valid_utf8(cleaned)) << lead << body << count;
        EXPECT_NE(cleaned, ".");
        EXPECT_NE(cleaned, "..");
        if (!cleaned.empty()) {
          EXPECT_NE(cleaned.back(), ' ');
          EXPECT_NE(cleaned.back(), '.');
        }
      }
    }
  }
}

}  // namespace
}  // namespace fotarium::core
