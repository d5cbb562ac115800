#include "core/persist/data_folders.h"

#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

constexpr const char* folder_variables[] = {"FOTARIUM_DATA_DIR", "FOTARIUM_CACHE_DIR", "XDG_DATA_HOME",
                                            "XDG_CACHE_HOME", "HOME"};

struct FolderCase {
  std::map<std::string, std::string> environment;  // everything else unset
  fs::path data;
  fs::path cache;
};

TEST(DataFolders, FollowTheOverridesThenTheDesktopFolders) {
  const FolderCase cases[] = {
      // The overrides are taken verbatim: nothing appended, a trailing "/" kept.
      {{{"FOTARIUM_DATA_DIR", "/srv/x"}, {"FOTARIUM_CACHE_DIR", "/srv/c/"}, {"HOME", "/home/ann"}},
       "/srv/x",
       "/srv/c/"},
      // An empty override counts as unset.
      {{{"FOTARIUM_DATA_DIR", ""}, {"FOTARIUM_CACHE_DIR", ""}, {"HOME", "/home/ann"}},
       "/home/ann/.local/share/Velporas Fotarium",
       "/home/ann/.cache/Velporas Fotarium"},
      {{{"XDG_DATA_HOME", "/xdg/data"}, {"XDG_CACHE_HOME", "/xdg/cache"}, {"HOME", "/home/ann"}},
       "/xdg/data/Velporas Fotarium",
       "/xdg/cache/Velporas Fotarium"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}},
       "/home/ann/.local/share/Velporas Fotarium",
       "/home/ann/.cache/Velporas Fotarium"},
      // With nothing to go on, both end up relative to the current folder.
      {{}, "./Velporas Fotarium", "./Velporas Fotarium/Cache"},
      {{{"FOTARIUM_DATA_DIR", "/data"}}, "/data", "/data/Cache"},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    for (const char* name : folder_variables) env.unset(name);
    for (const auto& [name, value] : c.environment) env.set(name, value);
    EXPECT_EQ(data_dir(), c.data);
    EXPECT_EQ(cache_dir(), c.cache);
    EXPECT_EQ(thumbnails_dir(), c.cache / "thumbnails");
  }
}

TEST(DataFolders, SeeTheEnvironmentOfEachCall) {
  ScopedEnv env;
  env.set("FOTARIUM_CACHE_DIR", "/one/");
  EXPECT_EQ(thumbnails_dir(), fs::path("/one/thumbnails"));
  env.set("FOTARIUM_CACHE_DIR", "/two");
  EXPECT_EQ(cache_dir(), fs::path("/two"));
}

TEST(NowMs, IsTheWholeMillisecondOfTheClock) {
  timespec before{};
  clock_gettime(CLOCK_REALTIME, &before);
  double now = now_ms();
  timespec after{};
  clock_gettime(CLOCK_REALTIME, &after);
  EXPECT_EQ(now, std::floor(now));
  EXPECT_GE(now, static_cast<double>(before.tv_sec * 1000 + before.tv_nsec / 1'000'000));
  EXPECT_LE(now, static_cast<double>(after.tv_sec * 1000 + after.tv_nsec / 1'000'000));
}

TEST(TimespecToMs, DropsPartsOfAMillisecondAndTimesBefore1970) {
  const std::pair<timespec, double> cases[] = {
      {{0, 0}, 0},
      {{0, 999'999}, 0},
      {{1, 1'000'000}, 1001},
      {{1'700'000'000, 123'999'999}, 1'700'000'000'123},
      {{-1, 999'999'999}, 0},
      {{-86'400, 0}, 0},
  };
  for (const auto& [time, ms] : cases) EXPECT_EQ(timespec_to_ms(time), ms) << time.tv_sec << " " << time.tv_nsec;
}

}  // namespace
}  // namespace fotarium::core
