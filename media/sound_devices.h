// Recording from the default microphone and playing on the default output, each on a
// thread of its own ("audio-in", "audio-out"), in one format: 48 kHz stereo 32-bit float,
// interleaved left, right. The owner exchanges samples through a callback that runs only
// on the sound thread; dropping the handle stops the thread and waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/audio/sound_device.h"

namespace fotarium::media {

// Receives each captured packet: frames × 2 floats.
using CaptureCallback = std::function<void(std::span<const float>)>;
// Writes the next samples into a run of frames × 2 zeroed floats (at most 2,880 frames).
using FillCallback = std::function<void(std::span<float>)>;

// The frames the output keeps queued at most: 60 ms.
inline constexpr std::uint32_t kOutputTargetFrames = 2880;

class RecordingHandle {
 public:
  RecordingHandle(std::shared_ptr<std::atomic<bool>> stop, std::jthread thread)
      : stop_(std::move(stop)), thread_(std::move(thread)) {}
  RecordingHandle(RecordingHandle&&) noexcept = default;
  RecordingHandle& operator=(RecordingHandle&& other) noexcept;
  RecordingHandle(const RecordingHandle&) = delete;
  RecordingHandle& operator=(const RecordingHandle&) = delete;
  // Stops the capture thread and waits for it: no callback runs after this returns.
  ~RecordingHandle() { end(); }

 private:
  void end();
  std::shared_ptr<std::atomic<bool>> stop_;
  std::jthread thread_;
};

class SoundOutputHandle {
 public:
  SoundOutputHandle(std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<std::atomic<std::uint64_t>> written,
                    std::jthread thread)
      : stop_(std::move(stop)), written_frames_(std::move(written)), thread_(std::move(thread)) {}
  SoundOutputHandle(SoundOutputHandle&&) noexcept = default;
  SoundOutputHandle& operator=(SoundOutputHandle&& other) noexcept;
  SoundOutputHandle(const SoundOutputHandle&) = delete;
  SoundOutputHandle& operator=(const SoundOutputHandle&) = delete;
  ~SoundOutputHandle() { end(); }

  // The output position in frames at 48 kHz: frames handed to the device so far, up to
  // 2,880 ahead of what is heard.
  std::uint64_t written_frames() const { return written_frames_->load(); }

 private:
  void end();
  std::shared_ptr<std::atomic<bool>> stop_;
  std::shared_ptr<std::atomic<std::uint64_t>> written_frames_;
  std::jthread thread_;
};

// Starts recording and waits up to 5 seconds for the microphone to open.
// Errors: "This PC has no microphone.", "The microphone couldn’t be used ({code}). The
// desktop’s privacy settings may keep apps from it.", "The microphone couldn’t be
// started.", "Recording couldn’t be started.", "The microphone didn’t answer.". A thread
// that answers after the wait has ended closes the microphone and ends.
std::expected<RecordingHandle, std::string> start_recording(
    CaptureCallback on_packet, const platform::audio::SoundDevices& devices = {});

// Starts playing and waits (up to 5 seconds, like recording) for the output to open, so
// that a machine without one hears about it.
// Errors: "This PC has no sound output.", "Sound couldn’t be played ({code}).", "Sound
// couldn’t be started." (the thread can't be made, or the output didn't answer).
std::expected<SoundOutputHandle, std::string> start_sound_output(
    FillCallback fill, const platform::audio::SoundDevices& devices = {});

}  // namespace fotarium::media
