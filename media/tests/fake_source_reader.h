// A source reader whose streams, duration and answers a test sets, for the operations
// that only talk to a reader.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/av/source_reader.h"

namespace fotarium::media {

class FakeSourceReader final : public platform::av::SourceReader {
 public:
  // Native types by stream index; an index with no type fails with `unreadable_code`.
  std::map<std::uint32_t, platform::av::MediaType> types;
  std::uint32_t stream_count = 0;
  platform::FailureCode unreadable_code = platform::kLibraryFailureCode;
  std::expected<platform::av::PropertyValue, platform::FailureCode> duration =
      std::unexpected(platform::av::kAttributeNotFound);
  std::vector<std::int64_t> positions;  // every position asked of set_current_position
  std::uint32_t native_type_asks = 0;

  std::expected<platform::av::MediaType, platform::FailureCode> native_media_type(std::uint32_t stream,
                                                                                  std::uint32_t type_index) override {
    ++native_type_asks;
    if (stream >= stream_count) return std::unexpected(platform::av::kInvalidStreamNumber);
    if (type_index > 0) return std::unexpected(platform::av::kNoMoreTypes);
    auto found = types.find(stream);
    if (found == types.end()) return std::unexpected(unreadable_code);
    return found->second;
  }
  std::expected<platform::av::MediaType, platform::FailureCode> current_media_type(std::uint32_t stream) override {
    return native_media_type(stream, 0);
  }
  std::expected<void, platform::FailureCode> set_current_media_type(std::uint32_t,
                                                                    const platform::av::MediaType&) override {
    return std::unexpected(platform::av::kInvalidMediaType);
  }
  std::expected<void, platform::FailureCode> set_stream_selection(std::uint32_t, bool) override { return {}; }
  std::expected<platform::av::ReadSampleResult, platform::FailureCode> read_sample(std::uint32_t, std::uint32_t) override {
    platform::av::ReadSampleResult result;
    result.flags = platform::av::kReadEndOfStream;
    return result;
  }
  std::expected<void, platform::FailureCode> set_current_position(std::int64_t position) override {
    positions.push_back(position);
    return {};
  }
  std::expected<platform::av::PropertyValue, platform::FailureCode> presentation_attribute(
      std::uint32_t, platform::av::AttributeKey) override {
    return duration;
  }
};

}  // namespace fotarium::media
