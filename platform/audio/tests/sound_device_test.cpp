#include "platform/audio/sound_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::audio {
namespace {

using core::ScopedEnv;
using core::TempFolder;

// ALSA with an empty configuration knows no card at all: the machine has no device.
TEST(SoundDevice, WithoutAnyDeviceBothDirectionsSayThereIsNone) {
  TempFolder folder;
  std::ofstream(folder / "empty.conf") << "\n";
  ScopedEnv env("SDL_AUDIODRIVER", "alsa");
  env.set("ALSA_CONFIG_PATH", (folder / "empty.conf").string());
  auto capture = open_capture_stream();
  ASSERT_FALSE(capture.has_value());
  EXPECT_EQ(capture.error().kind, DeviceFailureKind::no_device);
  auto render = open_render_stream();
  ASSERT_FALSE(render.has_value());
  EXPECT_EQ(render.error().kind, DeviceFailureKind::no_device);
}

TEST(SoundDevice, ASoundSystemThatCannotStartOrADeviceThatCannotOpenIsNotUsable) {
  {
    ScopedEnv env("SDL_AUDIODRIVER", "no-such-driver");
    auto render = open_render_stream();
    ASSERT_FALSE(render.has_value());
    EXPECT_EQ(render.error().kind, DeviceFailureKind::not_usable);
    EXPECT_EQ(render.error().code, kLibraryFailureCode);
  }
  {
    // The disk driver records from a file; without that file the microphone can't open.
    TempFolder folder;
    ScopedEnv env("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILEIN", (folder / "missing.raw").string());
    auto capture = open_capture_stream();
    ASSERT_FALSE(capture.has_value());
    EXPECT_EQ(capture.error().kind, DeviceFailureKind::not_usable);
  }
}

TEST(SoundDevice, TheDummyOutputPlaysWhatIsQueued) {
  ScopedEnv env("SDL_AUDIODRIVER", "dummy");
  auto render = open_render_stream();
  ASSERT_TRUE(render.has_value());
  RenderStream& stream = **render;
  EXPECT_EQ(stream.buffer_frames(), 9600u);
  EXPECT_EQ(stream.queued_frames().value_or(99), 0u);
  std::vector<float> samples(2 * 2880, 0.25f);
  ASSERT_TRUE(stream.write(samples, 2880).has_value());
  EXPECT_EQ(stream.queued_frames().value_or(0), 2880u);
  ASSERT_TRUE(stream.start().has_value());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (stream.queued_frames().value_or(0) == 2880u && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LT(stream.queued_frames().value_or(2880), 2880u);
  stream.stop();
}

TEST(SoundDevice, TheDiskMicrophoneDeliversTheFilesSamplesInShortPackets) {
  TempFolder folder;
  std::vector<float> recorded(2 * 4800);
  for (std::size_t i = 0; i < recorded.size(); ++i) recorded[i] = static_cast<float>(i % 100) / 100.0f;
  {
    std::ofstream out(folder / "in.raw", std::ios::binary);
    out.write(reinterpret_cast<const char*>(recorded.data()), static_cast<std::streamsize>(recorded.size() * 4));
  }
  ScopedEnv env("SDL_AUDIODRIVER", "disk");
  env.set("SDL_DISKAUDIOFILEIN", (folder / "in.raw").string());
  env.set("SDL_DISKAUDIODELAY", "1");
  auto capture = open_capture_stream();
  ASSERT_TRUE(capture.has_value()) << "the disk driver should open its input file";
  std::vector<float> got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < recorded.size() && std::chrono::steady_clock::now() < deadline) {
    auto packet = (*capture)->next_packet();
    ASSERT_TRUE(packet.has_value());
    if (packet->frames == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    EXPECT_LE(packet->frames, 480u);
    ASSERT_NE(packet->data, nullptr);
    got.insert(got.end(), packet->data, packet->data + packet->frames * 2);
    (*capture)->release_packet(packet->frames);
  }
  (*capture)->stop();
  ASSERT_GE(got.size(), recorded.size());
  got.resize(recorded.size());
  EXPECT_EQ(got, recorded);
}

}  // namespace
}  // namespace fotarium::platform::audio
