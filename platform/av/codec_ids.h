// Between FFmpeg's codec ids and the layer's subtypes. The ids are FFmpeg's AVCodecID
// values passed as int, so that this header needs none of FFmpeg's headers.
#pragma once

#include <cstdint>

#include "platform/av/attributes.h"

namespace fotarium::platform::av {

// The subtype of a video codec; codecs without one of ours are named by the stream's
// four-character tag (all zero when it has none).
Guid video_subtype_of(int codec_id, std::uint32_t codec_tag);
// The subtype of a sound codec; likewise, by the stream's format tag.
Guid audio_subtype_of(int codec_id, std::uint32_t codec_tag);
// FFmpeg's codec id for a subtype; 0 (AV_CODEC_ID_NONE) when there is none.
int codec_id_of_subtype(const Guid& subtype);

}  // namespace fotarium::platform::av
