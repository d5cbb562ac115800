// Media buffers and samples (see sample.h).
#include "platform/av/sample.h"

#include <cstdlib>
#include <cstring>

namespace fotarium::platform::av {

MediaBuffer::MediaBuffer(std::size_t max_length) : bytes_(max_length, 0) {}

MediaBuffer::MediaBuffer(std::size_t rows, std::int32_t pitch)
    : bytes_(rows * static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(pitch))), 0),
      current_length_(bytes_.size()),
      pitch_(pitch) {}

MediaBuffer::MediaBuffer(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), current_length_(bytes_.size()) {}

std::expected<void, FailureCode> MediaBuffer::set_current_length(std::size_t length) {
  if (length > bytes_.size()) return std::unexpected(kInvalidArgument);
  current_length_ = length;
  return {};
}

std::expected<MediaBuffer::Lock, FailureCode> MediaBuffer::lock() {
  ++locks_;
  return Lock{bytes_.data(), bytes_.size(), current_length_};
}

std::expected<void, FailureCode> MediaBuffer::unlock() {
  if (locks_ == 0) return std::unexpected(kInvalidRequest);
  --locks_;
  return {};
}

std::expected<MediaBuffer::Lock2d, FailureCode> MediaBuffer::lock_2d() {
  if (!pitch_) return std::unexpected(kInvalidRequest);
  ++locks_;
  std::uint8_t* top = bytes_.data();
  // Bottom-up rows: the top row is the last one in memory.
  if (*pitch_ < 0 && !bytes_.empty()) top += bytes_.size() - static_cast<std::size_t>(-static_cast<std::int64_t>(*pitch_));
  return Lock2d{top, *pitch_};
}

std::expected<void, FailureCode> MediaBuffer::unlock_2d() { return unlock(); }

std::shared_ptr<MediaBuffer> create_memory_buffer(std::size_t max_length) {
  auto buffer = std::make_shared<MediaBuffer>(max_length);
  (void)buffer->set_current_length(0);
  return buffer;
}

std::shared_ptr<MediaBuffer> create_nv12_buffer(std::uint32_t width, std::uint32_t height) {
  std::size_t rows = static_cast<std::size_t>(height) + height / 2;
  return std::make_shared<MediaBuffer>(rows, static_cast<std::int32_t>(width));
}

std::size_t Sample::total_length() const {
  std::size_t total = 0;
  for (const auto& buffer : buffers) total += buffer->current_length();
  return total;
}

std::expected<std::shared_ptr<MediaBuffer>, FailureCode> Sample::contiguous_buffer() const {
  if (buffers.empty()) return std::unexpected(kInvalidRequest);
  if (buffers.size() == 1) return buffers.front();
  std::vector<std::uint8_t> joined;
  joined.reserve(total_length());
  for (const auto& buffer : buffers) joined.insert(joined.end(), buffer->data(), buffer->data() + buffer->current_length());
  return std::make_shared<MediaBuffer>(std::move(joined));
}

}  // namespace fotarium::platform::av
