// The MP4 sink writer on FFmpeg's libraries (see sink_writer.h).
#include "platform/av/sink_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/ffmpeg_log.h"
#include "platform/av/ffmpeg_ptr.h"

namespace fotarium::platform::av {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;

std::unexpected<FailureCode> failure(int averror) { return std::unexpected(failure_code_from_averror(averror)); }

AVColorPrimaries primaries_of(const MediaType& type) {
  return type.get_uint32(AttributeKey::video_primaries).value_or(0) == 2 ? AVCOL_PRI_BT709 : AVCOL_PRI_UNSPECIFIED;
}
AVColorTransferCharacteristic transfer_of(const MediaType& type) {
  return type.get_uint32(AttributeKey::transfer_function).value_or(0) == 5 ? AVCOL_TRC_BT709 : AVCOL_TRC_UNSPECIFIED;
}
AVColorSpace matrix_of(const MediaType& type) {
  switch (type.get_uint32(AttributeKey::yuv_matrix).value_or(0)) {
    case 1:
      return AVCOL_SPC_BT709;
    case 2:
      return AVCOL_SPC_BT470BG;
    default:
      return AVCOL_SPC_UNSPECIFIED;
  }
}
AVColorRange range_of(const MediaType& type) {
  switch (type.get_uint32(AttributeKey::video_nominal_range).value_or(0)) {
    case 1:
      return AVCOL_RANGE_JPEG;
    case 2:
      return AVCOL_RANGE_MPEG;
    default:
      return AVCOL_RANGE_UNSPECIFIED;
  }
}

// One stream of the file: what it holds, its encoder once the input is known, and (for
// sound) the PCM not yet made into an encoder frame.
struct Stream {
  bool video = false;
  MediaType output_type;
  AVStream* muxed = nullptr;
  CodecContextPtr encoder;
  const AVCodec* codec = nullptr;
  bool hardware = false;
  // Video.
  std::uint32_t width = 0, height = 0;
  std::uint32_t rate_numerator = 0, rate_denominator = 1;
  std::int64_t last_pts = INT64_MIN;
  // Sound.
  std::uint32_t sample_rate = 0, channels = 0;
  std::vector<std::int16_t> pending;
  std::optional<std::int64_t> next_pts;
};

class FfmpegSinkWriter final : public SinkWriter {
 public:
  FfmpegSinkWriter(AVFormatContext* format, bool hardware) : format_(format), hardware_(hardware) {}
  ~FfmpegSinkWriter() override {
    streams_.clear();
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
  FfmpegSinkWriter(const FfmpegSinkWriter&) = delete;
  FfmpegSinkWriter& operator=(const FfmpegSinkWriter&) = delete;

  std::expected<std::uint32_t, FailureCode> add_stream(const MediaType& output_type) override {
    if (writing_ || finished_) return std::unexpected(kInvalidRequest);
    Stream stream;
    stream.output_type = output_type;
    auto major = output_type.get_guid(AttributeKey::major_type);
    auto subtype = output_type.get_guid(AttributeKey::subtype);
    if (!major || !subtype) return std::unexpected(kInvalidMediaType);
    if (*major == kMajorTypeVideo && (*subtype == kVideoH264 || *subtype == kVideoHevc)) {
      auto size = output_type.get_ratio(AttributeKey::frame_size);
      auto rate = output_type.get_ratio(AttributeKey::frame_rate);
      if (!size || !rate || size->first == 0 || size->second == 0 || rate->first == 0 || rate->second == 0) {
        return std::unexpected(kInvalidMediaType);
      }
      stream.video = true;
      stream.width = size->first;
      stream.height = size->second;
      stream.rate_numerator = rate->first;
      stream.rate_denominator = rate->second;
    } else if (*major == kMajorTypeAudio && *subtype == kAudioAac) {
      auto rate = output_type.get_uint32(AttributeKey::audio_samples_per_second);
      auto channels = output_type.get_uint32(AttributeKey::audio_num_channels);
      if (!rate || !channels || *rate == 0 || *channels == 0 || *channels > 8) {
        return std::unexpected(kInvalidMediaType);
      }
      stream.sample_rate = *rate;
      stream.channels = *channels;
    } else {
      return std::unexpected(kInvalidMediaType);
    }
    streams_.push_back(std::move(stream));
    return static_cast<std::uint32_t>(streams_.size() - 1);
  }

  std::expected<void, FailureCode> set_input_media_type(std::uint32_t index, const MediaType& input_type,
                                                        const AttributeStore* parameters) override {
    if (index >= streams_.size()) return std::unexpected(kInvalidStreamNumber);
    if (writing_ || finished_) return std::unexpected(kInvalidRequest);
    Stream& stream = streams_[index];
    if (stream.encoder) return std::unexpected(kInvalidRequest);
    auto opened = stream.video ? open_video_encoder(stream, input_type, parameters)
                               : open_sound_encoder(stream, input_type);
    if (!opened) return opened;
    stream.muxed = avformat_new_stream(format_, nullptr);
    if (stream.muxed == nullptr) return std::unexpected(kOutOfMemory);
    int result = avcodec_parameters_from_context(stream.muxed->codecpar, stream.encoder.get());
    if (result < 0) return failure(result);
    stream.muxed->time_base = stream.encoder->time_base;
    if (stream.video) {
      stream.muxed->avg_frame_rate = stream.encoder->framerate;
      stream.muxed->r_frame_rate = stream.encoder->framerate;
    }
    return {};
  }

  std::expected<void, FailureCode> begin_writing() override {
    if (writing_ || finished_ || streams_.empty()) return std::unexpected(kInvalidRequest);
    for (const Stream& stream : streams_) {
      if (!stream.encoder) return std::unexpected(kInvalidMediaType);
    }
    int result = avformat_write_header(format_, nullptr);
    if (result < 0) return failure(result);
    writing_ = true;
    return {};
  }

  std::expected<void, FailureCode> write_sample(std::uint32_t index, const Sample& sample) override {
    if (index >= streams_.size()) return std::unexpected(kInvalidStreamNumber);
    if (!writing_ || finished_) return std::unexpected(kInvalidRequest);
    Stream& stream = streams_[index];
    auto buffer = sample.contiguous_buffer();
    if (!buffer) return std::unexpected(buffer.error());
    const std::uint8_t* bytes = (*buffer)->data();
    std::size_t length = (*buffer)->current_length();
    return stream.video ? write_picture(stream, sample.time, bytes, length)
                        : write_sound(stream, sample.time, bytes, length);
  }

  std::expected<void, FailureCode> finalize() override {
    if (!writing_ || finished_) return std::unexpected(kInvalidRequest);
    finished_ = true;
    for (Stream& stream : streams_) {
      if (!stream.video) {
        auto last = encode_pending_sound(stream, true);
        if (!last) return last;
      }
      auto drained = send_and_drain(stream, nullptr);
      if (!drained) return drained;
    }
    int result = av_write_trailer(format_);
    if (result < 0) return failure(result);
    result = avio_closep(&format_->pb);
    if (result < 0) return failure(result);
    return {};
  }

  std::expected<AttributeStore, FailureCode> transform_for_stream(std::uint32_t index,
                                                                  std::uint32_t transform) override {
    if (index >= streams_.size()) return std::unexpected(kInvalidStreamNumber);
    const Stream& stream = streams_[index];
    if (transform != 0 || stream.codec == nullptr) return std::unexpected(kInvalidArgument);
    AttributeStore store(3);
    (void)store.set_string(AttributeKey::friendly_name,
                           stream.codec->long_name != nullptr ? stream.codec->long_name : stream.codec->name);
    if (stream.hardware) {
      (void)store.set_uint32(AttributeKey::transform_flags, kTransformHardware);
      (void)store.set_string(AttributeKey::hardware_url, std::string(stream.codec->name) + "@cuda");
    }
    return store;
  }

  bool is_video_encoder(std::uint32_t index, std::uint32_t transform) override {
    return index < streams_.size() && transform == 0 && streams_[index].video && streams_[index].codec != nullptr;
  }

 private:
  std::expected<void, FailureCode> open_video_encoder(Stream& stream, const MediaType& input,
                                                      const AttributeStore* parameters) {
    auto subtype = input.get_guid(AttributeKey::subtype);
    auto size = input.get_ratio(AttributeKey::frame_size);
    if (!subtype || *subtype != kVideoNv12 || !size || size->first != stream.width ||
        size->second != stream.height || stream.width % 2 != 0 || stream.height % 2 != 0) {
      return std::unexpected(kInvalidMediaType);
    }
    std::uint32_t bit_rate = stream.output_type.get_uint32(AttributeKey::avg_bitrate).value_or(0);
    std::uint32_t gop = 0;
    if (parameters != nullptr) {
      bit_rate = parameters->get_uint32(AttributeKey::mean_bit_rate).value_or(bit_rate);
      gop = parameters->get_uint32(AttributeKey::gop_size).value_or(0);
    }
    if (bit_rate == 0) return std::unexpected(kInvalidMediaType);
    if (gop == 0) {
      gop = static_cast<std::uint32_t>(std::max<std::uint64_t>(
          1, (2ull * stream.rate_numerator + stream.rate_denominator / 2) / stream.rate_denominator));
    }
    const bool hevc = *stream.output_type.get_guid(AttributeKey::subtype) == kVideoHevc;
    std::vector<const char*> names;
    if (hardware_) names.push_back(hevc ? "hevc_nvenc" : "h264_nvenc");
    names.push_back(hevc ? "libx265" : "libx264");
    FailureCode last = kCodecNotFound;
    for (const char* name : names) {
      const AVCodec* codec = avcodec_find_encoder_by_name(name);
      if (codec == nullptr) continue;
      CodecContextPtr context(avcodec_alloc_context3(codec));
      if (!context) return std::unexpected(kOutOfMemory);
      const bool software = std::strncmp(name, "lib", 3) == 0;
      AVCodecContext* c = context.get();
      c->width = static_cast<int>(stream.width);
      c->height = static_cast<int>(stream.height);
      // x265 takes planar chroma only; the others take NV12 as it is.
      c->pix_fmt = std::strcmp(name, "libx265") == 0 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_NV12;
      c->time_base = AVRational{static_cast<int>(stream.rate_denominator), static_cast<int>(stream.rate_numerator)};
      c->framerate = AVRational{static_cast<int>(stream.rate_numerator), static_cast<int>(stream.rate_denominator)};
      c->sample_aspect_ratio = AVRational{1, 1};
      c->bit_rate = bit_rate;
      c->rc_max_rate = bit_rate;
      c->rc_min_rate = bit_rate;
      c->rc_buffer_size = static_cast<int>(bit_rate);  // one second
      c->gop_size = static_cast<int>(gop);
      c->keyint_min = static_cast<int>(gop);
      // The file's tags are the output type's; a tag it lacks comes from the input.
      c->color_primaries = primaries_of(stream.output_type);
      if (c->color_primaries == AVCOL_PRI_UNSPECIFIED) c->color_primaries = primaries_of(input);
      c->color_trc = transfer_of(stream.output_type);
      if (c->color_trc == AVCOL_TRC_UNSPECIFIED) c->color_trc = transfer_of(input);
      c->colorspace = matrix_of(stream.output_type);
      if (c->colorspace == AVCOL_SPC_UNSPECIFIED) c->colorspace = matrix_of(input);
      c->color_range = range_of(stream.output_type);
      if (c->color_range == AVCOL_RANGE_UNSPECIFIED) c->color_range = range_of(input);
      c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // MP4 keeps the parameter sets in its index
      c->thread_count = 0;
      AVDictionary* options = nullptr;
      if (std::strcmp(name, "libx264") == 0) {
        av_dict_set(&options, "profile", "high", 0);
        av_dict_set(&options, "preset", kVideoEncoderPreset, 0);
        // Key frames only on the two-second grid; a real constant bit rate (HRD with
        // filler), as the players and editors that take these files expect.
        av_dict_set(&options, "x264-params", "scenecut=0:nal-hrd=cbr:force-cfr=1", 0);
      } else if (std::strcmp(name, "libx265") == 0) {
        av_dict_set(&options, "profile", "main", 0);
        av_dict_set(&options, "preset", kVideoEncoderPreset, 0);
        av_dict_set(&options, "x265-params", "scenecut=0:open-gop=0:log-level=error", 0);
      } else {
        av_dict_set(&options, "profile", hevc ? "main" : "high", 0);
        av_dict_set(&options, "rc", "cbr", 0);
      }
      int result = avcodec_open2(c, codec, &options);
      av_dict_free(&options);
      if (result < 0) {
        last = failure_code_from_averror(result);
        continue;
      }
      stream.encoder = std::move(context);
      stream.codec = codec;
      stream.hardware = !software;
      return {};
    }
    return std::unexpected(last);
  }

  std::expected<void, FailureCode> open_sound_encoder(Stream& stream, const MediaType& input) {
    auto subtype = input.get_guid(AttributeKey::subtype);
    if (!subtype || *subtype != kAudioPcm || input.get_uint32(AttributeKey::audio_bits_per_sample).value_or(16) != 16 ||
        input.get_uint32(AttributeKey::audio_samples_per_second).value_or(stream.sample_rate) != stream.sample_rate ||
        input.get_uint32(AttributeKey::audio_num_channels).value_or(stream.channels) != stream.channels) {
      return std::unexpected(kInvalidMediaType);
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) return std::unexpected(kCodecNotFound);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return std::unexpected(kOutOfMemory);
    AVCodecContext* c = context.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = static_cast<int>(stream.sample_rate);
    av_channel_layout_default(&c->ch_layout, static_cast<int>(stream.channels));
    c->bit_rate = std::int64_t{stream.output_type.get_uint32(AttributeKey::audio_avg_bytes_per_second).value_or(16000)} * 8;
    c->profile = FF_PROFILE_AAC_LOW;
    c->time_base = AVRational{1, static_cast<int>(stream.sample_rate)};
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(c, codec, nullptr);
    if (result < 0) return failure(result);
    stream.encoder = std::move(context);
    stream.codec = codec;
    return {};
  }

  std::expected<void, FailureCode> write_picture(Stream& stream, std::int64_t time, const std::uint8_t* bytes,
                                                 std::size_t length) {
    const std::size_t w = stream.width, h = stream.height;
    if (length < w * h * 3 / 2) return std::unexpected(kInvalidArgument);
    FramePtr frame(av_frame_alloc());
    if (!frame) return std::unexpected(kOutOfMemory);
    frame->format = stream.encoder->pix_fmt;
    frame->width = static_cast<int>(w);
    frame->height = static_cast<int>(h);
    frame->color_primaries = stream.encoder->color_primaries;
    frame->color_trc = stream.encoder->color_trc;
    frame->colorspace = stream.encoder->colorspace;
    frame->color_range = stream.encoder->color_range;
    int result = av_frame_get_buffer(frame.get(), 0);
    if (result < 0) return failure(result);
    for (std::size_t row = 0; row < h; ++row) {
      std::memcpy(frame->data[0] + row * frame->linesize[0], bytes + row * w, w);
    }
    const std::uint8_t* chroma = bytes + w * h;
    if (frame->format == AV_PIX_FMT_NV12) {
      for (std::size_t row = 0; row < h / 2; ++row) {
        std::memcpy(frame->data[1] + row * frame->linesize[1], chroma + row * w, w);
      }
    } else {
      for (std::size_t row = 0; row < h / 2; ++row) {
        const std::uint8_t* in = chroma + row * w;
        std::uint8_t* u = frame->data[1] + row * frame->linesize[1];
        std::uint8_t* v = frame->data[2] + row * frame->linesize[2];
        for (std::size_t x = 0; x < w / 2; ++x) {
          u[x] = in[2 * x];
          v[x] = in[2 * x + 1];
        }
      }
    }
    // The picture's place on the stream's frame grid, rounded; never before the last.
    __int128 scaled = static_cast<__int128>(std::max<std::int64_t>(time, 0)) * stream.rate_numerator;
    __int128 unit = static_cast<__int128>(stream.rate_denominator) * kUnitsPerSecond;
    auto pts = static_cast<std::int64_t>((scaled + unit / 2) / unit);
    if (stream.last_pts != INT64_MIN && pts <= stream.last_pts) pts = stream.last_pts + 1;
    stream.last_pts = pts;
    frame->pts = pts;
    return send_and_drain(stream, frame.get());
  }

  std::expected<void, FailureCode> write_sound(Stream& stream, std::int64_t time, const std::uint8_t* bytes,
                                               std::size_t length) {
    if (!stream.next_pts) {
      __int128 scaled = static_cast<__int128>(std::max<std::int64_t>(time, 0)) * stream.sample_rate;
      stream.next_pts = static_cast<std::int64_t>((scaled + kUnitsPerSecond / 2) / kUnitsPerSecond);
    }
    std::size_t count = length / 2;
    std::size_t old = stream.pending.size();
    stream.pending.resize(old + count);
    std::memcpy(stream.pending.data() + old, bytes, count * 2);
    return encode_pending_sound(stream, false);
  }

  // Hands the pending PCM to the encoder in frames of its size; at the end also the
  // shorter last frame.
  std::expected<void, FailureCode> encode_pending_sound(Stream& stream, bool at_end) {
    const std::size_t channels = stream.channels;
    const std::size_t frame_size = stream.encoder->frame_size > 0 ? stream.encoder->frame_size : 1024;
    std::size_t used = 0;
    while (true) {
      std::size_t available = (stream.pending.size() - used) / channels;
      std::size_t frames = std::min(available, frame_size);
      if (frames == 0 || (frames < frame_size && !at_end)) break;
      FramePtr frame(av_frame_alloc());
      if (!frame) return std::unexpected(kOutOfMemory);
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->nb_samples = static_cast<int>(frames);
      frame->sample_rate = stream.encoder->sample_rate;
      int result = av_channel_layout_copy(&frame->ch_layout, &stream.encoder->ch_layout);
      if (result < 0) return failure(result);
      result = av_frame_get_buffer(frame.get(), 0);
      if (result < 0) return failure(result);
      const std::int16_t* in = stream.pending.data() + used;
      for (std::size_t ch = 0; ch < channels; ++ch) {
        auto* out = reinterpret_cast<float*>(frame->extended_data[ch]);
        for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(in[i * channels + ch]) / 32768.0f;
      }
      frame->pts = stream.next_pts.value_or(0);
      stream.next_pts = frame->pts + static_cast<std::int64_t>(frames);
      used += frames * channels;
      auto sent = send_and_drain(stream, frame.get());
      if (!sent) return sent;
    }
    stream.pending.erase(stream.pending.begin(), stream.pending.begin() + static_cast<std::ptrdiff_t>(used));
    return {};
  }

  // Sends a frame (null: the end) and writes every packet the encoder gives back.
  std::expected<void, FailureCode> send_and_drain(Stream& stream, AVFrame* frame) {
    int result = avcodec_send_frame(stream.encoder.get(), frame);
    if (result < 0 && !(frame == nullptr && result == AVERROR_EOF)) return failure(result);
    PacketPtr packet(av_packet_alloc());
    if (!packet) return std::unexpected(kOutOfMemory);
    while (true) {
      result = avcodec_receive_packet(stream.encoder.get(), packet.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
      if (result < 0) return failure(result);
      av_packet_rescale_ts(packet.get(), stream.encoder->time_base, stream.muxed->time_base);
      packet->stream_index = stream.muxed->index;
      result = av_interleaved_write_frame(format_, packet.get());
      if (result < 0) return failure(result);
    }
  }

  AVFormatContext* format_;
  bool hardware_;
  std::vector<Stream> streams_;
  bool writing_ = false;
  bool finished_ = false;
};

}  // namespace

std::expected<std::unique_ptr<SinkWriter>, FailureCode> create_sink_writer_from_path(
    const std::filesystem::path& path, const AttributeStore* attributes) {
  bool hardware = false;
  if (attributes != nullptr) {
    hardware = attributes->get_uint32(AttributeKey::enable_hardware_transforms).value_or(0) != 0;
    auto container = attributes->get_guid(AttributeKey::transcode_container_type);
    if (container && *container != kContainerMpeg4) return std::unexpected(kInvalidArgument);
  }
  if (path.empty()) return std::unexpected(kInvalidArgument);
  quiet_ffmpeg_log();
  // Only a regular file is ever written: never a device, a pipe or a socket.
  struct stat status{};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return std::unexpected(S_ISDIR(status.st_mode) ? failure_code_from_errno(EISDIR) : kInvalidArgument);
  }
  AVFormatContext* format = nullptr;
  int result = avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr);
  if (result < 0 || format == nullptr) return failure(result < 0 ? result : AVERROR(ENOMEM));
  auto writer = std::make_unique<FfmpegSinkWriter>(format, hardware);
  // The "file:" prefix keeps a ':' in the name from being read as a protocol; the
  // whitelist keeps every other protocol out.
  std::string url = "file:" + std::filesystem::absolute(path).string();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  result = avio_open2(&format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (result < 0) return failure(result);
  return writer;
}

}  // namespace fotarium::platform::av
