// The recording and playing threads (see sound_devices.h).
#include "media/sound_devices.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "media/media_errors.h"
#include "media/runtime.h"
#include "platform/named_thread.h"

namespace fotarium::media {

namespace {

constexpr const char* kSoundNotStarted = "Sound couldn’t be started.";

using platform::audio::CaptureStream;
using platform::audio::DeviceFailure;
using platform::audio::DeviceFailureKind;
using platform::audio::RenderStream;
using platform::audio::SoundDevices;
using namespace std::chrono_literals;

constexpr auto kStartWait = 5s;
constexpr auto kCapturePoll = 10ms;
constexpr auto kOutputPoll = 5ms;

// The one-shot report of a sound thread's start. The owner waits for it a bounded time;
// once it stops waiting, the report can't be delivered and the thread is told so, so
// that it closes the device instead of keeping it open with nobody to stop it.
class StartReport {
 public:
  // False when nobody waits any more.
  bool succeeded() { return deliver(std::string()); }
  void failed(std::string text) { deliver(std::move(text)); }
  // The thread ends; a report it never sent reads as "no answer".
  void thread_ended() {
    std::lock_guard lock(mutex_);
    thread_gone_ = true;
    changed_.notify_all();
  }

  // The report: empty text for success, a failure text, or nothing when the thread
  // didn't answer in time or ended without answering.
  std::optional<std::string> wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kStartWait, [&] { return report_.has_value() || thread_gone_; });
    if (!report_) abandoned_ = true;
    return report_;
  }

 private:
  bool deliver(std::string text) {
    std::lock_guard lock(mutex_);
    if (abandoned_) return false;
    report_ = std::move(text);
    changed_.notify_all();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> report_;
  bool thread_gone_ = false;
  bool abandoned_ = false;
};

std::string capture_failure_text(const DeviceFailure& failure) {
  switch (failure.kind) {
    case DeviceFailureKind::no_device:
      return "This PC has no microphone.";
    case DeviceFailureKind::not_started:
      return "The microphone couldn’t be started.";
    case DeviceFailureKind::not_usable:
      break;
  }
  return "The microphone couldn’t be used (" + hresult_text(failure.code) +
         "). The desktop’s privacy settings may keep apps from it.";
}

std::string output_failure_text(const DeviceFailure& failure) {
  if (failure.kind == DeviceFailureKind::no_device) return "This PC has no sound output.";
  return "Sound couldn’t be played (" + hresult_text(failure.code) + ").";
}

void sound_capture_thread(std::shared_ptr<StartReport> report, std::shared_ptr<std::atomic<bool>> stop,
                          CaptureCallback on_packet, SoundDevices devices) {
  auto guard = media_runtime_start();
  auto opened = devices.open_capture();
  if (!opened) {
    report->failed(capture_failure_text(opened.error()));
    report->thread_ended();
    return;
  }
  std::unique_ptr<CaptureStream> stream = std::move(*opened);
  bool owned = report->succeeded();
  report->thread_ended();
  std::vector<float> packet_buffer;
  while (owned && !stop->load()) {
    for (;;) {
      auto packet = stream->next_packet();
      if (!packet || packet->frames == 0) break;
      std::size_t count = std::size_t{packet->frames} * platform::audio::kChannels;
      if (packet->data == nullptr || packet->silent) {
        packet_buffer.assign(count, 0.0f);
      } else {
        packet_buffer.assign(packet->data, packet->data + count);
      }
      stream->release_packet(packet->frames);
      on_packet(std::span<const float>(packet_buffer));
    }
    std::this_thread::sleep_for(kCapturePoll);
  }
  stream->stop();
}

void sound_output_thread(std::shared_ptr<StartReport> report, std::shared_ptr<std::atomic<bool>> stop,
                         FillCallback fill, std::shared_ptr<std::atomic<std::uint64_t>> written,
                         SoundDevices devices) {
  auto guard = media_runtime_start();
  auto opened = devices.open_render();
  if (!opened) {
    report->failed(output_failure_text(opened.error()));
    report->thread_ended();
    return;
  }
  std::unique_ptr<RenderStream> stream = std::move(*opened);
  bool owned = report->succeeded();
  report->thread_ended();
  const std::uint32_t target = std::min(stream->buffer_frames(), kOutputTargetFrames);
  std::vector<float> samples;
  bool started = false;
  while (owned && !stop->load()) {
    auto queued = stream->queued_frames();
    if (queued && *queued < target) {
      std::uint32_t frames = target - *queued;
      samples.assign(std::size_t{frames} * platform::audio::kChannels, 0.0f);
      fill(std::span<float>(samples));
      if (stream->write(samples, frames)) written->fetch_add(frames);
      // The stream starts after the first write attempt, so that it starts with sound.
      if (!started) started = stream->start().has_value();
    }
    std::this_thread::sleep_for(kOutputPoll);
  }
  stream->stop();
}

template <typename Body>
std::optional<std::jthread> try_start_thread(std::string name, Body&& body) {
  try {
    return platform::start_named_thread(std::move(name), std::forward<Body>(body));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

void RecordingHandle::end() {
  if (stop_) stop_->store(true);
  if (thread_.joinable()) thread_.join();
}

RecordingHandle& RecordingHandle::operator=(RecordingHandle&& other) noexcept {
  if (this != &other) {
    end();
    stop_ = std::move(other.stop_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void SoundOutputHandle::end() {
  if (stop_) stop_->store(true);
  if (thread_.joinable()) thread_.join();
}

SoundOutputHandle& SoundOutputHandle::operator=(SoundOutputHandle&& other) noexcept {
  if (this != &other) {
    end();
    stop_ = std::move(other.stop_);
    written_frames_ = std::move(other.written_frames_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

std::expected<RecordingHandle, std::string> start_recording(CaptureCallback on_packet,
                                                            const SoundDevices& devices) {
  auto report = std::make_shared<StartReport>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto thread = try_start_thread(
      "audio-in", [report, stop, on_packet = std::move(on_packet), devices]() mutable {
        sound_capture_thread(report, stop, std::move(on_packet), std::move(devices));
      });
  if (!thread) return std::unexpected("Recording couldn’t be started.");
  std::optional<std::string> answer = report->wait();
  if (!answer) {
    // The thread is left to end on its own: it sees that nobody waits for it any more.
    thread->detach();
    return std::unexpected("The microphone didn’t answer.");
  }
  if (!answer->empty()) {
    thread->join();  // it ends right after a failed start
    return std::unexpected(*answer);
  }
  return RecordingHandle(std::move(stop), std::move(*thread));
}

std::expected<SoundOutputHandle, std::string> start_sound_output(FillCallback fill, const SoundDevices& devices) {
  auto report = std::make_shared<StartReport>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto written = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto thread = try_start_thread(
      "audio-out", [report, stop, fill = std::move(fill), written, devices]() mutable {
        sound_output_thread(report, stop, std::move(fill), written, std::move(devices));
      });
  if (!thread) return std::unexpected(kSoundNotStarted);
  std::optional<std::string> answer = report->wait();
  if (!answer) {
    thread->detach();
    return std::unexpected(kSoundNotStarted);
  }
  if (!answer->empty()) {
    thread->join();
    return std::unexpected(*answer);
  }
  return SoundOutputHandle(std::move(stop), std::move(written), std::move(*thread));
}

}  // namespace fotarium::media
