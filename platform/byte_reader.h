// Fixed-width numbers and stored texts read out of a file's bytes, for every binary
// parser (pictures, MP4 and QuickTime boxes, thumbnails). Each read is checked against
// the end of the bytes: one that would reach past it gives nothing, so a damaged or
// hostile file can make a parser stop but never read outside its buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace fotarium::platform {

using ByteSpan = std::span<const std::uint8_t>;

enum class ByteOrder : std::uint8_t { big, little };

// The unsigned number stored in the sizeof(T) bytes at `offset`; nothing when they do not
// all lie within the bytes (an offset past the end included).
template <typename T>
constexpr std::optional<T> read_uint(ByteSpan bytes, std::size_t offset, ByteOrder order) {
  static_assert(std::is_unsigned_v<T> && sizeof(T) >= 2);
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    const std::size_t at = order == ByteOrder::big ? i : sizeof(T) - 1 - i;
    value = static_cast<T>(value << 8 | bytes[offset + at]);
  }
  return value;
}

constexpr std::optional<std::uint16_t> read_be16(ByteSpan bytes, std::size_t offset) {
  return read_uint<std::uint16_t>(bytes, offset, ByteOrder::big);
}
constexpr std::optional<std::uint32_t> read_be32(ByteSpan bytes, std::size_t offset) {
  return read_uint<std::uint32_t>(bytes, offset, ByteOrder::big);
}
constexpr std::optional<std::uint64_t> read_be64(ByteSpan bytes, std::size_t offset) {
  return read_uint<std::uint64_t>(bytes, offset, ByteOrder::big);
}
constexpr std::optional<std::uint16_t> read_le16(ByteSpan bytes, std::size_t offset) {
  return read_uint<std::uint16_t>(bytes, offset, ByteOrder::little);
}
constexpr std::optional<std::uint32_t> read_le32(ByteSpan bytes, std::size_t offset) {
  return read_uint<std::uint32_t>(bytes, offset, ByteOrder::little);
}

// The bytes of a text (a file read whole into a string) for the readers above.
inline ByteSpan byte_span(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The stored bytes from `from` up to `to` as text, cut at the end of the bytes: empty
// when `from` is not before both `to` and the end.
inline std::string_view text_of(ByteSpan bytes, std::size_t from, std::size_t to) {
  to = std::min(to, bytes.size());
  if (from >= to) return {};
  return {reinterpret_cast<const char*>(bytes.data()) + from, to - from};
}

}  // namespace fotarium::platform
