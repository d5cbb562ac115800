// The default microphone and output through SDL2's audio in queue mode (see
// sound_device.h).
#include "platform/audio/sound_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace fotarium::platform::audio {

namespace {

// A captured run is at most 10 ms, the pace at which the recording thread drains.
constexpr std::uint32_t kPacketFrames = kSampleRate / 100;
constexpr std::uint32_t kBytesPerFrame = kChannels * sizeof(float);

// SDL's audio subsystem is started and stopped by counting, and neither it nor opening a
// device may run on two threads at once.
std::mutex& sdl_audio_mutex() {
  static std::mutex mutex;
  return mutex;
}

// SDL keeps per-thread storage (its error text) and frees it by itself only on the threads
// it starts. The program's threads that open devices give theirs back when they end.
void release_sdl_thread_storage_at_exit() {
  struct Release {
    ~Release() { SDL_TLSCleanup(); }
  };
  thread_local Release release;
}

std::expected<SDL_AudioDeviceID, DeviceFailure> open_device(bool capture) {
  release_sdl_thread_storage_at_exit();
  std::lock_guard lock(sdl_audio_mutex());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return std::unexpected(DeviceFailure{DeviceFailureKind::not_usable, kLibraryFailureCode});
  }
  // A negative count means the driver can't list its devices; opening then decides.
  if (SDL_GetNumAudioDevices(capture ? 1 : 0) == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::unexpected(DeviceFailure{DeviceFailureKind::no_device, kLibraryFailureCode});
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kSampleRate);
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kChannels;
  wanted.samples = 1024;
  wanted.callback = nullptr;  // queue mode
  // No changes allowed: SDL converts between this format and the device's own.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::unexpected(DeviceFailure{DeviceFailureKind::not_usable, kLibraryFailureCode});
  }
  return device;
}

void close_device(SDL_AudioDeviceID device) {
  release_sdl_thread_storage_at_exit();
  std::lock_guard lock(sdl_audio_mutex());
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

class SdlCaptureStream final : public CaptureStream {
 public:
  explicit SdlCaptureStream(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlCaptureStream() override { close_device(device_); }
  SdlCaptureStream(const SdlCaptureStream&) = delete;
  SdlCaptureStream& operator=(const SdlCaptureStream&) = delete;

  bool start() {
    SDL_PauseAudioDevice(device_, 0);
    return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
  }

  std::expected<CapturePacket, FailureCode> next_packet() override {
    std::uint32_t waiting = SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
    std::uint32_t frames = std::min(waiting, kPacketFrames);
    if (frames == 0) return CapturePacket{};
    packet_.resize(std::size_t{frames} * kChannels);
    std::uint32_t got = SDL_DequeueAudio(device_, packet_.data(), frames * kBytesPerFrame) / kBytesPerFrame;
    return CapturePacket{packet_.data(), got, false};
  }

  void release_packet(std::uint32_t) override {}

  void stop() override { SDL_PauseAudioDevice(device_, 1); }

 private:
  SDL_AudioDeviceID device_;
  std::vector<float> packet_;
};

class SdlRenderStream final : public RenderStream {
 public:
  explicit SdlRenderStream(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlRenderStream() override { close_device(device_); }
  SdlRenderStream(const SdlRenderStream&) = delete;
  SdlRenderStream& operator=(const SdlRenderStream&) = delete;

  std::uint32_t buffer_frames() const override { return kBufferFrames; }

  std::expected<std::uint32_t, FailureCode> queued_frames() override {
    return SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
  }

  std::expected<void, FailureCode> write(std::span<const float> samples, std::uint32_t frames) override {
    std::size_t count = std::min<std::size_t>(samples.size(), std::size_t{frames} * kChannels);
    if (SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(count * sizeof(float))) != 0) {
      return std::unexpected(kLibraryFailureCode);
    }
    return {};
  }

  std::expected<void, FailureCode> start() override {
    SDL_PauseAudioDevice(device_, 0);
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return std::unexpected(kLibraryFailureCode);
    return {};
  }

  void stop() override { SDL_PauseAudioDevice(device_, 1); }

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

std::expected<std::unique_ptr<CaptureStream>, DeviceFailure> open_capture_stream() {
  auto device = open_device(true);
  if (!device) return std::unexpected(device.error());
  auto stream = std::make_unique<SdlCaptureStream>(*device);
  if (!stream->start()) return std::unexpected(DeviceFailure{DeviceFailureKind::not_started, kLibraryFailureCode});
  return stream;
}

std::expected<std::unique_ptr<RenderStream>, DeviceFailure> open_render_stream() {
  auto device = open_device(false);
  if (!device) return std::unexpected(device.error());
  return std::make_unique<SdlRenderStream>(*device);
}

}  // namespace fotarium::platform::audio
