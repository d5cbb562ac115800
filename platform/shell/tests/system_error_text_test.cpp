#include "platform/shell/system_error_text.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/run_command.h"

namespace fotarium::platform::shell {
namespace {

TEST(SystemErrorText, SystemNumbersReadAsTheSystemSaysAndLibrariesInTheirOwnWords) {
  struct Case {
    FailureCode code;
    std::string description;
    std::string text, display, reason;
  };
  const std::vector<Case> cases = {
      {failure_code_from_errno(EACCES), "", "Permission denied", "Permission denied (0x8007000D)", "Permission denied"},
      {failure_code_from_errno(ENOENT), "", "No such file or directory", "No such file or directory (0x80070002)",
       "No such file or directory"},
      // The library's own description wins; trailing blanks go, and full stops inside a sentence.
      {kLibraryFailureCode, "The name is not activatable.\r\n", "The name is not activatable.",
       "The name is not activatable. (0x80004005)", "The name is not activatable"},
      {failure_code_from_errno(EIO), "  Device went away...  ", "  Device went away...",
       "  Device went away... (0x80070005)", "Device went away"},
      // Nothing to say: the code alone.
      {kLibraryFailureCode, "", "", "0x80004005", ""},
      {kNoFailureCode, "", "", "0x00000000", ""},
      {kLibraryFailureCode, " \t\n", "", "0x80004005", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(system_error_text(c.code, c.description), c.text);
    EXPECT_EQ(system_error_display(c.code, c.description), c.display);
    EXPECT_EQ(error_reason(c.code, c.description), c.reason);
  }
}

TEST(SystemErrorText, AnOperationThatThrewReadsAsAFailureWithItsCode) {
  EXPECT_EQ(exception_display(std::bad_alloc()), "Cannot allocate memory (0x8007000C)");
  EXPECT_EQ(exception_display(std::bad_array_new_length()), "Cannot allocate memory (0x8007000C)")
      << "memory, whatever kind of allocation failed";
  EXPECT_EQ(exception_display(std::runtime_error("The decoder gave up.")), "The decoder gave up. (0x80004005)");
}

// The system's words are those Python's os.strerror gives for the same numbers.
TEST(SystemErrorText, AReasonNeverLeavesEmptyParentheses) {
  EXPECT_EQ(error_reason_or_code(failure_code_from_errno(EACCES)), "Permission denied");
  EXPECT_EQ(error_reason_or_code(failure_code_from_errno(EIO), "  Disk on fire.. \n"), "Disk on fire");
  EXPECT_EQ(error_reason_or_code(failure_code_from_errno(300), " . "), "0x8007012C");
  EXPECT_EQ(error_reason_or_code(0x80004005u), "0x80004005");
}

TEST(SystemErrorText, SystemMessagesMatchTheCLibrarysTable) {
  auto python =
      core::command_output("python3 -c 'import os\nfor n in (1, 2, 13, 28, 30, 36, 122): print(os.strerror(n))'");
  if (!python) GTEST_SKIP() << "python3 is not available";
  std::vector<std::string> lines = core::lines_of(*python);
  const std::vector<int> numbers = {1, 2, 13, 28, 30, 36, 122};
  ASSERT_EQ(lines.size(), numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(system_error_text(failure_code_from_errno(numbers[i])), lines[i]);
  }
}

}  // namespace
}  // namespace fotarium::platform::shell
