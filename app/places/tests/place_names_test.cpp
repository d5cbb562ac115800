#include "app/places/place_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "core/persist/file_io.h"
#include "platform/http/tests/local_peers.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;

// The service's answer for a place key, served for the one query that place should make.
void serve_answer(const std::filesystem::path& folder, const std::string& key, const std::string& body) {
  std::size_t comma = key.find(',');
  std::string query = "reverse?format=jsonv2&lat=" + key.substr(0, comma) + "&lon=" + key.substr(comma + 1) +
                      "&zoom=14&accept-language=en";
  std::ofstream(folder / query) << body;
}

std::string jsonv2(const std::string& address) {
  return R"({"place_id":1,"lat":"48.8583","lon":"2.2944","category":"place","address":)" + address + "}";
}

bool wait_until_idle(const PlaceNames& names) {
  auto until = std::chrono::steady_clock::now() + 30s;
  while (names.worker_running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  return !names.worker_running();
}

class PlaceNamesTest : public ::testing::Test {
 protected:
  PlaceNamesOptions options() const {
    PlaceNamesOptions options;
    options.service = "http://127.0.0.1:" + server.port();
    options.file = cache_file;
    options.user_agent = "FotariumTest/1.0 (Linux)";
    return options;
  }
  std::vector<std::string> request_paths() const {
    std::vector<std::string> paths;
    for (const auto& [time, path] : server.requests()) paths.push_back(path);
    return paths;
  }
  std::string cache_text() const { return core::read_file(cache_file).value_or("(missing)"); }

  core::TempFolder folder;
  std::filesystem::path cache_file = folder / "cache" / "place-names.json";
  core::TempFolder served;
  platform::http::testing::HttpServer server{served.path()};
};

TEST_F(PlaceNamesTest, OneRequestPerKeyCarryingOnlyTheKeysPrecision) {
  serve_answer(served.path(), "48.858,2.294", jsonv2(R"({"city":"Paris","country":"France"})"));
  PlaceNames names(options());
  std::atomic<int> repaints = 0;
  names.set_repaint([&repaints] { ++repaints; });

  EXPECT_EQ(names.lookup(48.858370, 2.294481), std::nullopt);
  EXPECT_EQ(names.lookup(48.85849, 2.29351), std::nullopt);  // the same key
  ASSERT_TRUE(wait_until_idle(names));
  EXPECT_EQ(names.lookup(48.8576, 2.2944), "Paris");
  EXPECT_EQ(names.lookup(48.858370, 2.294481), "Paris");

  EXPECT_EQ(request_paths(),
            std::vector<std::string>{"/reverse?format=jsonv2&lat=48.858&lon=2.294&zoom=14&accept-language=en"});
  EXPECT_EQ(repaints.load(), 1);
  EXPECT_EQ(cache_text(), "{\n  \"48.858,2.294\": \"Paris\"\n}");
}

TEST_F(PlaceNamesTest, RequestsGoOutInLookupOrderAtLeastSpacedApart) {
  serve_answer(served.path(), "51.501,-0.142", jsonv2(R"({"suburb":"Westminster","city":"London"})"));
  // 40.000,-40.000 has no answer file: the service answers 404.
  serve_answer(served.path(), "0.000,-160.000", jsonv2(R"({"ocean":"Pacific Ocean"})"));
  serve_answer(served.path(), "47.372,8.542", jsonv2(R"({"city":"Zürich \"Altstadt\""})"));
  PlaceNames names(options());
  const std::pair<double, double> places[] = {{51.5007, -0.1419}, {40, -40}, {0.0001, -160}, {47.37174, 8.54226}};
  for (auto [lat, lon] : places) EXPECT_EQ(names.lookup(lat, lon), std::nullopt);
  ASSERT_TRUE(wait_until_idle(names));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  const char* order[] = {"lat=51.501&lon=-0.142", "lat=40.000&lon=-40.000", "lat=0.000&lon=-160.000",
                         "lat=47.372&lon=8.542"};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_NE(requests[i].second.find(order[i]), std::string::npos) << requests[i].second;
    if (i > 0) {
      EXPECT_GE(requests[i].first - requests[i - 1].first, 1.2) << i;
    }
  }

  EXPECT_EQ(names.lookup(51.5007, -0.1419), "London");
  EXPECT_EQ(names.lookup(0.0001, -160), std::nullopt);  // known to have no name
  EXPECT_EQ(names.lookup(47.37174, 8.54226), "Zürich \"Altstadt\"");
  EXPECT_EQ(names.lookup(40, -40), std::nullopt);  // failed: not asked again in this run
  ASSERT_TRUE(wait_until_idle(names));
  EXPECT_EQ(server.requests().size(), 4u);

  auto read_back = core::command_output(
      "python3 -c " +
      core::shell_quoted("import json,sys\nd = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                         "print(json.dumps(d, sort_keys=True, ensure_ascii=False))") +
      " " + core::shell_quoted(cache_file));
  ASSERT_TRUE(read_back.has_value());
  EXPECT_EQ(*read_back, R"({"0.000,-160.000": "", "47.372,8.542": "Zürich \"Altstadt\"", "51.501,-0.142": "London"})"
                        "\n");
}

TEST_F(PlaceNamesTest, NextRunReadsTheFileAndAsksAgainForFailedPlaces) {
  serve_answer(served.path(), "48.858,2.294", jsonv2(R"({"village":"Paris"})"));
  {
    PlaceNames first(options());
    first.lookup(48.858, 2.294);
    first.lookup(10, 10);  // 404
    ASSERT_TRUE(wait_until_idle(first));
  }
  ASSERT_EQ(server.requests().size(), 2u);
  PlaceNames next(options());
  EXPECT_EQ(next.lookup(48.858, 2.294), "Paris");
  EXPECT_EQ(next.lookup(10, 10), std::nullopt);
  ASSERT_TRUE(wait_until_idle(next));
  auto paths = request_paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_NE(paths[2].find("lat=10.000&lon=10.000"), std::string::npos);
}

TEST_F(PlaceNamesTest, SwitchAutomationAndFixture) {
  std::filesystem::create_directories(cache_file.parent_path());
  std::ofstream(cache_file) << "{\n  \"1.000,1.000\": \"Cached\",\n  \"2.000,2.000\": \"\"\n}";

  PlaceNames off(options());
  off.set_enabled(false);
  EXPECT_EQ(off.lookup(1, 1), "Cached");
  EXPECT_EQ(off.lookup(2, 2), std::nullopt);
  EXPECT_EQ(off.lookup(3, 3), std::nullopt);
  EXPECT_FALSE(off.worker_running());

  PlaceNamesOptions scripted = options();
  scripted.automation = true;
  PlaceNames automation(scripted);
  EXPECT_EQ(automation.lookup(1, 1), "Cached");
  EXPECT_EQ(automation.lookup(4, 4), std::nullopt);
  automation.set_fixture({{"5.000,5.000", "Fixture town"}, {"6.000,6.000", "first"}, {"6.000,6.000", ""}});
  EXPECT_EQ(automation.lookup(5, 5), "Fixture town");
  EXPECT_EQ(automation.lookup(6, 6), "");           // an empty text is an empty name
  EXPECT_EQ(automation.lookup(1, 1), std::nullopt);  // the fixture alone answers
  EXPECT_FALSE(automation.worker_running());

  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(PlaceNamesTest, DamagedFileGivesAnEmptyCacheThatTheNextAnswerReplaces) {
  std::filesystem::create_directories(cache_file.parent_path());
  for (const char* damaged : {"not json", "{\"1.000,1.000\": 5}", "[\"Paris\"]"}) {
    std::ofstream(cache_file) << damaged;
    serve_answer(served.path(), "7.000,7.000", jsonv2(R"({"town":"Seven"})"));
    PlaceNames names(options());
    EXPECT_EQ(names.lookup(1, 1), std::nullopt) << damaged;
    EXPECT_EQ(names.lookup(7, 7), std::nullopt) << damaged;
    ASSERT_TRUE(wait_until_idle(names));
    EXPECT_EQ(cache_text(), "{\n  \"7.000,7.000\": \"Seven\"\n}") << damaged;
  }
}

TEST_F(PlaceNamesTest, AWorkerThatCouldNotStartIsStartedByALaterLookup) {
  serve_answer(served.path(), "8.000,8.000", jsonv2(R"({"hamlet":"Eight"})"));
  PlaceNamesOptions failing = options();
  std::atomic<int> attempts = 0;
  failing.start_thread = [&attempts](std::function<void()> body) {
    if (attempts++ == 0) return false;
    return start_place_names_thread(std::move(body));
  };
  PlaceNames names(failing);
  EXPECT_EQ(names.lookup(8, 8), std::nullopt);
  EXPECT_FALSE(names.worker_running());
  EXPECT_EQ(names.lookup(8, 8), std::nullopt);
  ASSERT_TRUE(wait_until_idle(names));
  EXPECT_EQ(attempts.load(), 2);
  EXPECT_EQ(names.lookup(8, 8), "Eight");
}

}  // namespace
}  // namespace fotarium::app
