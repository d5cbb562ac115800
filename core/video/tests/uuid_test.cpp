#include "core/video/uuid.h"

#include <regex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/run_command.h"

namespace fotarium::core::video {
namespace {

TEST(NewUuid, IsAVersion4UuidInLowerCase) {
  static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (int i = 0; i < 1000; ++i) {
    std::string id = new_uuid();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
  }
  EXPECT_EQ(("compound-" + new_uuid()).size(), 45u);
}

TEST(NewUuid, PythonsUuidModuleReadsItAsAnRfc4122Version4Uuid) {
  std::string id = new_uuid();
  std::string script =
      "import uuid,sys\n"
      "u=uuid.UUID(sys.argv[1])\n"
      "print(u.version==4 and u.variant==uuid.RFC_4122 and str(u)==sys.argv[1])\n";
  EXPECT_EQ(command_output("python3 -c " + shell_quoted(script) + " " + id), "True\n");
}

TEST(NewUuid, ManyFromSeveralThreadsAreAllDifferent) {
  constexpr int threads = 4;
  constexpr int per_thread = 20000;
  std::vector<std::vector<std::string>> made(threads);
  {
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&made, t] {
        for (int i = 0; i < per_thread; ++i) made[t].push_back(new_uuid());
      });
    }
  }
  std::unordered_set<std::string> all;
  for (const auto& list : made) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * per_thread));
}

// CPython 3.11 hashes bytes with SipHash-1-3; with PYTHONHASHSEED=0 its key is all zeros.
// Its hash is the digest as a signed number, -1 turned into -2.
}  // namespace
}  // namespace fotarium::core::video
