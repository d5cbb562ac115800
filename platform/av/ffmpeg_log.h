// FFmpeg's own messages. FFmpeg writes its complaints about damaged files, missing
// devices and refused settings to the process's error output; in this program every
// failure reaches its caller as a code instead, so they are kept quiet.
#pragma once

namespace fotarium::platform::av {

// Sets FFmpeg's log level to fatal messages only, once per process. Every entry point of
// this layer that calls into FFmpeg calls it first.
void quiet_ffmpeg_log();

}  // namespace fotarium::platform::av
