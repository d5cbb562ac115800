#include "core/automation_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fotarium::core {
namespace {

TEST(AutomationMode, AScriptVariableOrTheSelfTestArgument) {
  struct Case {
    const char* variable;
    std::vector<std::string> arguments;
    bool unattended;
  };
  const std::vector<Case> cases = {
      {nullptr, {}, false},
      {"", {"photo.jpg"}, false},
      {"script.txt", {}, true},
      {nullptr, {"--self-test"}, true},
      {nullptr, {"photo.jpg", "--self-test"}, true},
      {nullptr, {"--self-test=1", "--SELF-TEST", "-self-test"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(automation_mode(c.variable, c.arguments), c.unattended)
        << (c.variable ? c.variable : "(unset)") << " " << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace fotarium::core
