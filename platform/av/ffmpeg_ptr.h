// Owning pointers to FFmpeg's structures, each freed with FFmpeg's own function. FFmpeg's
// headers stay out of here, so only the files that use the structures include them.
#pragma once

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace fotarium::platform::av {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const;
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

struct FrameFree {
  void operator()(AVFrame* frame) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
  void operator()(AVPacket* packet) const;
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

}  // namespace fotarium::platform::av
