// The sound devices: the default microphone and the default output, opened in the one
// format the program exchanges with them, 48 kHz stereo 32-bit float (interleaved left,
// right, full scale ±1). The system's sound server converts to the device's own format.
//
// A stream belongs to the thread that opened it. Opening tells apart a machine with no
// such device, a device that could not be used, and (for capture) a device that would
// not start, because the user reads a different sentence for each.
//
// Built on SDL2's audio in queue mode: the program pushes and pulls whole runs of frames
// and asks how many are still queued, which is how the recording and playing threads
// work. SDL_AUDIODRIVER chooses the driver as usual ("dummy" and "disk" need no device).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>

#include "platform/failure_code.h"

namespace fotarium::platform::audio {

inline constexpr std::uint32_t kSampleRate = 48000;
inline constexpr std::uint32_t kChannels = 2;
// The buffer every stream is set up with: 200 ms.
inline constexpr std::uint32_t kBufferFrames = kSampleRate / 5;

enum class DeviceFailureKind {
  no_device,    // the machine has no such device
  not_usable,   // the sound system or the device could not be opened
  not_started,  // the device opened but would not start
};

struct DeviceFailure {
  DeviceFailureKind kind = DeviceFailureKind::not_usable;
  FailureCode code = kLibraryFailureCode;
};

// One run of captured frames. `data` is null when the device gave no samples for it;
// `silent` says the device marked the run as silence. Either way the run lasts `frames`.
struct CapturePacket {
  const float* data = nullptr;
  std::uint32_t frames = 0;
  bool silent = false;
};

// A started capture stream on the default microphone.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  // The next captured run, 0 frames when none is waiting. The run stays valid until
  // release_packet or the next call.
  virtual std::expected<CapturePacket, FailureCode> next_packet() = 0;
  virtual void release_packet(std::uint32_t frames) = 0;
  // Stops capturing; failures are of no interest to anyone.
  virtual void stop() = 0;
};

// An open output stream on the default output; it plays once started.
class RenderStream {
 public:
  virtual ~RenderStream() = default;
  // The most frames the stream holds.
  virtual std::uint32_t buffer_frames() const = 0;
  // Frames handed over and not yet played.
  virtual std::expected<std::uint32_t, FailureCode> queued_frames() = 0;
  // Queues `frames` frames (frames × 2 floats).
  virtual std::expected<void, FailureCode> write(std::span<const float> samples, std::uint32_t frames) = 0;
  virtual std::expected<void, FailureCode> start() = 0;
  virtual void stop() = 0;
};

// Opens and starts the default microphone.
std::expected<std::unique_ptr<CaptureStream>, DeviceFailure> open_capture_stream();

// Opens the default output, not yet started.
std::expected<std::unique_ptr<RenderStream>, DeviceFailure> open_render_stream();

// Where the sound threads get their streams: the system's devices, or a stand-in.
struct SoundDevices {
  std::function<std::expected<std::unique_ptr<CaptureStream>, DeviceFailure>()> open_capture = open_capture_stream;
  std::function<std::expected<std::unique_ptr<RenderStream>, DeviceFailure>()> open_render = open_render_stream;
};

}  // namespace fotarium::platform::audio
