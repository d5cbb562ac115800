// The codec list (see transforms.h).
#include "platform/av/transforms.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

#include "platform/av/codec_ids.h"
#include "platform/av/ffmpeg_log.h"

namespace fotarium::platform::av {

namespace {

// The device a hardware codec wrapper runs on, by the suffix of its name; empty for
// codecs that run on the processor.
std::string device_of(std::string_view name, bool hardware_capability) {
  struct Suffix {
    std::string_view suffix;
    std::string_view device;
  };
  static constexpr Suffix kSuffixes[] = {{"_cuvid", "cuda"}, {"_nvenc", "cuda"},   {"_vaapi", "vaapi"},
                                         {"_qsv", "qsv"},    {"_vdpau", "vdpau"},  {"_v4l2m2m", "v4l2m2m"},
                                         {"_omx", "omx"},    {"_amf", "amf"},      {"_vulkan", "vulkan"}};
  for (const Suffix& s : kSuffixes) {
    if (name.ends_with(s.suffix)) return std::string(s.device);
  }
  return hardware_capability ? "unknown" : "";
}

bool device_opens(const std::string& device) {
  // A device that isn't there (no CUDA library, no render node) is an answer, not news
  // for the error output.
  quiet_ffmpeg_log();
  static std::mutex lock;
  static std::map<std::string, bool> known;
  std::lock_guard guard(lock);
  auto found = known.find(device);
  if (found != known.end()) return found->second;
  bool opens = false;
  AVHWDeviceType type = av_hwdevice_find_type_by_name(device.c_str());
  if (type != AV_HWDEVICE_TYPE_NONE) {
    AVBufferRef* context = nullptr;
    opens = av_hwdevice_ctx_create(&context, type, nullptr, nullptr, 0) >= 0;
    av_buffer_unref(&context);
  }
  known.emplace(device, opens);
  return opens;
}

}  // namespace

bool encoder_named(const char* name) { return avcodec_find_encoder_by_name(name) != nullptr; }

bool touch_hardware_device(const std::string& device) {
  quiet_ffmpeg_log();
  AVHWDeviceType type = av_hwdevice_find_type_by_name(device.c_str());
  if (type == AV_HWDEVICE_TYPE_NONE) return false;
  AVBufferRef* context = nullptr;
  bool opens = av_hwdevice_ctx_create(&context, type, nullptr, nullptr, 0) >= 0;
  av_buffer_unref(&context);
  return opens;
}

std::vector<std::string> openable_hardware_devices(const std::vector<std::string>& wanted) {
  std::vector<std::string> open;
  for (const std::string& device : wanted) {
    if (device_opens(device)) open.push_back(device);
  }
  return open;
}

std::vector<AttributeStore> enum_transforms(TransformCategory category, std::uint32_t flags,
                                            std::optional<Guid> input_subtype, std::optional<Guid> output_subtype) {
  bool decoders = category == TransformCategory::video_decoder;
  std::optional<Guid> wanted = decoders ? input_subtype : output_subtype;
  int wanted_id = wanted ? codec_id_of_subtype(*wanted) : AV_CODEC_ID_NONE;
  if (wanted && wanted_id == AV_CODEC_ID_NONE) return {};
  std::vector<AttributeStore> hardware;
  std::vector<AttributeStore> software;
  void* iterator = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&iterator)) {
    if (codec->type != AVMEDIA_TYPE_VIDEO) continue;
    if (decoders ? !av_codec_is_decoder(codec) : !av_codec_is_encoder(codec)) continue;
    if (wanted && codec->id != wanted_id) continue;
    if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) != 0) continue;
    std::string device = device_of(codec->name, (codec->capabilities & AV_CODEC_CAP_HARDWARE) != 0);
    bool is_hardware = !device.empty();
    if (is_hardware ? (flags & kEnumHardware) == 0 : (flags & (kEnumSync | kEnumAsync)) == 0) continue;
    if (is_hardware && !device_opens(device)) continue;
    AttributeStore store(4);
    (void)store.set_string(AttributeKey::friendly_name, codec->long_name != nullptr ? codec->long_name : codec->name);
    (void)store.set_uint32(AttributeKey::transform_flags, is_hardware ? kTransformHardware : kEnumSync);
    if (is_hardware) (void)store.set_string(AttributeKey::hardware_url, std::string(codec->name) + "@" + device);
    (is_hardware ? hardware : software).push_back(std::move(store));
  }
  // Hardware codecs first, sorted or not: the order FFmpeg registers them in mixes the
  // two kinds in no useful way.
  hardware.insert(hardware.end(), std::make_move_iterator(software.begin()), std::make_move_iterator(software.end()));
  return hardware;
}

}  // namespace fotarium::platform::av
