// FFmpeg's own messages (see ffmpeg_log.h).
#include "platform/av/ffmpeg_log.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace fotarium::platform::av {

void quiet_ffmpeg_log() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace fotarium::platform::av
