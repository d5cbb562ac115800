#include "platform/byte_reader.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::platform {
namespace {

constexpr std::uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF};

TEST(ByteReader, ReadsBothOrdersAtEveryWidth) {
  const ByteSpan bytes(kBytes);
  EXPECT_EQ(read_be16(bytes, 0), 0x0102u);
  EXPECT_EQ(read_le16(bytes, 0), 0x0201u);
  EXPECT_EQ(read_be32(bytes, 1), 0x02030405u);
  EXPECT_EQ(read_le32(bytes, 1), 0x05040302u);
  EXPECT_EQ(read_be64(bytes, 0), 0x0102030405060708u);
  EXPECT_EQ(read_uint<std::uint64_t>(bytes, 1, ByteOrder::little), 0xFF08070605040302u);
  // The top byte set: no sign spreads into the value.
  EXPECT_EQ(read_be16(bytes, 7), 0x08FFu);
  EXPECT_EQ(read_le32(bytes, 5), 0xFF080706u);
  static_assert(read_be16(ByteSpan(kBytes), 2) == 0x0304u);
}

// A value that reaches past the end gives nothing, however the offset is chosen: at the
// last bytes, past the end, and so far out that offset + width wraps around.
TEST(ByteReader, GivesNothingForAValueThatReachesPastTheEnd) {
  const ByteSpan bytes(kBytes);
  const std::size_t size = bytes.size();
  const std::size_t far = std::numeric_limits<std::size_t>::max();
  for (std::size_t offset : {size - 1, size, size + 1, far - 2, far - 1, far}) {
    EXPECT_EQ(read_be16(bytes, offset), std::nullopt) << offset;
    EXPECT_EQ(read_le32(bytes, offset), std::nullopt) << offset;
    EXPECT_EQ(read_be64(bytes, offset), std::nullopt) << offset;
  }
  EXPECT_EQ(read_be32(bytes, size - 3), std::nullopt);
  EXPECT_EQ(read_be32(bytes, size - 4), 0x060708FFu);
  EXPECT_EQ(read_be64(bytes, size - 7), std::nullopt);
  EXPECT_EQ(read_le16(ByteSpan(), 0), std::nullopt);
  EXPECT_EQ(read_be32(byte_span(std::string("\x12\x34\x56", 3)), 0), std::nullopt);
  EXPECT_EQ(read_be32(byte_span(std::string("\x12\x34\x56\x78", 4)), 0), 0x12345678u);
}

TEST(ByteReader, TextOfStaysWithinTheBytes) {
  const std::string stored("abc\0def", 7);
  const ByteSpan bytes = byte_span(stored);
  struct Case {
    std::size_t from;
    std::size_t to;
    std::string text;
  };
  const std::size_t far = std::numeric_limits<std::size_t>::max();
  const Case cases[] = {
      {0, 3, "abc"},
      {2, 5, std::string("c\0d", 3)},
      {4, 7, "def"},
      {4, 100, "def"},  // cut at the end
      {4, far, "def"},
      {3, 3, ""},
      {5, 2, ""},       // the end before the start
      {7, 9, ""},
      {100, 200, ""},
      {far, far, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(bytes, c.from, c.to), c.text) << c.from << " " << c.to;
  EXPECT_EQ(text_of(ByteSpan(), 0, 4), "");
}

}  // namespace
}  // namespace fotarium::platform
