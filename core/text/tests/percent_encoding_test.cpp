// Percent-encoding against Python's urllib.parse.quote(s, safe=''): the expected texts
// below were written by it, and where python3 is installed the test asks it again.
#include "core/text/percent_encoding.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "testing/run_command.h"

namespace fotarium::core {
namespace {

struct Case {
  std::string text;
  std::string encoded;
};

const std::vector<Case> cases = {
    {"", ""},
    {"plain-Name_1.2~x", "plain-Name_1.2~x"},
    {"/home/ann/Pictures/Trip 2024/IMG 1.jpg", "%2Fhome%2Fann%2FPictures%2FTrip%202024%2FIMG%201.jpg"},
    {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 caf\xC3\xA9", "%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20caf%C3%A9"},
    {"100% + more", "100%25%20%2B%20more"},
    {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
    {"\xE6\x97\xA5\xE6\x9C\xAC.jpg", "%E6%97%A5%E6%9C%AC.jpg"},
    {"\x01\x7F", "%01%7F"},
    // A name that is not UTF-8 is bytes all the same.
    {"\xFF", "%FF"},
};

TEST(PercentEncode, MatchesPythonsQuoteWithNothingSafe) {
  for (const Case& c : cases) EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
}

TEST(PercentEncode, AgreesWithPythonRunNow) {
  if (!command_output("command -v python3")) GTEST_SKIP() << "python3 is not installed";
  for (const Case& c : cases) {
    std::string hex;
    for (unsigned char byte : c.text) hex += fmt::format("{:02x}", byte);
    auto out = command_output("python3 -c \"import sys, urllib.parse; "
                              "sys.stdout.write(urllib.parse.quote(bytes.fromhex('" + hex + "'), safe=''))\"");
    ASSERT_TRUE(out.has_value()) << c.text;
    EXPECT_EQ(percent_encode(c.text), *out) << c.text;
  }
}

}  // namespace
}  // namespace fotarium::core
