#include "core/text/flexible_date.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/tests/kept_inputs.h"
#include "core/tests/reader_checks.h"

namespace fotarium::core {
namespace {

TEST(FlexibleDate, ReadsTheUsualWaysOfTypingADay) {
  struct Case {
    const char* text;
    std::optional<std::string> day;
  };
  const Case cases[] = {
      {"16.10.2026", "2026-10-16"},
      {"16/10/2026", "2026-10-16"},
      {"16 Oct 2026", "2026-10-16"},
      {"2026-10-16", "2026-10-16"},
      {"  2026 10 16 ", "2026-10-16"},
      {"2026/10/16", "2026-10-16"},
      {"16-october-2026", "2026-10-16"},
      {"16, OCTOBER, 2026", "2026-10-16"},
      {"1.2.2026", "2026-02-01"},
      {"2026-1-2", "2026-01-02"},
      {"0016.010.2026", std::nullopt},  // four characters first: the year 16
      {"29.02.2024", "2024-02-29"},
      {"29.02.2000", "2000-02-29"},
      {"\t2026-10-16\n", "2026-10-16"},
      // Refused: impossible days, two-digit years, month first, times, other counts of parts.
      {"2026-02-29", std::nullopt},
      {"29.02.1900", std::nullopt},
      {"31.04.2026", std::nullopt},
      {"16.10.26", std::nullopt},
      {"10/16/2026", std::nullopt},
      {"Oct 16 2026", std::nullopt},
      {"2026-10-16 10:00", std::nullopt},
      {"2026-10", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"16.13.2026", std::nullopt},
      {"0.10.2026", std::nullopt},
      {"16.10.0999", std::nullopt},
      {"16.10.10000", std::nullopt},
      {"16 Foo 2026", std::nullopt},
      {"16.1o.2026", std::nullopt},
      {"+1.10.2026", std::nullopt},
      {"16.10.99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_flexible_date(c.text), c.day) << "\"" << c.text << "\"";
}

// The fuzz target's seeds and every input that once made it fail.
TEST(FlexibleDate, EveryKeptFuzzInputHolds) { expect_kept_inputs_hold("typed_day_fuzzer", typed_day_fault); }

}  // namespace
}  // namespace fotarium::core
