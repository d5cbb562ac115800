// Codec ids and subtypes (see codec_ids.h).
#include "platform/av/codec_ids.h"

#include <array>
#include <utility>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace fotarium::platform::av {

namespace {

constexpr std::array<std::pair<AVCodecID, Guid>, 13> kVideo = {{
    {AV_CODEC_ID_H264, kVideoH264},
    {AV_CODEC_ID_HEVC, kVideoHevc},
    {AV_CODEC_ID_AV1, kVideoAv1},
    {AV_CODEC_ID_VP9, kVideoVp9},
    {AV_CODEC_ID_VP8, kVideoVp8},
    {AV_CODEC_ID_MPEG4, kVideoMp4v},
    {AV_CODEC_ID_MPEG2VIDEO, kVideoMpeg2},
    {AV_CODEC_ID_MPEG1VIDEO, kVideoMpg1},
    {AV_CODEC_ID_WMV3, kVideoWmv3},
    {AV_CODEC_ID_VC1, kVideoWvc1},
    {AV_CODEC_ID_MJPEG, kVideoMjpg},
    {AV_CODEC_ID_H263, kVideoH263},
    {AV_CODEC_ID_RAWVIDEO, kVideoRgb32},
}};

constexpr std::array<std::pair<AVCodecID, Guid>, 20> kAudio = {{
    {AV_CODEC_ID_AAC, kAudioAac},
    {AV_CODEC_ID_MP3, kAudioMp3},
    {AV_CODEC_ID_MP2, kAudioMpeg},
    {AV_CODEC_ID_MP1, kAudioMpeg},
    {AV_CODEC_ID_PCM_S16LE, kAudioPcm},
    {AV_CODEC_ID_PCM_S16BE, kAudioPcm},
    {AV_CODEC_ID_PCM_S24LE, kAudioPcm},
    {AV_CODEC_ID_PCM_S24BE, kAudioPcm},
    {AV_CODEC_ID_PCM_S32LE, kAudioPcm},
    {AV_CODEC_ID_PCM_U8, kAudioPcm},
    {AV_CODEC_ID_PCM_F32LE, kAudioFloat},
    {AV_CODEC_ID_PCM_F64LE, kAudioFloat},
    {AV_CODEC_ID_ALAC, kAudioAlac},
    {AV_CODEC_ID_FLAC, kAudioFlac},
    {AV_CODEC_ID_OPUS, kAudioOpus},
    {AV_CODEC_ID_AC3, kAudioDolbyAc3},
    {AV_CODEC_ID_EAC3, kAudioDolbyDdPlus},
    {AV_CODEC_ID_WMAV2, kAudioWmaV8},
    {AV_CODEC_ID_WMAPRO, kAudioWmaPro},
    {AV_CODEC_ID_WMALOSSLESS, kAudioWmaLossless},
}};

}  // namespace

Guid video_subtype_of(int codec_id, std::uint32_t codec_tag) {
  for (const auto& [id, subtype] : kVideo) {
    if (id == codec_id && id != AV_CODEC_ID_RAWVIDEO) return subtype;
  }
  return codec_tag != 0 ? fourcc_subtype(codec_tag) : Guid{};
}

Guid audio_subtype_of(int codec_id, std::uint32_t codec_tag) {
  for (const auto& [id, subtype] : kAudio) {
    if (id == codec_id) return subtype;
  }
  if (codec_id == AV_CODEC_ID_WMAV1) return fourcc_subtype(0x0160);
  return codec_tag != 0 ? fourcc_subtype(codec_tag) : Guid{};
}

int codec_id_of_subtype(const Guid& subtype) {
  for (const auto& [id, known] : kVideo) {
    if (known == subtype) return id;
  }
  for (const auto& [id, known] : kAudio) {
    if (known == subtype) return id;
  }
  if (subtype == kVideoH264Es) return AV_CODEC_ID_H264;
  if (subtype == kVideoHevcEs) return AV_CODEC_ID_HEVC;
  if (subtype == kVideoMp4s || subtype == kVideoM4s2) return AV_CODEC_ID_MPEG4;
  if (subtype == kAudioAdts) return AV_CODEC_ID_AAC;
  return AV_CODEC_ID_NONE;
}

}  // namespace fotarium::platform::av
