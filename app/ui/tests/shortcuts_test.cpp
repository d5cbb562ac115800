#include "app/ui/shortcuts.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <fstream>

namespace fotarium::app::ui {
namespace {

kit::KeyEvent key(kit::Key k, bool ctrl, bool shift, bool alt, bool pressed = true, bool repeat = false) {
  kit::KeyEvent e;
  e.key = k;
  e.pressed = pressed;
  e.repeat = repeat;
  e.modifiers = {alt, ctrl, shift, ctrl};
  return e;
}

TEST(ConsumeShortcut, ModifierRulesOfThePatterns) {
  ModifierPattern ctrl_z{false, false, false, true};
  ModifierPattern ctrl_shift_z{false, false, true, true};
  ModifierPattern plain{};
  ModifierPattern ctrl_alt_shift{true, false, true, true};
  ModifierPattern ctrl_shift{false, false, true, true};
  struct Case {
    kit::KeyEvent event;
    ModifierPattern pattern;
    kit::Key key;
    bool fires;
  } cases[] = {
      {key(SDLK_z, true, true, false), ctrl_z, SDLK_z, true},
      {key(SDLK_z, true, true, false), ctrl_shift_z, SDLK_z, true},
      {key(SDLK_z, true, false, false), ctrl_shift_z, SDLK_z, false},
      {key(SDLK_DELETE, false, true, false), plain, SDLK_DELETE, true},
      {key(SDLK_DELETE, true, false, false), plain, SDLK_DELETE, false},
      {key(SDLK_w, true, true, true), ctrl_alt_shift, SDLK_w, true},
      {key(SDLK_w, true, true, false), ctrl_alt_shift, SDLK_w, false},
      {key(SDLK_w, true, true, true), ctrl_shift, SDLK_w, true},
      {key(SDLK_z, true, false, false, false), ctrl_z, SDLK_z, false},  // a release alone
      {key(SDLK_y, true, false, false), ctrl_z, SDLK_z, false},
  };
  for (const Case& c : cases) {
    kit::FrameInput input;
    input.events = {c.event};
    EXPECT_EQ(consume_shortcut(input, c.pattern, c.key), c.fires);
    EXPECT_EQ(input.events.empty(), c.fires);
  }
}

TEST(ConsumeShortcut, RepeatsCountOnceAndAreAllTakenOut) {
  kit::FrameInput input;
  input.events = {key(SDLK_a, true, false, false), key(SDLK_b, false, false, false),
                  key(SDLK_a, true, false, false, true, true)};
  ModifierPattern ctrl{false, false, false, true};
  EXPECT_TRUE(consume_shortcut(input, ctrl, SDLK_a));
  ASSERT_EQ(input.events.size(), 1u);
  EXPECT_EQ(input.events[0].key, SDLK_b);
  EXPECT_FALSE(consume_shortcut(input, ctrl, SDLK_a));
}

class FontFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("fotarium-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "system");
    std::filesystem::create_directories(root / "user");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void put(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(root / folder / name, std::ios::binary) << bytes;
  }
  std::filesystem::path root;
};

TEST_F(FontFolders, CandidateFoundInTheUserFolderBeforeTheNextCandidate) {
  put("user", "segoeui.ttf", "user-regular");
  put("system", "seguisb.ttf", "system-semibold");
  std::vector<std::string> candidates = {"segoeui.ttf", "seguisb.ttf"};
  auto found = find_font_file(root / "system", root / "user", candidates);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "segoeui.ttf");
  EXPECT_EQ(std::string(found->bytes.begin(), found->bytes.end()), "user-regular");
  put("system", "segoeui.ttf", "system-regular");
  EXPECT_EQ(find_font_file(root / "system", root / "user", candidates)->bytes.size(), 14u);
  // An empty user folder is not searched; both empty find nothing.
  EXPECT_FALSE(find_font_file("", "", candidates));
  std::vector<std::string> only_user = {"missing.ttf"};
  EXPECT_FALSE(find_font_file(root / "system", "", only_user));
}

struct OneFile : CurrentProjectFiles {
  core::MediaFile file;
  bool has_project = true;
  const core::MediaFile* current_project_file(std::string_view id) const override {
    return has_project && id == file.id ? &file : nullptr;
  }
};

TEST(CurrentFileCopy, CopiesTheRecordOrNone) {
  OneFile state;
  state.file.id = "f1";
  state.file.name = "IMG_1.JPG";
  auto copy = current_file_copy(state, "f1");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "IMG_1.JPG");
  EXPECT_FALSE(current_file_copy(state, "f2"));
  state.has_project = false;
  EXPECT_FALSE(current_file_copy(state, "f1"));
}

TEST(UpdateTimer, PastFirstCheckWakesAtOnceThenHourly) {
  using clock = std::chrono::steady_clock;
  std::vector<clock::duration> sleeps;
  int wakes = 0;
  auto start = clock::now();
  run_update_timer(start - std::chrono::seconds(5), [&] { ++wakes; }, [&](clock::time_point at) {
    sleeps.push_back(at - clock::now());
    return sleeps.size() < 3;
  });
  EXPECT_EQ(wakes, 3);  // at once, then after each of two hourly sleeps
  ASSERT_EQ(sleeps.size(), 3u);
  for (auto d : sleeps) EXPECT_NEAR(std::chrono::duration<double>(d).count(), 3600, 1);
}

TEST(UpdateTimer, FutureFirstCheckWaitsForIt) {
  using clock = std::chrono::steady_clock;
  auto first = clock::now() + std::chrono::minutes(10);
  std::vector<clock::time_point> targets;
  int wakes = 0;
  run_update_timer(first, [&] { ++wakes; }, [&](clock::time_point at) {
    targets.push_back(at);
    return targets.size() < 2;
  });
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], first);
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace fotarium::app::ui
