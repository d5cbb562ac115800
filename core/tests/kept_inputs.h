// The inputs kept for a fuzz target of a core reader (core/tests/fixtures/<target>/):
// the seeds it starts from and every input that once made it fail. Each must pass the
// target's check of core/tests/reader_checks.h on every run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/file_fixtures.h"

namespace fotarium::core {

template <typename Check>
void expect_kept_inputs_hold(std::string_view target, Check check) {
  const std::filesystem::path folder = std::filesystem::path(FOTARIUM_CORE_FIXTURES) / target;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  const std::vector<std::string> names = names_in(folder);
  ASSERT_FALSE(names.empty()) << folder;
  for (const std::string& name : names) {
    const std::optional<std::string> fault = check(read_bytes(folder / name));
    EXPECT_EQ(fault, std::nullopt) << target << "/" << name;
  }
}

}  // namespace fotarium::core
