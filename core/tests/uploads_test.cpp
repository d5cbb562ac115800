#include "core/uploads.h"

#include <optional>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(MoveAfterDestination, MovesUnlessOnlyNewPagesMoveAndThisPageExists) {
  const MoveAfterTarget target = MoveAfterFolder{"p", "done"};
  struct Case {
    bool has_target;
    bool only_when_creating;
    bool creating;
    bool moves;
  };
  const Case cases[] = {
      {false, false, false, false}, {false, false, true, false}, {false, true, true, false},
      {true, false, false, true},   {true, false, true, true},   {true, true, true, true},
      {true, true, false, false},
  };
  for (const Case& c : cases) {
    TypeOptions options;
    if (c.has_target) options.move_after = target;
    options.only_when_creating = c.only_when_creating;
    std::optional<MoveAfterTarget> destination = move_after_destination(options, c.creating);
    EXPECT_EQ(destination, c.moves ? std::optional(target) : std::nullopt)
        << c.has_target << c.only_when_creating << c.creating;
  }
}

}  // namespace
}  // namespace fotarium::core
