#include "core/persist/siphash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_command.h"

namespace fotarium::core {
namespace {

// Python hashes bytes with SipHash-1-3; with PYTHONHASHSEED=0 its key is all zeros. It
// answers -2 where the hash is -1, which none of these inputs meets.
TEST(SipHash, AgreesWithPythonsBytesHashWithTheZeroKey) {
  std::vector<std::string> inputs = {"a", "abcdefg", "abcdefgh", "abcdefghi", std::string(63, 'x'),
                                     "{\"exposure\":0.5}\xff", std::string("\0\xff", 2)};
  std::string program = "import sys\nfor line in sys.stdin.buffer.read().split(b'\\n'):\n"
                        "    print(hash(bytes.fromhex(line.decode())) & (2**64-1))\n";
  std::string hex_lines;
  for (const std::string& input : inputs) {
    if (!hex_lines.empty()) hex_lines += "\\n";
    for (unsigned char c : input) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", c);
      hex_lines += digits;
    }
  }
  auto python = command_output("printf '" + hex_lines + "' | PYTHONHASHSEED=0 python3 -c " + shell_quoted(program));
  ASSERT_TRUE(python);
  std::vector<std::string> expected = lines_of(*python);
  ASSERT_EQ(expected.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(std::to_string(siphash13(inputs[i])), expected[i]) << "input " << i;
  }
}

}  // namespace
}  // namespace fotarium::core
