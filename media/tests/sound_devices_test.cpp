#include "media/sound_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using platform::FailureCode;
using platform::audio::CapturePacket;
using platform::audio::CaptureStream;
using platform::audio::DeviceFailure;
using platform::audio::DeviceFailureKind;
using platform::audio::RenderStream;
using platform::audio::SoundDevices;
using namespace std::chrono_literals;

// What a stand-in stream saw, shared with the test after the stream is gone.
struct Journal {
  std::mutex mutex;
  std::vector<std::uint32_t> fill_sizes;
  std::uint64_t accepted_frames = 0;
  int writes = 0;
  bool stopped = false;
  bool started = false;
};

// A microphone that delivers a fixed list of packets, then nothing.
class ListedCapture final : public CaptureStream {
 public:
  ListedCapture(std::vector<CapturePacket> packets, std::shared_ptr<Journal> journal)
      : packets_(std::move(packets)), journal_(std::move(journal)) {}
  std::expected<CapturePacket, FailureCode> next_packet() override {
    if (next_ >= packets_.size()) return CapturePacket{};
    return packets_[next_++];
  }
  void release_packet(std::uint32_t) override {}
  void stop() override {
    std::lock_guard lock(journal_->mutex);
    journal_->stopped = true;
  }

 private:
  std::vector<CapturePacket> packets_;
  std::size_t next_ = 0;
  std::shared_ptr<Journal> journal_;
};

// An output with a large buffer that plays 480 frames per pass and can refuse writes.
class CountingRender final : public RenderStream {
 public:
  CountingRender(std::shared_ptr<Journal> journal, int refuse_every, int accept_at_most)
      : journal_(journal), refuse_every_(refuse_every), accept_at_most_(accept_at_most) {}
  std::uint32_t buffer_frames() const override { return 9600; }
  std::expected<std::uint32_t, FailureCode> queued_frames() override {
    std::lock_guard lock(journal_->mutex);
    queued_ = queued_ > 480 ? queued_ - 480 : 0;
    return queued_;
  }
  std::expected<void, FailureCode> write(std::span<const float> samples, std::uint32_t frames) override {
    std::lock_guard lock(journal_->mutex);
    journal_->fill_sizes.push_back(frames);
    EXPECT_EQ(samples.size(), std::size_t{frames} * 2);
    ++journal_->writes;
    bool refused = (refuse_every_ > 0 && journal_->writes % refuse_every_ == 0) || journal_->writes > accept_at_most_;
    if (refused) return std::unexpected(0x80004005u);
    queued_ += frames;
    journal_->accepted_frames += frames;
    return {};
  }
  std::expected<void, FailureCode> start() override {
    std::lock_guard lock(journal_->mutex);
    journal_->started = true;
    return {};
  }
  void stop() override {
    std::lock_guard lock(journal_->mutex);
    journal_->stopped = true;
  }

 private:
  std::shared_ptr<Journal> journal_;
  int refuse_every_;
  int accept_at_most_;
  std::uint32_t queued_ = 0;
};

SoundDevices failing_devices(DeviceFailure failure) {
  SoundDevices devices;
  devices.open_capture = [failure]() -> std::expected<std::unique_ptr<CaptureStream>, DeviceFailure> {
    return std::unexpected(failure);
  };
  devices.open_render = [failure]() -> std::expected<std::unique_ptr<RenderStream>, DeviceFailure> {
    return std::unexpected(failure);
  };
  return devices;
}

TEST(SoundDevices, OpeningFailuresReachTheCallerAtOnceWithTheirSentences) {
  struct Case {
    DeviceFailure failure;
    const char* recording;
    const char* output;
  };
  const Case cases[] = {
      {{DeviceFailureKind::no_device, 0x80004005u}, "This PC has no microphone.", "This PC has no sound output."},
      {{DeviceFailureKind::not_usable, 0x80070002u},
       "The microphone couldn’t be used (0x80070002). The desktop’s privacy settings may keep apps from it.",
       "Sound couldn’t be played (0x80070002)."},
      {{DeviceFailureKind::not_started, 0x80004005u}, "The microphone couldn’t be started.",
       "Sound couldn’t be played (0x80004005)."},
  };
  for (const Case& c : cases) {
    auto began = std::chrono::steady_clock::now();
    auto recording = start_recording([](std::span<const float>) {}, failing_devices(c.failure));
    ASSERT_FALSE(recording.has_value());
    EXPECT_EQ(recording.error(), c.recording);
    auto output = start_sound_output([](std::span<float>) {}, failing_devices(c.failure));
    ASSERT_FALSE(output.has_value());
    EXPECT_EQ(output.error(), c.output);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s) << "the thread's report, not the 5 s wait";
  }
}

TEST(SoundDevices, CapturedPacketsReachTheCallbackAndSilentOnesAsZeros) {
  auto journal = std::make_shared<Journal>();
  static const float loud[] = {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f};
  SoundDevices devices;
  devices.open_capture = [journal]() -> std::expected<std::unique_ptr<CaptureStream>, DeviceFailure> {
    std::vector<CapturePacket> packets = {{loud, 3, false}, {loud, 2, true}, {nullptr, 4, false}};
    return std::make_unique<ListedCapture>(std::move(packets), journal);
  };
  std::mutex mutex;
  std::vector<std::vector<float>> seen;
  {
    auto recording = start_recording(
        [&](std::span<const float> samples) {
          std::lock_guard lock(mutex);
          seen.emplace_back(samples.begin(), samples.end());
        },
        devices);
    ASSERT_TRUE(recording.has_value()) << recording.error();
    auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (seen.size() >= 3 || std::chrono::steady_clock::now() > deadline) break;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  // Dropping the handle has stopped the stream and the thread.
  EXPECT_TRUE(journal->stopped);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::vector<float>(loud, loud + 6));
  EXPECT_EQ(seen[1], std::vector<float>(4, 0.0f));
  EXPECT_EQ(seen[2], std::vector<float>(8, 0.0f));
}

TEST(SoundDevices, NoCallbackRunsAfterTheRecordingHandleIsDropped) {
  auto journal = std::make_shared<Journal>();
  static const float packet[960] = {};
  SoundDevices devices;
  devices.open_capture = [journal]() -> std::expected<std::unique_ptr<CaptureStream>, DeviceFailure> {
    return std::make_unique<ListedCapture>(std::vector<CapturePacket>(100000, CapturePacket{packet, 480, false}),
                                           journal);
  };
  std::atomic<int> calls = 0;
  {
    auto recording = start_recording([&](std::span<const float>) { ++calls; }, devices);
    ASSERT_TRUE(recording.has_value());
    while (calls.load() == 0) std::this_thread::sleep_for(1ms);
  }
  int at_drop = calls.load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(calls.load(), at_drop);
  EXPECT_TRUE(journal->stopped);
}

TEST(SoundDevices, OutputKeepsAtMostTheTargetQueuedAndStartsAfterItsFirstWrite) {
  auto journal = std::make_shared<Journal>();
  SoundDevices devices;
  devices.open_render = [journal]() -> std::expected<std::unique_ptr<RenderStream>, DeviceFailure> {
    return std::make_unique<CountingRender>(journal, 0, 1000);
  };
  std::atomic<std::uint32_t> largest_fill = 0;
  {
    auto output = start_sound_output(
        [&](std::span<float> samples) {
          EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0.0f; }));
          largest_fill = std::max<std::uint32_t>(largest_fill, static_cast<std::uint32_t>(samples.size() / 2));
          std::fill(samples.begin(), samples.end(), 0.5f);
        },
        devices);
    ASSERT_TRUE(output.has_value()) << output.error();
    auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      {
        std::lock_guard lock(journal->mutex);
        if (journal->fill_sizes.size() >= 3 || std::chrono::steady_clock::now() > deadline) break;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  std::lock_guard lock(journal->mutex);
  ASSERT_GE(journal->fill_sizes.size(), 3u);
  EXPECT_EQ(journal->fill_sizes.front(), kOutputTargetFrames) << "nothing is queued at the start";
  EXPECT_LT(journal->fill_sizes[1], kOutputTargetFrames) << "only what was played is topped up";
  EXPECT_LE(largest_fill.load(), kOutputTargetFrames);
  EXPECT_TRUE(journal->started);
  EXPECT_TRUE(journal->stopped);
}

TEST(SoundDevices, TheWrittenFramesCounterCountsOnlyWhatTheDeviceAccepted) {
  auto journal = std::make_shared<Journal>();
  SoundDevices devices;
  // Every second write is refused, and after six writes all of them are.
  devices.open_render = [journal]() -> std::expected<std::unique_ptr<RenderStream>, DeviceFailure> {
    return std::make_unique<CountingRender>(journal, 2, 6);
  };
  auto output = start_sound_output([](std::span<float>) {}, devices);
  ASSERT_TRUE(output.has_value());
  auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    {
      std::lock_guard lock(journal->mutex);
      if (journal->writes >= 10 || std::chrono::steady_clock::now() > deadline) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  std::lock_guard lock(journal->mutex);
  EXPECT_GE(journal->writes, 10);
  EXPECT_EQ(output->written_frames(), journal->accepted_frames);
  EXPECT_GT(journal->accepted_frames, 0u);
}

TEST(SoundDevices, AMicrophoneThatAnswersTooLateIsClosedByItsThread) {
  auto journal = std::make_shared<Journal>();
  SoundDevices devices;
  devices.open_capture = [journal]() -> std::expected<std::unique_ptr<CaptureStream>, DeviceFailure> {
    std::this_thread::sleep_for(5500ms);
    return std::make_unique<ListedCapture>(std::vector<CapturePacket>{}, journal);
  };
  auto recording = start_recording([](std::span<const float>) {}, devices);
  ASSERT_FALSE(recording.has_value());
  EXPECT_EQ(recording.error(), "The microphone didn’t answer.");
  std::this_thread::sleep_for(1500ms);
  std::lock_guard lock(journal->mutex);
  EXPECT_TRUE(journal->stopped);
}

TEST(SoundDevices, AMachineWithoutSoundDevicesGetsTheSentencesAtOnce) {
  core::TempFolder folder;
  std::ofstream(folder / "empty.conf") << "\n";
  // ALSA with an empty configuration knows no card: as on a machine without sound.
  core::ScopedEnv env("SDL_AUDIODRIVER", "alsa");
  env.set("ALSA_CONFIG_PATH", (folder / "empty.conf").string());
  auto began = std::chrono::steady_clock::now();
  auto recording = start_recording([](std::span<const float>) {});
  ASSERT_FALSE(recording.has_value());
  EXPECT_EQ(recording.error(), "This PC has no microphone.");
  auto output = start_sound_output([](std::span<float>) {});
  ASSERT_FALSE(output.has_value());
  EXPECT_EQ(output.error(), "This PC has no sound output.");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  core::ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
  auto unusable = start_recording([](std::span<const float>) {});
  ASSERT_FALSE(unusable.has_value());
  EXPECT_EQ(unusable.error(),
            "The microphone couldn’t be used (0x80004005). The desktop’s privacy settings may keep apps from it.");
  auto unplayable = start_sound_output([](std::span<float>) {});
  ASSERT_FALSE(unplayable.has_value());
  EXPECT_EQ(unplayable.error(), "Sound couldn’t be played (0x80004005).");
}

TEST(SoundDevices, ThreadsRunOnTheDummyDriver) {
  core::ScopedEnv env("SDL_AUDIODRIVER", "dummy");
  std::atomic<int> packets = 0;
  auto output = start_sound_output([](std::span<float> samples) { std::fill(samples.begin(), samples.end(), 0.1f); });
  ASSERT_TRUE(output.has_value()) << output.error();
  auto recording = start_recording([&](std::span<const float>) { ++packets; });
  ASSERT_TRUE(recording.has_value()) << recording.error();
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while ((output->written_frames() <= kOutputTargetFrames || packets.load() == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GT(output->written_frames(), std::uint64_t{kOutputTargetFrames}) << "the dummy output plays";
  EXPECT_GT(packets.load(), 0) << "the dummy microphone gives silence";
}

}  // namespace
}  // namespace fotarium::media
