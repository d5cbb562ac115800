// What the tests of the application state share: a private data and cache folder, a
// texture maker that needs no window, pictures made by ImageMagick and tagged by
// exiftool, the process's thread count and one frame of the state's own work.
#pragma once

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <thread>

#include "app/state/app_state.h"
#include "app/state/poll.h"
#include "app/state/thumbnail_textures.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app::testing {

using core::TempFolder;

// Data and cache folders inside a temporary folder, for the test's lifetime.
class TempStorage {
 public:
  TempStorage() : env_(folder_ / "data", folder_ / "cache") {}
  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path data() const { return folder_ / "data"; }
  std::filesystem::path cache() const { return folder_ / "cache"; }
  std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }

 private:
  TempFolder folder_;
  core::StorageFolders env_;
};

class FakeTexture final : public Texture {
 public:
  explicit FakeTexture(std::uintptr_t id) : id_(id) {}
  std::uintptr_t id() const override { return id_; }

 private:
  std::uintptr_t id_;
};

// A catalogue record of a photo at `path`, as a scan would make it for those facts.
inline core::MediaFile image_record(const std::string& path, std::uint64_t size, double modified = 1.7e12) {
  core::MediaFile file;
  file.path = path;
  file.size = size;
  file.modified = modified;
  file.kind = core::MediaKind::Image;
  return file;
}

inline TextureUploader fake_uploader() {
  auto next = std::make_shared<std::uintptr_t>(0);
  return [next](const std::string&, const ColorImage&) { return std::make_shared<FakeTexture>(++*next); };
}

// A JPEG of the size made by ImageMagick, then tagged with exiftool's arguments if any.
inline void make_jpeg(const std::filesystem::path& path, int width, int height, const std::string& exiftool_args = {}) {
  std::filesystem::create_directories(path.parent_path());
  auto made = core::run_command("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " gradient:red-blue " + core::shell_quoted(path) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  if (!exiftool_args.empty()) {
    auto tagged = core::run_command("exiftool -q -overwrite_original " + exiftool_args + " " +
                                    core::shell_quoted(path) + " 2>&1");
    ASSERT_EQ(tagged.status, 0) << tagged.output;
  }
}

// Threads of this process now.
inline std::size_t thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// The names of this process's threads now.
inline std::multiset<std::string> thread_names() {
  std::multiset<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

inline StateStartOptions test_options(unsigned processors = 2) {
  StateStartOptions options;
  options.upload = fake_uploader();
  options.processors = processors;
  return options;
}

// One frame of the state's own work, as the frame logic and the UI pass run it.
inline void run_frame(AppState& state) {
  upload_thumbnails(state.thumbnails, state.repaint);
  poll_state(state);
  thumbnail_dispatch(state.thumbnails);
}

// Runs frames (10 ms apart) until `done` holds or `limit` passes; whether it held.
inline bool run_frames_until(AppState& state, const std::function<bool()>& done,
                             std::chrono::milliseconds limit = std::chrono::seconds(60),
                             const std::function<void()>& each_frame = {}) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (each_frame) each_frame();
    run_frame(state);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace fotarium::app::testing
