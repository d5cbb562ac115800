// JSON text that a test writes out and expects to be valid.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "core/persist/json.h"

namespace fotarium::core {

// The parsed text; a failure of the test and null when it is not JSON.
inline Json parsed(std::string_view text) {
  auto json = parse_json(text);
  EXPECT_TRUE(json.has_value()) << text;
  return json.value_or(Json());
}

}  // namespace fotarium::core
