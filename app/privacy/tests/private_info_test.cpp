#include "app/privacy/private_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "testing/temp_folder.h"

namespace fotarium::app::privacy {
namespace {

namespace fs = std::filesystem;

// The file time of midnight UTC at the start of a day.
fs::file_time_type day(std::chrono::year_month_day date) {
  return fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::sys_days(date)));
}

void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Waits up to five seconds for `done`.
template <class Done>
bool eventually(Done done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// A check that holds every file until it is let go, and notes the order it saw them in.
struct GatedCheck {
  std::mutex mutex;
  std::condition_variable wake;
  bool open = false;
  std::vector<std::string> seen;
  std::atomic<int> started{0};

  PrivateInfoCheck check() {
    return [this](const std::string& path) {
      ++started;
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return open; });
      seen.push_back(path);
      if (path == "bad") return PrivateInfoOutcome{{}, std::string("This file can’t be read.")};
      return PrivateInfoOutcome{{{PrivacyCategory::location, "42.69770° N, 23.32190° E"}}, std::nullopt};
    };
  }
  void let_go() {
    std::lock_guard lock(mutex);
    open = true;
    wake.notify_all();
  }
};

TEST(PrivateInfoKey, ChangesWithTheFileAndNeedsAReadableFileAfter1970) {
  core::TempFolder folder;
  fs::path file = folder / "Caf\xE9 photo.jpg";  // not UTF-8: names are bytes
  write(file, "12345");
  fs::last_write_time(file, day(std::chrono::year{2024} / 1 / 2));
  std::optional<std::string> key = private_info_file_key(file);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, file.string() + "|5|1704153600000");

  write(file, "123456");  // a changed file gets a new key
  fs::last_write_time(file, day(std::chrono::year{2024} / 1 / 2));
  EXPECT_EQ(private_info_file_key(file), file.string() + "|6|1704153600000");

  // Two files that differ only in case have keys of their own.
  write(folder / "a.JPG", "x");
  write(folder / "a.jpg", "x");
  EXPECT_NE(private_info_file_key(folder / "a.JPG"), private_info_file_key(folder / "a.jpg"));

  fs::last_write_time(file, day(std::chrono::year{1969} / 12 / 31));
  EXPECT_FALSE(private_info_file_key(file));
  EXPECT_FALSE(private_info_file_key(folder / "missing.jpg"));
}

TEST(PrivateInfoStore, NewestFirstWithTheThreeOldestKeptWaiting) {
  GatedCheck gate;
  std::atomic<int> repaints{0};
  {
    PrivateInfoStore store(gate.check());
    auto ask = [&](const std::string& key) { return store.look_up(key, "file-" + key, [&] { ++repaints; }); };
    EXPECT_FALSE(ask("1"));
    ASSERT_TRUE(eventually([&] { return gate.started == 1; }));  // the worker holds "1"
    for (std::string key : {"2", "3", "4", "5", "6", "3"}) EXPECT_FALSE(ask(key));
    // "5" was dropped for "6": the three oldest stay; asking "3" again adds nothing.
    EXPECT_EQ(store.waiting_keys(), (std::vector<std::string>{"2", "3", "4", "6"}));
    EXPECT_TRUE(store.worker_running());

    gate.let_go();
    ASSERT_TRUE(eventually([&] { return !store.worker_running(); }));
    EXPECT_EQ(gate.seen, (std::vector<std::string>{"file-1", "file-6", "file-4", "file-3", "file-2"}));
    EXPECT_EQ(repaints, 5);
    std::optional<PrivateInfoOutcome> found = ask("6");
    ASSERT_TRUE(found);
    EXPECT_EQ(private_info_category_text(*found, PrivacyCategory::location), "42.69770° N, 23.32190° E");
    EXPECT_FALSE(private_info_category_text(*found, PrivacyCategory::previews));
    // "5", dropped, is asked for again when shown again: a new worker starts for it.
    EXPECT_FALSE(ask("5"));
    ASSERT_TRUE(eventually([&] { return store.result_count() == 6; }));
  }
}

TEST(PrivateInfoStore, AFailedCheckIsKeptAndNotRepeated) {
  GatedCheck gate;
  gate.let_go();
  PrivateInfoStore store(gate.check());
  EXPECT_FALSE(store.look_up("k", "bad", {}));
  ASSERT_TRUE(eventually([&] { return store.result_count() == 1 && !store.worker_running(); }));
  for (int frame = 0; frame < 3; ++frame) {
    std::optional<PrivateInfoOutcome> shown = store.look_up("k", "bad", {});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->error, "This file can’t be read.");
  }
  EXPECT_EQ(gate.started, 1);

  // Forgetting the path (a file put back from the trash) has it looked at again; a path
  // that only begins the same is kept.
  EXPECT_FALSE(store.look_up("/p/a|1|2", "bad", {}));
  ASSERT_TRUE(eventually([&] { return store.result_count() == 2 && !store.worker_running(); }));
  EXPECT_FALSE(store.look_up("/p/a|b|1|2", "bad", {}));
  ASSERT_TRUE(eventually([&] { return store.result_count() == 3 && !store.worker_running(); }));
  store.forget({"/p/a"});
  EXPECT_EQ(store.result_count(), 2u);
  EXPECT_TRUE(store.look_up("/p/a|b|1|2", "bad", {}));
  EXPECT_FALSE(store.look_up("/p/a|1|2", "bad", {}));
}

TEST(PrivateInfoStore, ResultsAreEmptiedPastTheirLimit) {
  PrivateInfoStore store([](const std::string&) { return PrivateInfoOutcome{}; });
  for (std::size_t i = 0; i <= PrivateInfoStore::results_limit; ++i) {
    std::string key = std::to_string(i);
    ASSERT_TRUE(eventually([&] { return store.look_up(key, key, {}).has_value(); })) << i;
  }
  EXPECT_EQ(store.result_count(), PrivateInfoStore::results_limit + 1);
  ASSERT_TRUE(eventually([&] { return store.look_up("last", "last", {}).has_value(); }));
  EXPECT_EQ(store.result_count(), 1u);
}

TEST(PrivateInfoStore, DroppingTheStoreWaitsForTheCheckUnderWay) {
  GatedCheck gate;
  auto store = std::make_unique<PrivateInfoStore>(gate.check());
  store->look_up("1", "one", {});
  ASSERT_TRUE(eventually([&] { return gate.started == 1; }));
  store->look_up("2", "two", {});
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.let_go();
  });
  store.reset();  // "two" is dropped; "one" finishes first
  release.join();
  EXPECT_EQ(gate.seen, std::vector<std::string>{"one"});
}

TEST(PrivacyCategories, LabelsAndTexts) {
  std::vector<std::string_view> labels;
  for (PrivacyCategory c : privacy_categories) labels.push_back(privacy_category_label(c));
  EXPECT_EQ(labels, (std::vector<std::string_view>{"Location", "Serial numbers", "Names", "Dates and times",
                                                   "Camera and software", "Embedded previews", "Everything else"}));
  PrivateInfoOutcome outcome{{{PrivacyCategory::camera, "camera"},
                              {PrivacyCategory::camera, "lens"},
                              {PrivacyCategory::camera, "camera"},
                              {PrivacyCategory::previews, "thumbnail"},
                              {PrivacyCategory::names, "owner"}},
                             std::nullopt};
  EXPECT_EQ(private_info_category_text(outcome, PrivacyCategory::camera), "camera, lens");
  EXPECT_EQ(private_info_category_text(outcome, PrivacyCategory::previews), "Embedded preview");
  EXPECT_EQ(private_info_category_text(outcome, PrivacyCategory::names), "owner");
  EXPECT_FALSE(private_info_category_text(outcome, PrivacyCategory::serials));
}

}  // namespace
}  // namespace fotarium::app::privacy
