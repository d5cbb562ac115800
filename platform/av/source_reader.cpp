// The source reader on FFmpeg's demuxers, decoders, scaler and resampler (see
// source_reader.h). FFmpeg's structures stay inside this file.
#include "platform/av/source_reader.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/av/codec_ids.h"
#include "platform/av/ffmpeg_log.h"
#include "platform/av/ffmpeg_ptr.h"

namespace fotarium::platform::av {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10000000;
// More damaged pictures than any decoder holds back at once.
constexpr int kDamagedInARow = 64;
constexpr AVRational kUnitBase{1, kUnitsPerSecond};

enum class Output : std::uint8_t { native, nv12, rgb32, pcm };

// What a scaler was made for: the decoded pictures, their range and matrix, and the output.
struct ScalerShape {
  int width = 0;
  int height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  bool full_range = false;
  int colorspace = 0;
  int out_width = 0;
  int out_height = 0;
  AVPixelFormat out_format = AV_PIX_FMT_NONE;
  bool operator==(const ScalerShape&) const = default;
};

struct StreamState {
  AVStream* stream = nullptr;
  MediaType native;
  MediaType current;
  Output output = Output::native;
  std::uint32_t out_width = 0;
  std::uint32_t out_height = 0;
  bool selected = true;
  bool type_changed = false;     // reported with the next read
  bool drained = false;          // the decoder was told the stream ended
  bool ended = false;            // nothing more comes from this stream until a seek
  std::deque<PacketPtr> packets; // demuxed, not yet used
  std::deque<Sample> ready;      // decoded, not yet handed out
  AVCodecContext* decoder = nullptr;
  SwsContext* scaler = nullptr;
  ScalerShape scaler_shape;
  FramePtr scaled;                // the scaler's output, reused while the size stays
  SwrContext* resampler = nullptr;
  AVChannelLayout resampler_in{};
  int hardware_format = -1;       // the decoder's pictures in device memory, when on a device
  std::string hardware_device;    // "cuda", "vaapi": the device decoding this stream
  int resampler_in_format = -1;
  int resampler_in_rate = 0;

  ~StreamState() {
    avcodec_free_context(&decoder);
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_channel_layout_uninit(&resampler_in);
  }
};

int sws_colorspace_of(const AVFrame& frame) {
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    default: break;
  }
  // Untagged pictures: HD sizes are BT.709, smaller ones BT.601, as players assume.
  return frame.height >= 720 || frame.width >= 1280 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

bool full_range_of(const AVFrame& frame) {
  if (frame.color_range == AVCOL_RANGE_JPEG) return true;
  switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P: return true;
    default: return false;
  }
}

// The pixel format without the full-range "J" variants, which swscale warns about.
AVPixelFormat plain_format(int format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    default: return static_cast<AVPixelFormat>(format);
  }
}

// A scaler from the decoded pictures to the output; RGB output is full range, NV12
// limited range. The ranges are given before the scaler starts: FFmpeg picks its
// shortcuts for pictures that keep their size then, and those leave a range given later
// unconverted.
SwsContext* make_scaler(const ScalerShape& shape) {
  SwsContext* scaler = sws_alloc_context();
  if (scaler == nullptr) return nullptr;
  const bool rgb_out = shape.out_format == AV_PIX_FMT_BGR0;
  bool set = av_opt_set_int(scaler, "srcw", shape.width, 0) >= 0 && av_opt_set_int(scaler, "srch", shape.height, 0) >= 0 &&
             av_opt_set_pixel_fmt(scaler, "src_format", shape.format, 0) >= 0 &&
             av_opt_set_int(scaler, "dstw", shape.out_width, 0) >= 0 &&
             av_opt_set_int(scaler, "dsth", shape.out_height, 0) >= 0 &&
             av_opt_set_pixel_fmt(scaler, "dst_format", shape.out_format, 0) >= 0 &&
             av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0) >= 0 &&
             av_opt_set_int(scaler, "src_range", shape.full_range ? 1 : 0, 0) >= 0 &&
             av_opt_set_int(scaler, "dst_range", rgb_out ? 1 : 0, 0) >= 0;
  if (!set || sws_init_context(scaler, nullptr, nullptr) < 0) {
    sws_freeContext(scaler);
    return nullptr;
  }
  const int* table = sws_getCoefficients(shape.colorspace);
  sws_setColorspaceDetails(scaler, table, shape.full_range ? 1 : 0, table, rgb_out ? 1 : 0, 0, 1 << 16, 1 << 16);
  return scaler;
}

std::int64_t to_units(std::int64_t value, AVRational base) {
  return av_rescale_q_rnd(value, base, kUnitBase,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

MediaType native_video_type(const AVStream& stream) {
  const AVCodecParameters& par = *stream.codecpar;
  MediaType type;
  (void)type.set_guid(AttributeKey::major_type, kMajorTypeVideo);
  (void)type.set_guid(AttributeKey::subtype, video_subtype_of(par.codec_id, par.codec_tag));
  if (par.width > 0 && par.height > 0) {
    (void)type.set_ratio(AttributeKey::frame_size, static_cast<std::uint32_t>(par.width),
                         static_cast<std::uint32_t>(par.height));
  }
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    (void)type.set_ratio(AttributeKey::frame_rate, static_cast<std::uint32_t>(rate.num),
                         static_cast<std::uint32_t>(rate.den));
  }
  AVRational aspect = stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio : par.sample_aspect_ratio;
  if (aspect.num > 0 && aspect.den > 0) {
    (void)type.set_ratio(AttributeKey::pixel_aspect_ratio, static_cast<std::uint32_t>(aspect.num),
                         static_cast<std::uint32_t>(aspect.den));
  }
  std::uint32_t interlace = 2;
  if (par.field_order == AV_FIELD_TT || par.field_order == AV_FIELD_TB) interlace = 3;
  if (par.field_order == AV_FIELD_BB || par.field_order == AV_FIELD_BT) interlace = 4;
  (void)type.set_uint32(AttributeKey::interlace_mode, interlace);
  // Pictures are delivered as stored; the turn stays with the file's metadata.
  (void)type.set_uint32(AttributeKey::video_rotation, 0);
  if (par.bit_rate > 0) {
    (void)type.set_uint32(AttributeKey::avg_bitrate,
                          static_cast<std::uint32_t>(std::min<std::int64_t>(par.bit_rate, 0xffffffff)));
  }
  if (par.profile >= 0) (void)type.set_uint32(AttributeKey::mpeg2_profile, static_cast<std::uint32_t>(par.profile));
  if (par.level >= 0) (void)type.set_uint32(AttributeKey::mpeg2_level, static_cast<std::uint32_t>(par.level));
  if (par.extradata_size > 0) {
    (void)type.set_blob(AttributeKey::mpeg_sequence_header,
                        std::vector<std::uint8_t>(par.extradata, par.extradata + par.extradata_size));
  }
  return type;
}

AVChannelLayout output_layout_of(const AVChannelLayout& layout) {
  AVChannelLayout out{};
  if (layout.order == AV_CHANNEL_ORDER_NATIVE && layout.nb_channels > 0) {
    av_channel_layout_copy(&out, &layout);
  } else {
    av_channel_layout_default(&out, std::max(layout.nb_channels, 1));
  }
  return out;
}

MediaType native_audio_type(const AVStream& stream) {
  const AVCodecParameters& par = *stream.codecpar;
  MediaType type;
  (void)type.set_guid(AttributeKey::major_type, kMajorTypeAudio);
  (void)type.set_guid(AttributeKey::subtype, audio_subtype_of(par.codec_id, par.codec_tag));
  if (par.sample_rate > 0) (void)type.set_uint32(AttributeKey::audio_samples_per_second, static_cast<std::uint32_t>(par.sample_rate));
  if (par.ch_layout.nb_channels > 0) {
    (void)type.set_uint32(AttributeKey::audio_num_channels, static_cast<std::uint32_t>(par.ch_layout.nb_channels));
    AVChannelLayout layout = output_layout_of(par.ch_layout);
    (void)type.set_uint32(AttributeKey::audio_channel_mask, static_cast<std::uint32_t>(layout.u.mask & 0xffffffffu));
    av_channel_layout_uninit(&layout);
  }
  int bits = par.bits_per_raw_sample > 0 ? par.bits_per_raw_sample : av_get_bits_per_sample(par.codec_id);
  if (bits > 0) (void)type.set_uint32(AttributeKey::audio_bits_per_sample, static_cast<std::uint32_t>(bits));
  if (par.bit_rate > 0) {
    (void)type.set_uint32(AttributeKey::audio_avg_bytes_per_second,
                          static_cast<std::uint32_t>(std::min<std::int64_t>(par.bit_rate / 8, 0xffffffff)));
  }
  if (par.block_align > 0) (void)type.set_uint32(AttributeKey::audio_block_alignment, static_cast<std::uint32_t>(par.block_align));
  if (par.extradata_size > 0) {
    (void)type.set_blob(AttributeKey::mpeg_sequence_header,
                        std::vector<std::uint8_t>(par.extradata, par.extradata + par.extradata_size));
  }
  return type;
}

// The file is opened by us and handed to FFmpeg as its only input: playlists, concat
// lists and other formats that name further files would otherwise read whatever local
// file they name. Any such nested open is refused.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Demuxers whose "file" is a list of other files to read. Some of them open those files
// on their own, past the refusal above, so they are not used at all.
bool names_other_files(const AVInputFormat* format) {
  std::string_view name = format->name;
  for (std::string_view list : {"concat", "hls", "applehttp", "dash"}) {
    if (name == list || name.starts_with(std::string(list) + ",")) return true;
  }
  return false;
}

// Closes a format context together with the file we opened for it.
void close_format(AVFormatContext*& format) {
  if (format == nullptr) return;
  AVIOContext* file = format->pb;
  avformat_close_input(&format);
  avio_closep(&file);
}

// Opens the demuxer on a local file given as a "file:" URL, with its streams found.
std::expected<AVFormatContext*, FailureCode> open_demuxer(const std::string& url) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVIOContext* file = nullptr;
  int result = avio_open2(&file, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
  av_dict_free(&options);
  if (result < 0) return std::unexpected(failure_code_from_averror(result));
  const AVInputFormat* probed = nullptr;
  result = av_probe_input_buffer2(file, &probed, url.c_str(), nullptr, 0, 0);
  if (result < 0 || probed == nullptr || names_other_files(probed)) {
    avio_closep(&file);
    return std::unexpected(result < 0 && result != AVERROR_INVALIDDATA ? failure_code_from_averror(result)
                                                                         : kUnsupportedByteStream);
  }
  AVFormatContext* format = avformat_alloc_context();
  if (format == nullptr) {
    avio_closep(&file);
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  format->pb = file;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = refuse_nested_open;
  // On failure FFmpeg frees the context but leaves our file open.
  result = avformat_open_input(&format, url.c_str(), probed, nullptr);
  if (result < 0) {
    avio_closep(&file);
    return std::unexpected(result == AVERROR_INVALIDDATA ? kUnsupportedByteStream : failure_code_from_averror(result));
  }
  result = avformat_find_stream_info(format, nullptr);
  if (result < 0) {
    close_format(format);
    return std::unexpected(kUnsupportedByteStream);
  }
  return format;
}

class FfmpegSourceReader final : public SourceReader {
 public:
  FfmpegSourceReader(AVFormatContext* format, std::string url, bool hardware)
      : format_(format), url_(std::move(url)), hardware_(hardware), streams_(format->nb_streams) {
    start_ = format_->start_time != AV_NOPTS_VALUE ? to_units(format_->start_time, AV_TIME_BASE_Q) : 0;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      AVStream* stream = format_->streams[i];
      StreamState& state = streams_[i];
      state.stream = stream;
      // Cover pictures of music files are not a video stream of the file.
      bool cover = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
      if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !cover) {
        state.native = native_video_type(*stream);
      } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
        state.native = native_audio_type(*stream);
      }
      state.current = state.native;
    }
  }
  ~FfmpegSourceReader() override {
    streams_.clear();
    close_format(format_);
  }

  std::expected<MediaType, FailureCode> native_media_type(std::uint32_t stream, std::uint32_t type_index) override {
    auto index = resolve(stream);
    if (!index) return std::unexpected(index.error());
    if (type_index > 0) return std::unexpected(kNoMoreTypes);
    return streams_[*index].native;
  }

  std::expected<MediaType, FailureCode> current_media_type(std::uint32_t stream) override {
    auto index = resolve(stream);
    if (!index) return std::unexpected(index.error());
    return streams_[*index].current;
  }

  std::expected<void, FailureCode> set_current_media_type(std::uint32_t stream, const MediaType& type) override {
    auto index = resolve(stream);
    if (!index) return std::unexpected(index.error());
    StreamState& state = streams_[*index];
    auto subtype = type.get_guid(AttributeKey::subtype);
    if (!subtype) return std::unexpected(kInvalidMediaType);
    auto native_subtype = state.native.get_guid(AttributeKey::subtype);
    if (native_subtype && *native_subtype == *subtype && *subtype != kAudioPcm) {
      close_decoder(state);
      state.output = Output::native;
      state.current = state.native;
      return {};
    }
    AVMediaType kind = state.stream->codecpar->codec_type;
    bool cover = (state.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    if (kind == AVMEDIA_TYPE_VIDEO && !cover && (*subtype == kVideoNv12 || *subtype == kVideoRgb32)) {
      return set_video_output(state, *subtype, type);
    }
    if (kind == AVMEDIA_TYPE_AUDIO && *subtype == kAudioPcm) return set_sound_output(state, type);
    return std::unexpected(kInvalidMediaType);
  }

  std::expected<void, FailureCode> set_stream_selection(std::uint32_t stream, bool selected) override {
    if (stream == kAllStreams) {
      for (StreamState& state : streams_) select(state, selected);
      return {};
    }
    auto index = resolve(stream);
    if (!index) return std::unexpected(index.error());
    select(streams_[*index], selected);
    return {};
  }

  std::expected<ReadSampleResult, FailureCode> read_sample(std::uint32_t stream, std::uint32_t) override {
    if (stream == kAnyStream) return read_any();
    auto index = resolve(stream);
    if (!index) return std::unexpected(index.error());
    if (!streams_[*index].selected) return std::unexpected(kInvalidRequest);
    return read_from(*index);
  }

  std::expected<void, FailureCode> set_current_position(std::int64_t position) override {
    std::int64_t target = av_rescale_q(std::max<std::int64_t>(position, 0) + start_, kUnitBase, AV_TIME_BASE_Q);
    int result = avformat_seek_file(format_, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0);
    if (result < 0) result = av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD);
    // A file whose index has no key frame at or before the position (a clip cut in the
    // middle of a group of pictures) can't be sought there, and the failed search may
    // have read past its only key frame. Decoding forward from the very start still
    // reaches the position.
    if (result < 0 && !reopen()) return std::unexpected(failure_code_from_averror(result));
    demux_ended_ = false;
    for (StreamState& state : streams_) {
      state.packets.clear();
      state.ready.clear();
      state.drained = false;
      state.ended = false;
      if (state.decoder != nullptr) avcodec_flush_buffers(state.decoder);
    }
    return {};
  }

  // Opens the file again, which puts every stream back at its start; decoders and
  // output types stay. False (and nothing changed) when the file no longer opens with
  // the same streams.
  bool reopen() {
    auto reopened = open_demuxer(url_);
    if (!reopened) return false;
    AVFormatContext* format = *reopened;
    bool same = format->nb_streams == format_->nb_streams;
    for (unsigned i = 0; same && i < format->nb_streams; ++i) {
      same = format->streams[i]->codecpar->codec_id == format_->streams[i]->codecpar->codec_id;
    }
    if (!same) {
      close_format(format);
      return false;
    }
    close_format(format_);
    format_ = format;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      streams_[i].stream = format_->streams[i];
      select(streams_[i], streams_[i].selected);
    }
    return true;
  }

  std::expected<PropertyValue, FailureCode> presentation_attribute(std::uint32_t stream, AttributeKey key) override {
    if (stream != kMediaSource || key != AttributeKey::duration) return std::unexpected(kAttributeNotFound);
    std::int64_t duration = format_->duration;
    if (duration == AV_NOPTS_VALUE || duration <= 0) return std::unexpected(kAttributeNotFound);
    return PropertyValue{static_cast<std::uint64_t>(to_units(duration, AV_TIME_BASE_Q))};
  }

 private:
  std::expected<std::size_t, FailureCode> resolve(std::uint32_t stream) const {
    if (stream == kFirstVideoStream || stream == kFirstAudioStream) {
      const Guid& wanted = stream == kFirstVideoStream ? kMajorTypeVideo : kMajorTypeAudio;
      for (std::size_t i = 0; i < streams_.size(); ++i) {
        auto major = streams_[i].native.get_guid(AttributeKey::major_type);
        if (major && *major == wanted) return i;
      }
      return std::unexpected(kInvalidStreamNumber);
    }
    if (stream >= streams_.size()) return std::unexpected(kInvalidStreamNumber);
    return static_cast<std::size_t>(stream);
  }

  void select(StreamState& state, bool selected) {
    state.selected = selected;
    state.stream->discard = selected ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    if (!selected) {
      state.packets.clear();
      state.ready.clear();
    }
  }

  void close_decoder(StreamState& state) {
    avcodec_free_context(&state.decoder);
    sws_freeContext(state.scaler);
    state.scaler = nullptr;
    state.scaled.reset();
    swr_free(&state.resampler);
    state.ready.clear();
    state.drained = false;
  }

  // Puts the decoder on the first hardware device that opens and can decode the codec;
  // nothing changes when none can (the processor decodes).
  static void attach_hardware(StreamState& state, const AVCodec& codec, AVCodecContext& context) {
    for (const char* device : {"cuda", "vaapi"}) {
      AVHWDeviceType type = av_hwdevice_find_type_by_name(device);
      if (type == AV_HWDEVICE_TYPE_NONE) continue;
      for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(&codec, i);
        if (config == nullptr) break;
        if (config->device_type != type || (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) == 0) continue;
        AVBufferRef* reference = nullptr;
        if (av_hwdevice_ctx_create(&reference, type, nullptr, nullptr, 0) < 0) break;
        context.hw_device_ctx = reference;
        state.hardware_format = config->pix_fmt;
        state.hardware_device = device;
        context.opaque = &state;
        context.get_format = [](AVCodecContext* self, const AVPixelFormat* offered) {
          const auto* owner = static_cast<const StreamState*>(self->opaque);
          for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
            if (*f == owner->hardware_format) return *f;
          }
          // The device can't take this stream after all: the first format in memory.
          for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
            const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(*f);
            if (descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_HWACCEL) == 0) return *f;
          }
          return AV_PIX_FMT_NONE;
        };
        return;
      }
    }
  }

  std::expected<void, FailureCode> open_decoder(StreamState& state) {
    if (state.decoder != nullptr) return {};
    const AVCodec* codec = avcodec_find_decoder(state.stream->codecpar->codec_id);
    if (codec == nullptr) return std::unexpected(kCodecNotFound);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return std::unexpected(kOutOfMemory);
    state.hardware_format = -1;
    state.hardware_device.clear();
    int result = avcodec_parameters_to_context(context.get(), state.stream->codecpar);
    if (result >= 0) {
      context->pkt_timebase = state.stream->time_base;
      if (codec->type == AVMEDIA_TYPE_VIDEO) {
        context->thread_count = 0;
        if (hardware_) attach_hardware(state, *codec, *context);
      }
      result = avcodec_open2(context.get(), codec, nullptr);
    }
    if (result < 0) return std::unexpected(kCodecNotFound);
    state.decoder = context.release();
    return {};
  }

  std::expected<void, FailureCode> set_video_output(StreamState& state, const Guid& subtype, const MediaType& type) {
    const AVCodecParameters& par = *state.stream->codecpar;
    std::uint32_t width = static_cast<std::uint32_t>(std::max(par.width, 0));
    std::uint32_t height = static_cast<std::uint32_t>(std::max(par.height, 0));
    bool nv12 = subtype == kVideoNv12;
    bool sized = false;
    if (auto size = type.get_ratio(AttributeKey::frame_size)) {
      if (size->first == 0 || size->second == 0) return std::unexpected(kInvalidMediaType);
      if (nv12 && ((size->first | size->second) & 1) != 0) return std::unexpected(kInvalidMediaType);
      sized = size->first != width || size->second != height;
      width = size->first;
      height = size->second;
    } else if (nv12) {
      width = std::max<std::uint32_t>(width & ~1u, 2);
      height = std::max<std::uint32_t>(height & ~1u, 2);
    }
    if (width == 0 || height == 0 || width > 32768 || height > 32768) return std::unexpected(kInvalidMediaType);
    close_decoder(state);
    if (auto opened = open_decoder(state); !opened) return opened;
    state.output = nv12 ? Output::nv12 : Output::rgb32;
    state.out_width = width;
    state.out_height = height;
    MediaType current;
    (void)current.set_guid(AttributeKey::major_type, kMajorTypeVideo);
    (void)current.set_guid(AttributeKey::subtype, subtype);
    (void)current.set_ratio(AttributeKey::frame_size, width, height);
    (void)current.set_uint32(AttributeKey::default_stride, nv12 ? width : width * 4);
    (void)current.set_uint32(AttributeKey::interlace_mode, 2);
    (void)current.set_uint32(AttributeKey::video_rotation, 0);
    if (auto rate = state.native.get_uint64(AttributeKey::frame_rate)) (void)current.set_uint64(AttributeKey::frame_rate, *rate);
    auto aspect = state.native.get_uint64(AttributeKey::pixel_aspect_ratio);
    if (aspect && !sized) {
      (void)current.set_uint64(AttributeKey::pixel_aspect_ratio, *aspect);
    } else {
      (void)current.set_ratio(AttributeKey::pixel_aspect_ratio, 1, 1);
    }
    (void)current.set_uint32(AttributeKey::all_samples_independent, 1);
    if (!state.hardware_device.empty()) (void)current.set_string(AttributeKey::hardware_url, state.hardware_device);
    state.current = std::move(current);
    return {};
  }

  std::expected<void, FailureCode> set_sound_output(StreamState& state, const MediaType& type) {
    const AVCodecParameters& par = *state.stream->codecpar;
    auto bits = type.get_uint32(AttributeKey::audio_bits_per_sample);
    if (bits && *bits != 16) return std::unexpected(kInvalidMediaType);
    // The sound keeps its own rate and channel layout; changing them is the caller's
    // converter's work.
    auto rate = type.get_uint32(AttributeKey::audio_samples_per_second);
    if (rate && static_cast<int>(*rate) != par.sample_rate) return std::unexpected(kInvalidMediaType);
    auto channels = type.get_uint32(AttributeKey::audio_num_channels);
    if (channels && static_cast<int>(*channels) != par.ch_layout.nb_channels) return std::unexpected(kInvalidMediaType);
    if (par.sample_rate <= 0 || par.ch_layout.nb_channels <= 0) return std::unexpected(kInvalidMediaType);
    close_decoder(state);
    if (auto opened = open_decoder(state); !opened) return opened;
    state.output = Output::pcm;
    std::uint32_t out_rate = static_cast<std::uint32_t>(par.sample_rate);
    std::uint32_t out_channels = static_cast<std::uint32_t>(par.ch_layout.nb_channels);
    MediaType current;
    (void)current.set_guid(AttributeKey::major_type, kMajorTypeAudio);
    (void)current.set_guid(AttributeKey::subtype, kAudioPcm);
    (void)current.set_uint32(AttributeKey::audio_bits_per_sample, 16);
    (void)current.set_uint32(AttributeKey::audio_samples_per_second, out_rate);
    (void)current.set_uint32(AttributeKey::audio_num_channels, out_channels);
    (void)current.set_uint32(AttributeKey::audio_avg_bytes_per_second, out_rate * out_channels * 2);
    (void)current.set_uint32(AttributeKey::audio_block_alignment, out_channels * 2);
    AVChannelLayout layout = output_layout_of(par.ch_layout);
    (void)current.set_uint32(AttributeKey::audio_channel_mask, static_cast<std::uint32_t>(layout.u.mask & 0xffffffffu));
    av_channel_layout_uninit(&layout);
    (void)current.set_uint32(AttributeKey::all_samples_independent, 1);
    state.current = std::move(current);
    return {};
  }

  // Demuxes the next packet of a selected stream into that stream's queue. False at the
  // end of the file (or on a read error, which ends the file too).
  bool demux_one(std::size_t* stream_of_packet) {
    if (demux_ended_) return false;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    while (true) {
      int result = av_read_frame(format_, packet.get());
      if (result < 0) {
        demux_ended_ = true;
        return false;
      }
      std::size_t index = static_cast<std::size_t>(packet->stream_index);
      if (index < streams_.size() && streams_[index].selected) {
        *stream_of_packet = index;
        streams_[index].packets.push_back(std::move(packet));
        return true;
      }
      av_packet_unref(packet.get());
    }
  }

  std::int64_t packet_time(const StreamState& state, const AVPacket& packet) const {
    std::int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (pts == AV_NOPTS_VALUE) return 0;
    return to_units(pts, state.stream->time_base) - start_;
  }

  Sample packet_sample(const StreamState& state, const AVPacket& packet) const {
    Sample sample;
    sample.time = packet_time(state, packet);
    sample.duration = packet.duration > 0 ? to_units(packet.duration, state.stream->time_base) : 0;
    sample.key_frame = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    sample.add_buffer(std::make_shared<MediaBuffer>(std::vector<std::uint8_t>(packet.data, packet.data + packet.size)));
    return sample;
  }

  std::int64_t frame_time(const StreamState& state, const AVFrame& frame) const {
    std::int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    if (pts == AV_NOPTS_VALUE) return 0;
    return to_units(pts, state.stream->time_base) - start_;
  }

  std::expected<Sample, FailureCode> picture_sample(StreamState& state, const AVFrame& frame) {
    bool nv12 = state.output == Output::nv12;
    AVPixelFormat target = nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_BGR0;
    int width = static_cast<int>(state.out_width);
    int height = static_cast<int>(state.out_height);
    ScalerShape shape{frame.width, frame.height, plain_format(frame.format), full_range_of(frame),
                      sws_colorspace_of(frame), width, height, target};
    if (state.scaler == nullptr || !(state.scaler_shape == shape)) {
      sws_freeContext(state.scaler);
      state.scaler = make_scaler(shape);
      if (state.scaler == nullptr) return std::unexpected(kLibraryFailureCode);
      state.scaler_shape = shape;
    }
    // The scaler writes whole blocks of pixels, past the end of short rows: it gets a
    // picture allocated by FFmpeg with the alignment and padding it needs, and the rows
    // are copied from there into the sample's exact layout.
    AVFrame* scaled = state.scaled.get();
    if (scaled == nullptr || scaled->width != width || scaled->height != height || scaled->format != target) {
      state.scaled.reset(av_frame_alloc());
      scaled = state.scaled.get();
      if (scaled == nullptr) return std::unexpected(kOutOfMemory);
      scaled->format = target;
      scaled->width = width;
      scaled->height = height;
      if (int result = av_frame_get_buffer(scaled, 0); result < 0) {
        state.scaled.reset();
        return std::unexpected(failure_code_from_averror(result));
      }
    }
    int result = sws_scale(state.scaler, frame.data, frame.linesize, 0, frame.height, scaled->data, scaled->linesize);
    if (result < 0) return std::unexpected(failure_code_from_averror(result));
    const std::size_t pitch = nv12 ? static_cast<std::size_t>(width) : static_cast<std::size_t>(width) * 4;
    const std::size_t luma_rows = static_cast<std::size_t>(height);
    const std::size_t chroma_rows = nv12 ? luma_rows / 2 : 0;
    auto buffer = std::make_shared<MediaBuffer>(luma_rows + chroma_rows, static_cast<std::int32_t>(pitch));
    std::uint8_t* out = buffer->data();
    for (std::size_t row = 0; row < luma_rows; ++row, out += pitch) {
      std::memcpy(out, scaled->data[0] + row * static_cast<std::size_t>(scaled->linesize[0]), pitch);
    }
    for (std::size_t row = 0; row < chroma_rows; ++row, out += pitch) {
      std::memcpy(out, scaled->data[1] + row * static_cast<std::size_t>(scaled->linesize[1]), pitch);
    }
    Sample sample;
    sample.time = frame_time(state, frame);
#if LIBAVUTIL_VERSION_MAJOR >= 58
    std::int64_t duration = frame.duration;
#else
    std::int64_t duration = frame.pkt_duration;
#endif
    sample.duration = duration > 0 ? to_units(duration, state.stream->time_base) : 0;
    sample.key_frame = true;
    sample.add_buffer(std::move(buffer));
    return sample;
  }

  std::expected<Sample, FailureCode> sound_sample(StreamState& state, const AVFrame& frame) {
    bool same_input = state.resampler != nullptr && state.resampler_in_format == frame.format &&
                      state.resampler_in_rate == frame.sample_rate &&
                      av_channel_layout_compare(&state.resampler_in, &frame.ch_layout) == 0;
    int out_rate = state.stream->codecpar->sample_rate;
    AVChannelLayout out_layout = output_layout_of(state.stream->codecpar->ch_layout);
    if (!same_input) {
      swr_free(&state.resampler);
      av_channel_layout_uninit(&state.resampler_in);
      AVChannelLayout in_layout = output_layout_of(frame.ch_layout);
      if (frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_copy(&in_layout, &frame.ch_layout);
      }
      int result = swr_alloc_set_opts2(&state.resampler, &out_layout, AV_SAMPLE_FMT_S16, out_rate, &in_layout,
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
      av_channel_layout_uninit(&in_layout);
      if (result >= 0) result = swr_init(state.resampler);
      if (result < 0) {
        av_channel_layout_uninit(&out_layout);
        swr_free(&state.resampler);
        return std::unexpected(failure_code_from_averror(result));
      }
      av_channel_layout_copy(&state.resampler_in, &frame.ch_layout);
      state.resampler_in_format = frame.format;
      state.resampler_in_rate = frame.sample_rate;
    }
    int channels = out_layout.nb_channels;
    av_channel_layout_uninit(&out_layout);
    int room = swr_get_out_samples(state.resampler, frame.nb_samples);
    if (room < 0) return std::unexpected(failure_code_from_averror(room));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels) * 2);
    std::uint8_t* out[1] = {bytes.data()};
    int got = swr_convert(state.resampler, out, room, const_cast<const std::uint8_t**>(frame.extended_data),
                          frame.nb_samples);
    if (got < 0) return std::unexpected(failure_code_from_averror(got));
    bytes.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(channels) * 2);
    Sample sample;
    sample.time = frame_time(state, frame);
    sample.duration = out_rate > 0 ? av_rescale(got, kUnitsPerSecond, out_rate) : 0;
    sample.key_frame = true;
    sample.add_buffer(std::make_shared<MediaBuffer>(std::move(bytes)));
    return sample;
  }

  // Decodes until the stream has a sample ready or has ended. A failure that stops the
  // stream is returned as an error code for the read flags.
  std::expected<void, FailureCode> fill(std::size_t index) {
    StreamState& state = streams_[index];
    FramePtr frame(av_frame_alloc());
    if (!frame) return std::unexpected(kOutOfMemory);
    // Damaged data reported in a row with neither a picture nor a packet in between: a
    // decoder that only ever reports it would otherwise hold the read forever.
    int damaged_in_a_row = 0;
    while (state.ready.empty() && !state.ended) {
      int result = avcodec_receive_frame(state.decoder, frame.get());
      if (result >= 0 && state.hardware_format >= 0 && frame->format == state.hardware_format) {
        // A picture in device memory comes over to the processor's memory first.
        FramePtr copy(av_frame_alloc());
        if (!copy) return std::unexpected(kOutOfMemory);
        int copied = av_hwframe_transfer_data(copy.get(), frame.get(), 0);
        if (copied >= 0) copied = av_frame_copy_props(copy.get(), frame.get());
        av_frame_unref(frame.get());
        if (copied < 0) return std::unexpected(failure_code_from_averror(copied));
        av_frame_move_ref(frame.get(), copy.get());
      }
      if (result >= 0) {
        damaged_in_a_row = 0;
        auto sample = state.output == Output::pcm ? sound_sample(state, *frame) : picture_sample(state, *frame);
        av_frame_unref(frame.get());
        if (!sample) return std::unexpected(sample.error());
        if (state.output != Output::pcm || sample->total_length() > 0) state.ready.push_back(std::move(*sample));
        continue;
      }
      if (result == AVERROR_EOF) {
        state.ended = true;
        break;
      }
      if (result == AVERROR_INVALIDDATA) {
        // A damaged packet loses its own pictures; the stream goes on with the next one,
        // as far as the file goes (threaded decoders report it here, not when it is sent).
        if (++damaged_in_a_row > kDamagedInARow) {
          state.ended = true;
          break;
        }
        continue;
      }
      if (result != AVERROR(EAGAIN)) return std::unexpected(failure_code_from_averror(result));
      if (state.packets.empty()) {
        std::size_t got_stream = 0;
        while (state.packets.empty() && demux_one(&got_stream)) {
        }
      }
      if (state.packets.empty()) {
        if (state.drained) {
          state.ended = true;
          break;
        }
        state.drained = true;
        avcodec_send_packet(state.decoder, nullptr);
        continue;
      }
      result = avcodec_send_packet(state.decoder, state.packets.front().get());
      // Not taken: the decoder first hands out what it has.
      if (result == AVERROR(EAGAIN)) continue;
      state.packets.pop_front();
      damaged_in_a_row = 0;
      // A damaged packet is skipped; the decoder goes on with the next one.
      if (result < 0 && result != AVERROR_INVALIDDATA) return std::unexpected(failure_code_from_averror(result));
    }
    return {};
  }

  std::expected<ReadSampleResult, FailureCode> read_from(std::size_t index) {
    StreamState& state = streams_[index];
    ReadSampleResult result;
    result.actual_stream = static_cast<std::uint32_t>(index);
    if (state.type_changed) {
      result.flags |= kReadCurrentMediaTypeChanged;
      state.type_changed = false;
    }
    if (state.output == Output::native) {
      if (state.packets.empty()) {
        std::size_t got_stream = 0;
        while (state.packets.empty() && demux_one(&got_stream)) {
        }
      }
      if (state.packets.empty()) {
        state.ended = true;
        result.flags |= kReadEndOfStream;
        return result;
      }
      result.sample = packet_sample(state, *state.packets.front());
      state.packets.pop_front();
      result.timestamp = result.sample->time;
      return result;
    }
    if (auto filled = fill(index); !filled) {
      result.flags |= kReadError;
      return result;
    }
    if (!state.ready.empty()) {
      result.sample = std::move(state.ready.front());
      state.ready.pop_front();
      result.timestamp = result.sample->time;
      return result;
    }
    result.flags |= kReadEndOfStream;
    return result;
  }

  std::expected<ReadSampleResult, FailureCode> read_any() {
    while (true) {
      for (std::size_t i = 0; i < streams_.size(); ++i) {
        StreamState& state = streams_[i];
        if (!state.selected || state.ended) continue;
        if (!state.ready.empty() || (state.output == Output::native && !state.packets.empty())) return read_from(i);
        if (state.output != Output::native && !state.packets.empty()) {
          auto result = read_from(i);
          if (!result || result->sample || (result->flags & kReadError) != 0) return result;
          return result;  // the stream has ended
        }
      }
      std::size_t got_stream = 0;
      if (!demux_one(&got_stream)) {
        // The file has ended: each selected stream drains and reports its end once.
        for (std::size_t i = 0; i < streams_.size(); ++i) {
          if (streams_[i].selected && !streams_[i].ended) return read_from(i);
        }
        ReadSampleResult result;
        result.actual_stream = 0;
        result.flags = kReadEndOfStream;
        return result;
      }
    }
  }

  AVFormatContext* format_ = nullptr;
  std::string url_;
  bool hardware_ = false;
  std::vector<StreamState> streams_;
  std::int64_t start_ = 0;
  bool demux_ended_ = false;
};

}  // namespace

std::expected<std::unique_ptr<SourceReader>, FailureCode> create_source_reader_from_path(
    const std::filesystem::path& path, const AttributeStore* attributes) {
  quiet_ffmpeg_log();
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return std::unexpected(failure_code_from_errno(errno));
  if (S_ISDIR(facts.st_mode)) return std::unexpected(failure_code_from_errno(EISDIR));
  if (!S_ISREG(facts.st_mode)) return std::unexpected(kInvalidArgument);
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  if (absolute.empty()) return std::unexpected(kInvalidArgument);
  // The "file:" prefix keeps any ':' in the name from being read as a protocol, and
  // the whitelist keeps every other protocol from being opened.
  std::string url = "file:" + absolute.string();
  auto format = open_demuxer(url);
  if (!format) return std::unexpected(format.error());
  bool hardware = attributes != nullptr && attributes->get_uint32(AttributeKey::enable_hardware_transforms).value_or(0) != 0;
  return std::make_unique<FfmpegSourceReader>(*format, std::move(url), hardware);
}

}  // namespace fotarium::platform::av
