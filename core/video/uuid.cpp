#include "core/video/uuid.h"

#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace fotarium::core::video {

namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

std::uint64_t load_le64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void store_le64(unsigned char* bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Two 64-bit halves from the secure source; should the source fail, the standard
// library's random device stands in, so that an identifier can always be made.
std::array<std::uint64_t, 2> secure_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled < bytes.size()) {
    std::random_device device;
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  return {load_le64(bytes.data()), load_le64(bytes.data() + 8)};
}

std::atomic<std::uint64_t> draw_counter{0};

std::uint64_t draw() {
  thread_local std::array<std::uint64_t, 2> key = secure_key();
  std::array<unsigned char, 24> message{};
  store_le64(message.data(), draw_counter.fetch_add(1, std::memory_order_relaxed));
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // The time is a 128-bit number whose high half stays 0 for the next few centuries.
  store_le64(message.data() + 8, nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0);
  std::uint64_t digest =
      siphash13(key[0], key[1], std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
  ++key[0];
  return digest;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t length = bytes.size();
  std::size_t whole = length - length % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = load_le64(data + i);
    s.v3 ^= m;
    s.round();
    s.v0 ^= m;
  }
  std::uint64_t last = static_cast<std::uint64_t>(length & 0xff) << 56;
  for (std::size_t i = 0; i < length % 8; ++i) last |= static_cast<std::uint64_t>(data[whole + i]) << (8 * i);
  s.v3 ^= last;
  s.round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::string new_uuid() {
  std::array<unsigned char, 16> bytes{};
  store_le64(bytes.data(), draw());
  store_le64(bytes.data() + 8, draw());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace fotarium::core::video
